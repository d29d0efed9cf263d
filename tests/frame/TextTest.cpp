// The frame's texts for its user: the DTM's messages joined as sentences, a value on one line.
#include <gtest/gtest.h>

#include <clocale>

#include "frame/Text.h"

namespace {

TEST(JoinedText, TheNextSentenceStartsWithACapitalLetterWholeInUtf8)
{
    // towupper knows letters beyond ASCII only in a locale that does.
    const char* const before = std::setlocale(LC_CTYPE, nullptr);
    const std::string kept = before ? before : "C";
    std::setlocale(LC_CTYPE, "C.UTF-8");
    EXPECT_EQ(frame::JoinedText("Error", "übertragung fehlgeschlagen"), "Error. Übertragung fehlgeschlagen");
    EXPECT_EQ(frame::JoinedText("Done.", "next"), "Done. Next");
    EXPECT_EQ(frame::JoinedText("", "übrig"), "übrig");
    std::setlocale(LC_CTYPE, kept.c_str());
}

TEST(JoinedText, AFirstLetterWithoutCaseIsLeftWhole)
{
    EXPECT_EQ(frame::JoinedText("A", "\u20AC 5"), "A. \u20AC 5");
    EXPECT_EQ(frame::JoinedText("A", "5 left"), "A. 5 left");
}

TEST(PrintableText, ControlCharactersAreEscapedOnOneLine)
{
    EXPECT_EQ(frame::PrintableText(L"a\tb\nc\x01 S\u00FCd"), "a\\tb\\nc\\x01 S\u00FCd");
}

}  // namespace
