// Conversions at the edges (UTF-8 is the narrow encoding everywhere).
#pragma once

#include <string>
#include <string_view>

std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(std::wstring_view text);
