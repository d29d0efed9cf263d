// Text from a file or from another user, shown to the user: nothing in it reaches the terminal as
// a control (an escape sequence would retitle or clear the terminal that shows it).
#pragma once

#include <string>

// A text as one line of UTF-8 the terminal shows as it is: a tab, a line break and every other
// control character written as \t, \n, \r or \xNN.
std::string PrintableText(const std::wstring& text);
// The same of bytes that should be UTF-8: a byte that is none shows as the replacement character.
std::string PrintableText(const std::string& bytes);
