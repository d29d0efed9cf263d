// The documentation of a function: its registered text, its sections documented from the offline
// store, the function call's document with every non-ASCII character as one reference per code
// point, and nothing for a function without documentation or a broken call.
#include <gtest/gtest.h>

#include "DeviceModel/dataset/DocumentationService.h"
#include "DeviceModel/parameters/ParameterFactory.h"
#include "DeviceModel/parameters/Parameters.h"
#include "DeviceModel/parameters/ValueTypes.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "platform/xml/XmlNodeList.h"
#include "tests/DeviceModel/parameters/ParameterTestSupport.h"

namespace {

// Tests the two ways the documentation service answers: a text built from sections and parameters,
// and a ready-made text registered for a function call. The fixture puts two one-byte numbers into
// an offline store. Each test then files content under a function id, asks for the text, and loads
// it as XML or compares it literally. Content must be created for a function before parameters go
// in, so adding one to function 8 is refused. Call builds the request whose functionId attribute
// picks the registered text.
std::wstring Call(const std::wstring& id)
{
    return L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' xmlns:func='x-schema:DTMFunctionsSchema.xml'>"
           L"<FDTFunctionCall func:functionId='" + id + L"'/></FDT>";
}

class DocumentationTest : public testing::Test {
protected:
    // Parameters 10 and 11 are named p10 and p11. Only 10 gets a value, and the tests look for its
    // 42 in the finished text. Clearing the language first keeps texts such as "General"
    // independent of any language loaded earlier in the process.
    DocumentationTest()
    {
        GetLanguageSupport()->Clear();
        CParameterFactory factory(&offline, &services);
        for (const std::int32_t id : {10, 11}) factory.CreateNumericParameter(id, L"p" + std::to_wstring(id), EUInt8);
        offline.GetPrimitiveParameter(10)->GetValueWrapper()->SetUInt8(42);
        stores.AddVirtualMemory(&offline, 1);
    }
    FakeCommonServices services;
    CVirtualMemory offline{nullptr, &services, L"OfflineParameters", false};
    CParameters stores;
    // Declared last and so destroyed first, before the stores and services whose addresses it was
    // given.
    CDocumentationService documentation{&services, &stores, nullptr, nullptr};
};

TEST_F(DocumentationTest, SectionsDocumentTheOfflineValues)
{
    ASSERT_TRUE(documentation.CreateDocumentation(7, L"Settings", L""));
    // The refused second call must leave the first title in place, which the check for "Settings"
    // below confirms.
    EXPECT_FALSE(documentation.CreateDocumentation(7, L"Again", L""));
    // Only section 1 is added by hand. Section 0 comes with the documentation itself, so parameter
    // 10 can go there directly.
    ASSERT_TRUE(documentation.AddSection(1, L"Alarms", 7));
    EXPECT_TRUE(documentation.AddParameter(10, 7, 0));
    EXPECT_TRUE(documentation.AddParameter(11, 7, 1));
    EXPECT_TRUE(documentation.AddParameter(99, 7, 1)) << "a missing parameter is skipped when documented";
    EXPECT_FALSE(documentation.AddParameter(10, 8, 0));
    const std::wstring text = documentation.GetDocumentation(7, false);
    XmlDocument document = GetXMLLoader()->LoadFromString(text.c_str(), false, GetNullNamespaceManager());
    ASSERT_TRUE(document) << text;
    EXPECT_EQ(document.selectSingleNode(L"/FDT/@title").text(), L"Settings");
    EXPECT_EQ(document.selectNodes(L"//DocumentVariables").length(), 3) << "the top list and one per section" << text;
    EXPECT_NE(text.find(L"General"), std::wstring::npos) << "an unnamed section 0 is named";
    EXPECT_NE(text.find(L"42"), std::wstring::npos) << text;
    EXPECT_EQ(documentation.GetDocumentation(8, false), L"");
}

// A documentation of one section names the document's top list after it; with more sections
// the top list stays unnamed and each section gets its own list.
TEST_F(DocumentationTest, TheTopListCarriesTheNameOfAnOnlySection)
{
    struct Case {
        const wchar_t* defaultName;
        const wchar_t* otherSection;  // none when null
        const wchar_t* topName;
        long lists;
    };
    // One section is folded into the top list, giving 1 list. Two sections give the top list plus
    // one each, which makes 3.
    const Case cases[] = {
        {L"Measured values", nullptr, L"Measured values", 1},
        {L"", nullptr, L"", 1},
        {L"Measured values", L"Alarms", L"", 3},
    };
    std::int32_t function = 20;
    for (const Case& c : cases) {
        // The cases use functions 21, 22 and 23, because a second documentation for the same
        // function is refused.
        ++function;
        ASSERT_TRUE(documentation.CreateDocumentation(function, L"Settings", c.defaultName));
        if (c.otherSection) {
            ASSERT_TRUE(documentation.AddSection(1, c.otherSection, function));
        }
        EXPECT_TRUE(documentation.AddParameter(10, function, 0));
        const std::wstring text = documentation.GetDocumentation(function, false);
        XmlDocument document = GetXMLLoader()->LoadFromString(text.c_str(), false, GetNullNamespaceManager());
        ASSERT_TRUE(document) << text;
        // Matching on the local name finds the attribute whatever its namespace prefix. It must
        // exist even where the expected name is empty.
        const XmlNode top = document.selectSingleNode(L"/FDT/DocumentVariables/@*[local-name()='name']");
        ASSERT_TRUE(top) << text;
        EXPECT_EQ(top.text(), c.topName) << text;
        EXPECT_EQ(document.selectNodes(L"//DocumentVariables").length(), c.lists) << text;
        EXPECT_NE(text.find(L"42"), std::wstring::npos) << text;
    }
}

TEST_F(DocumentationTest, AFunctionCallGetsItsDocumentWithCharacterReferences)
{
    // U+00E9 is 233 and U+1F600 is 128512 in decimal, the numbers expected in the references.
    const std::wstring text = L"<FDT title='\u00e9 \U0001F600'/>";
    ASSERT_TRUE(documentation.RegisterFunctionDocumentation(5, text));
    EXPECT_FALSE(documentation.RegisterFunctionDocumentation(5, L"<other/>"));
    EXPECT_EQ(documentation.GetFunctionCallDocumentation(Call(L"5"), false), L"<FDT title='&#233; &#128512;'/>");
    // The same character as a surrogate pair is one reference too.
    ASSERT_TRUE(documentation.RegisterFunctionDocumentation(6, std::wstring(L"<a b='") + wchar_t(0xD83D) + wchar_t(0xDE00) + L"'/>"));
    // The pair combines as 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600, so one reference is expected,
    // not one per half.
    EXPECT_EQ(documentation.GetFunctionCallDocumentation(Call(L"6"), false), L"<a b='&#128512;'/>");
    // An empty request, a truncated one and a function id that is no number each give an empty
    // text instead of an exception.
    for (const std::wstring& broken : {std::wstring(L""), std::wstring(L"<FDT"), Call(L"x")})
        EXPECT_EQ(documentation.GetFunctionCallDocumentation(broken, false), L"") << broken;
}

}  // namespace
