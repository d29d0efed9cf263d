// Text at the edge between the layer (wide text) and libxml2 (UTF-8), and the layer's errors.
#pragma once

#include <string>
#include <string_view>

#include <libxml/xmlstring.h>

#include "platform/com/Bstr.h"

namespace quillon::xml {

// UTF-8 of libxml2 to wide text; a null pointer gives the empty text. Bytes that are not
// UTF-8 become U+FFFD.
std::wstring Wide(const xmlChar* text);
std::wstring Wide(std::string_view text);
void AppendWide(std::wstring& out, std::string_view text);
std::string Utf8(const _bstr_t& text);
inline const xmlChar* X(const std::string& text) { return reinterpret_cast<const xmlChar*>(text.c_str()); }
inline std::string_view View(const xmlChar* text)
{
    return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// Throws _com_error(hr) with the description as its error information.
[[noreturn]] void Fail(HRESULT hr, const std::wstring& description);

}  // namespace quillon::xml
