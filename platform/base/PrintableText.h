// Text from a file or from another user, shown to the user: nothing in it reaches the terminal as
// a control (an escape sequence would retitle or clear the terminal that shows it).
#pragma once

#include <string>

// A text as one line of UTF-8 the terminal shows as it is: a tab, a line break and every other
// control character written as \t, \n, \r or \xNN.
std::string PrintableText(const std::wstring& text);
// The same of bytes that should be UTF-8 (a path, a file's line): a NUL and each byte of no UTF-8
// character show as \xNN, so that two paths that differ are shown differing.
std::string PrintableText(const std::string& bytes);
