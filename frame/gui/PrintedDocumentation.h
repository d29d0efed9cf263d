// A DTM's documentation document (DTMDocumentationSchema) as the pages a printer gets: the frame's
// title of the printout (the DTM's own title is one fixed text, in no language of the user's), the
// DTM's version, each list of variables under its name as a heading, each variable a line with its
// value and unit.
#pragma once

#include <string>

namespace frame {

// HTML for the toolkit's text layout; FrameError when the document does not load.
std::wstring PrintedDocumentation(const std::wstring& document, const std::wstring& title);

}  // namespace frame
