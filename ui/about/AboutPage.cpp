#include "ui/about/AboutPage.h"

#include <cwctype>

#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlNodeList.h"

namespace {

// Runs of white space become one space; none is kept at either end.
std::wstring Folded(const std::wstring& text)
{
    std::wstring folded;
    bool space = false;
    for (const wchar_t c : text) {
        if (std::iswspace(static_cast<wint_t>(c))) {
            space = !folded.empty();
            continue;
        }
        if (space) folded.push_back(L' ');
        space = false;
        folded.push_back(c);
    }
    return folded;
}

bool IsHeading(const std::wstring& name)
{
    return name.size() == 2 && (name[0] == L'h' || name[0] == L'H') && name[1] >= L'1' && name[1] <= L'6';
}

// The blocks of the page's part in the language: the children of its block of that language,
// else of the page's own language's, else of its first language's; a page without such blocks
// is one part.
XmlNodeList PartOf(const XmlDocument& document, const std::wstring& language)
{
    const XmlNodeList parts = document.selectNodes(L"//body/div[@lang]");
    if (parts.length() == 0) return document.selectNodes(L"//body/*");
    const XmlNode own = document.selectSingleNode(L"/html/@lang");
    for (const std::wstring& wanted : {language, own ? own.text() : std::wstring()}) {
        for (long i = 0; !wanted.empty() && i < parts.length(); ++i)
            if (parts.item(i).selectSingleNode(L"@lang").text() == wanted) return parts.item(i).selectNodes(L"*");
    }
    return parts.item(0).selectNodes(L"*");
}

}  // namespace

AboutPage ReadAboutPage(const std::wstring& path, const std::wstring& language)
{
    AboutPage page;
    if (path.empty()) {
        page.error = L"The DTM names no about page.";
        return page;
    }
    XmlDocument document = XmlDocument::Create();
    document.setValidateOnParse(false);
    if (!document.load(_bstr_t(path.c_str()))) {
        page.error = L"The about page " + path + L" cannot be read: " + Folded(document.parseError().reason);
        return page;
    }
    const XmlNodeList blocks = PartOf(document, language);
    for (long i = 0; i < blocks.length(); ++i) {
        const XmlNode block = blocks.item(i);
        std::wstring text = Folded(block.text());
        if (text.empty()) continue;
        if (page.title.empty() && IsHeading(block.baseName()))
            page.title = std::move(text);
        else
            page.paragraphs.push_back(std::move(text));
    }
    if (page.title.empty()) {
        const XmlNode title = document.selectSingleNode(L"//head/title");
        if (title) page.title = Folded(title.text());
    }
    if (page.title.empty() && page.paragraphs.empty()) page.error = L"The about page " + path + L" says nothing.";
    return page;
}
