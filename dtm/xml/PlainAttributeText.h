// Whether a text stands in a written document's attribute value exactly as it is.
//
// A document writes its attribute values in double quotes, escaping "&", "<", ">", the quote,
// tabs and line breaks, and writing a character that XML does not allow as U+FFFD. A text with
// none of these reads the same inside the quotes, so a document that is only ever written can be
// put together as text where its values are plain; any other value goes through the DOM.
#pragma once

#include <string_view>

bool IsPlainAttributeText(std::wstring_view text);
