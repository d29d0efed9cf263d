// Text from a file or from another user, shown to the user: nothing in it reaches the terminal as
// a control (an escape sequence would retitle or clear the terminal that shows it).
#pragma once

#include <string>

// A text as one line of UTF-8 the terminal shows as it is: a tab, a line break and every other
// control character of the first 32 (and DEL) written as \t, \n, \r or \xNN; a control of
// U+0080..U+009F and one that turns the text's direction (U+061C, U+200E, U+200F, U+202A..U+202E,
// U+2066..U+2069) as \uNNNN; and a backslash as \\, so that no escape reads as a text that
// holds a backslash itself (a folder "d" + ESC shows as d\x1B, one named d\x1B as d\\x1B).
std::string PrintableText(const std::wstring& text);
// The same of bytes that should be UTF-8 (a path, a file's line): a NUL and each byte of no UTF-8
// character show as \xNN (0xC2 0x9B, the character U+009B, as \u009B; a lone byte 0x9B as
// \x9B), so that two paths that differ are shown differing.
std::string PrintableText(const std::string& bytes);
// A message another layer made, whose names that layer showed with PrintableText already (an error
// description, a lock holder's line), made safe again where it may also hold a text nobody
// escaped: its controls and bytes of no character escaped as PrintableText escapes them, its
// backslashes left as they are, so that an escape made below is not escaped twice.
std::string ControlsEscaped(const std::string& said);
