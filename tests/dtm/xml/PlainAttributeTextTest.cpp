// Plain attribute texts: those a written document carries in an attribute value as they are.
#include <gtest/gtest.h>

#include <string>

#include "dtm/xml/PlainAttributeText.h"
#include "platform/xml/Xml.h"

namespace {

// The attribute value as a document writes it.
std::wstring Written(const std::wstring& value)
{
    XmlDocument document = XmlDocument::Create();
    EXPECT_TRUE(document.loadXML(L"<a v=''/>"));
    document.documentElement().setAttribute(L"v", _variant_t(value.c_str()));
    const std::wstring text = document.xml();
    return text.substr(6, text.size() - 6 - 5);  // between <a v=" and "/>\r\n
}

TEST(PlainAttributeText, IsWhatADocumentWritesUnchanged)
{
    const struct {
        const wchar_t* text;
        bool plain;
    } cases[] = {
        {L"", true},
        {L"{6B29FC40-CA47-1067-B31D-00DD010662DA}", true},
        {L"Busy 'now' (1/2): \u00E9\u4E2D \U0001F600 \uFFFD", true},
        {L"a&b", false},
        {L"a<b", false},
        {L"a>b", false},
        {L"a\"b", false},
        {L"a\tb", false},
        {L"a\nb", false},
        {L"a\rb", false},
        {L"a\x01" L"b", false},
        {L"a\uFFFE", false},
        {L"a\xD800", false},
        {L"a\x110000", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsPlainAttributeText(c.text), c.plain) << WideToUtf8(c.text);
        if (c.plain) {
            EXPECT_EQ(Written(c.text), c.text) << WideToUtf8(c.text);
        }
    }
}

}  // namespace
