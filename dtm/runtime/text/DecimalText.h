// An integer's decimal text, exactly as std::to_wstring writes it, without the C library's
// formatted printing: that costs about a thousand instructions a number, and the paths every HART
// answer takes (parameter notices, response-code notices, trace texts) write a dozen numbers.
#pragma once

#include <string>

std::wstring DecimalText(long long value);
