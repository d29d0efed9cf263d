// Texts the frame writes for its user: a value on one printable line, a count with its noun, the
// DTM's messages joined as sentences.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/base/PrintableText.h"

namespace frame {

// A text as one line of UTF-8 the terminal shows as it is (the one helper of every text from a
// file or another user).
using ::PrintableText;
// "1 DTM", "2 DTMs".
std::string Count(std::size_t n, const std::string& what);
// The text with the next part after it as a sentence of its own (its first letter upper-case):
// the DTM's messages are sentences, some without their full stop.
std::string JoinedText(const std::string& text, std::string next);
// "a, b, c": the parts of a list in one line.
std::string Joined(const std::vector<std::string>& parts);

}  // namespace frame
