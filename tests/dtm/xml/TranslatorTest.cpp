/*
 * Checks the translation of attribute values: a value that is a key in braces is replaced by the
 * text a language table holds for that key. The fixture fills the process-wide table before each
 * test and empties it afterwards, so a test may add texts of its own. Most single values go
 * through Translated, which puts one value into a small document, runs the translator and reads
 * the value back. The remaining tests look at which parts of a larger document are touched and at
 * the refusal of a null node.
 */
#include "dtm/xml/Translator.h"

#include <gtest/gtest.h>

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "tests/dtm/xml/FdtDocumentTestSupport.h"

namespace {

using fdtdocs::Parse;
using fdtdocs::Select;

class TranslatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The table belongs to the process, so it is emptied first; texts left by other tests
        // could otherwise answer a key that is meant to be missing.
        CLanguageSupport& table = *GetLanguageSupport();
        table.Clear();
        table.SetMissingTextMarker(L"##");
        table.SetText(L"DEVICE_LABEL", L"Gas detector");
        table.SetText(L"NESTED", L"{DEVICE_LABEL}");
    }
    void TearDown() override { GetLanguageSupport()->Clear(); }

    // The value the attribute "a" of the document's root has after translation.
    static std::wstring Translated(const std::wstring& value)
    {
        XmlDocument document = Parse(L"<R/>");
        // Setting the value through the document object, not by writing it into the markup, means
        // it needs no escaping.
        document.documentElement().setAttribute(L"a", _variant_t(value));
        CTranslator().TranslateAttributeValues(document);
        return _bstr_t(document.documentElement().getAttribute(L"a")).str();
    }
};

TEST_F(TranslatorTest, OnlyAWholeValueInBracesIsAKey)
{
    struct Case {
        const wchar_t* value;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"{DEVICE_LABEL}", L"Gas detector"},
        {L"{UNKNOWN_KEY}", L"##UNKNOWN_KEY"},   // a missing key: marker and key
        {L"{}", L"##"},                         // the empty key, which the table does not hold
        {L"{NESTED}", L"{DEVICE_LABEL}"},       // translated once, the text is not looked at again
        {L"{", L"{"},
        {L"}", L"}"},
        {L"{DEVICE_LABEL", L"{DEVICE_LABEL"},
        {L"DEVICE_LABEL}", L"DEVICE_LABEL}"},
        {L"x{DEVICE_LABEL}", L"x{DEVICE_LABEL}"},
        {L"{DEVICE_LABEL} ", L"{DEVICE_LABEL} "},
        {L"{device_label}", L"##device_label"},  // keys match exactly
        {L"plain text", L"plain text"},
        {L"", L""},
    };
    for (const Case& c : cases) EXPECT_EQ(Translated(c.value), c.expected) << _bstr_t(c.value).utf8();
}

TEST_F(TranslatorTest, TheEmptyKeyHasItsOwnText)
{
    // An empty key is looked up like any other: with a text stored for it the marker no longer
    // appears.
    GetLanguageSupport()->SetText(L"", L"nothing");
    EXPECT_EQ(Translated(L"{}"), L"nothing");
}

TEST_F(TranslatorTest, TheWholeDocumentIsTranslatedWhateverNodeIsGiven)
{
    XmlDocument document = Parse(
        L"<FDT xmlns='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
        L"label='{DEVICE_LABEL}'><DtmInfo><fdt:VersionInformation name='{DEVICE_LABEL}' vendor='V'/>"
        L"<Note>{DEVICE_LABEL}</Note><!--{DEVICE_LABEL}--></DtmInfo></FDT>");
    // The node handed over is Note, which has no attributes itself. The label on the root and the
    // name on a sibling change all the same, because the translator works on the document the node
    // belongs to.
    CTranslator().TranslateAttributeValues(document.selectSingleNode(L"//Note"));
    const _bstr_t xml = document.xml();
    EXPECT_EQ(Select(xml, L"/FDT/@label"), L"Gas detector");
    EXPECT_EQ(Select(xml, L"//fdt:VersionInformation/@name"), L"Gas detector");
    EXPECT_EQ(Select(xml, L"//fdt:VersionInformation/@vendor"), L"V");
    // Element content and comments are not translated.
    EXPECT_EQ(document.selectSingleNode(L"//Note").text(), L"{DEVICE_LABEL}");
    EXPECT_EQ(_bstr_t(document.selectSingleNode(L"//comment()").nodeValue()).str(), L"{DEVICE_LABEL}");
}

TEST_F(TranslatorTest, ADocumentWithoutAttributesStaysAsItIs)
{
    XmlDocument document = Parse(L"<R><A>{DEVICE_LABEL}</A></R>");
    // The text is taken before the call, as the translator changes the document in place.
    const std::wstring before = document.xml();
    CTranslator().TranslateAttributeValues(document);
    EXPECT_EQ(document.xml(), before);
}

TEST_F(TranslatorTest, ANullNodeIsAnInvalidArgument)
{
    try {
        // A default-constructed XmlNode refers to no node. FAIL leaves the test at once, so
        // reaching the end without an exception cannot pass unnoticed.
        CTranslator().TranslateAttributeValues(XmlNode());
        FAIL() << "no error";
    } catch (const CBaseException& e) {
        EXPECT_EQ(e.GetErrorCode(), 551);
        EXPECT_NE(std::wstring(e.GetLocation()).find(L"CTranslator::TranslateAttributeValues"), std::wstring::npos);
    }
}

}  // namespace
