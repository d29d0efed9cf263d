// The page the about control shows: the DTM's about file (an XHTML page of its branding data),
// read as a title and the paragraphs below it. A page in several languages holds one block
// (`div`) per language with its `lang` tag below its body.
#pragma once

#include <string>
#include <vector>

struct AboutPage {
    std::wstring title;                   // the first heading, else the page's title
    std::vector<std::wstring> paragraphs;  // every other block of the body, white space folded
    std::wstring error;                   // why nothing was read; empty when the page was read
};

// Reads the file, in the language of the tag ("de") where the page has that language, else in
// the page's own (its `lang`), else its first; a missing, unreadable or empty file gives a page
// with the reason in `error`.
AboutPage ReadAboutPage(const std::wstring& path, const std::wstring& language = L"");
