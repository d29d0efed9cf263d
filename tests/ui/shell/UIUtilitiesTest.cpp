/*
 * Checks the free helpers for XML nodes, paths, strings and module folders by their results, with
 * most weight on edge cases such as paths that match nothing, empty input and doubled separators.
 * The tests share no state. Each XML test parses its own small document, and the one that writes
 * reads its values back through GetXmlNodeValue.
 */
#include <gtest/gtest.h>

#include "platform/com/ComError.h"
#include "ui/shell/UIUtilities.h"

namespace uishelltest {
namespace {

TEST(UIUtilities, NodeValueOrTheCallersDefault)
{
    const XmlDocument document = CreateXmlDocument(L"<DTMInfo state='Online' userLevel=''/>");
    ASSERT_TRUE(document);
    EXPECT_EQ(GetXmlNodeValue(document, L"//@state", L""), L"Online");
    // An attribute that is present but empty gives its own empty value, not the default; the
    // default is for a path that matches nothing, as in the next check.
    EXPECT_EQ(GetXmlNodeValue(document, L"//@userLevel", L"x"), L"");
    EXPECT_EQ(GetXmlNodeValue(document, L"//@isPrivateDialogEnabled", L"0"), L"0");
    EXPECT_EQ(GetXmlNodeValue(document, L"//@name", L""), L"");
    // A null node is not treated like a missing value: the call throws and the default is not
    // used.
    EXPECT_THROW(GetXmlNodeValue(XmlNode(), L"//@state", L""), _com_error);
}

TEST(UIUtilities, DocumentThatDoesNotParseIsNull)
{
    EXPECT_FALSE(CreateXmlDocument(L"<DTMInfo state='Online'"));
    EXPECT_FALSE(CreateXmlDocument(L""));
}

TEST(UIUtilities, NodeAndAttributeValuesAreWritten)
{
    XmlDocument page = CreateXmlDocument(L"<MethodPage><Value tag='7' value='1'/><Response/></MethodPage>");
    EXPECT_TRUE(SetXmlNodeValue(page, L"//Value[@tag='7']/@value", L"2"));
    // No Value element has the tag 8, so the write reports false; a path that matches nothing is
    // not created.
    EXPECT_FALSE(SetXmlNodeValue(page, L"//Value[@tag='8']/@value", L"2"));
    EXPECT_TRUE(SetXmlAttributeValue(page, L"//Response", L"clicked", L"ok"));
    // Response starts without this attribute, so the first write adds it and this one replaces it,
    // which the read below confirms with "cancel".
    EXPECT_TRUE(SetXmlAttributeValue(page, L"//Response", L"clicked", L"cancel"));
    EXPECT_FALSE(SetXmlAttributeValue(page, L"//Missing", L"clicked", L"ok"));
    // An empty path means the given node itself, so the attribute lands on the root element,
    // MethodPage.
    EXPECT_TRUE(SetXmlAttributeValue(page.documentElement(), L"", L"done", L"1"));
    EXPECT_EQ(GetXmlNodeValue(page, L"//Value/@value", L""), L"2");
    EXPECT_EQ(GetXmlNodeValue(page, L"//Response/@clicked", L""), L"cancel");
    EXPECT_EQ(GetXmlNodeValue(page, L"/MethodPage/@done", L""), L"1");
}

struct CombineCase {
    std::wstring first, separator, second, joined;
};

TEST(UIUtilities, CombinePathPutsOneSeparator)
{
    // One separator remains whether both sides, one side or neither brings it; an empty separator
    // joins the texts as they are.
    const CombineCase cases[] = {
        {L"a\\", L"\\", L"\\b", L"a\\b"}, {L"a", L"\\", L"b", L"a\\b"}, {L"a\\", L"\\", L"b", L"a\\b"},
        {L"a", L"\\", L"\\b", L"a\\b"},   {L"a", L"", L"b", L"ab"},
    };
    for (const CombineCase& c : cases) EXPECT_EQ(CombinePath(c.first, c.separator, c.second), c.joined) << c.joined;
}

TEST(UIUtilities, SplitKeepsEmptyParts)
{
    std::vector<std::wstring> parts;
    StrSplit(L"a;;b", L";", parts);
    EXPECT_EQ(parts, (std::vector<std::wstring>{L"a", L"", L"b"}));
    parts.clear();
    StrSplit(L"", L";", parts);
    EXPECT_EQ(parts, (std::vector<std::wstring>{L""}));
    parts.clear();
    // Each character of the separator text splits on its own: the pair ";," does not occur in
    // ";x;", yet both semicolons split it.
    StrSplit(L";x;", L";,", parts);
    EXPECT_EQ(parts, (std::vector<std::wstring>{L"", L"x", L""}));
}

TEST(UIUtilities, TextOperations)
{
    // Asking for two characters from index 2 of a three-character text gives nothing, not the one
    // that is left.
    EXPECT_EQ(StrMid(L"abc", 2, 2), L"");
    EXPECT_EQ(StrMid(L"abcd", 1, 2), L"bc");
    EXPECT_EQ(StrTrim(L"\t a b \r\n"), L"a b");
    EXPECT_EQ(StrTrimLeft(L" \n"), L"");
    EXPECT_EQ(StrTrimRight(L" a "), L" a");
    // The text is cut at the first character found in the set: the point in "12.5 mA" comes before
    // the space, so "12" remains.
    EXPECT_EQ(StrBefore(L"12.5 mA", L" ."), L"12");
    EXPECT_EQ(StrBefore(L"125", L" ."), L"125");
    // Only the first occurrence is replaced.
    EXPECT_EQ(StrReplace(L"{min} to {min}", L"{min}", L"0"), L"0 to {min}");
    EXPECT_EQ(StrReplace(L"abc", L"x", L"y"), L"abc");
    EXPECT_TRUE(StrContains(L"<!-- x-schema:A -->", L"x-schema:A"));
    EXPECT_TRUE(StrStartsWith(L"##KEY", L"##"));
    EXPECT_TRUE(StrEndsWith(L"file.xml", L".xml"));
    // Leading digits are read up to the first other character; without any the result is 0.
    EXPECT_EQ(BstrToULong(L"42abc"), 42UL);
    EXPECT_EQ(BstrToULong(L"x42"), 0UL);
    EXPECT_EQ(FormatUnsigned(4294967295UL), L"4294967295");
}

TEST(UIUtilities, ModuleDirectoryEndsWithSeparator)
{
    const std::wstring folder = GetModuleDirectory(reinterpret_cast<const void*>(&CreateXmlDocument));
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), L'/');
    EXPECT_EQ(ReadRegistryString(L"HKLM", L"SOFTWARE\\Anything", L"Value"), L"");
}

}  // namespace
}  // namespace uishelltest
