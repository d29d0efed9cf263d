// Audit-trail event documents: each kind against its template, validated against the frame's
// schemas, and the failures of an event without a document.
#include "dtm/xml/AuditTrailEvent.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "dtm/runtime/text/XMLComparer.h"
#include "dtm/xml/XMLLoader.h"
#include "platform/xml/Xml.h"
#include "tests/dtm/ExceptionTestSupport.h"
#include "tests/dtm/xml/LogCapture.h"

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Builds audit-trail events and checks the XML text that GetXML returns for them. An Init call
// chooses the kind and fills in its texts, and GetXML then hands out the document or raises 528 if
// there is none. ExpectDocument parses that text and compares it with an expected document put
// together from this root element and a body helper. The last tests first add a set of schemas to
// the shared loader, after which GetXML also refuses a document that does not match them.
constexpr const wchar_t* kRoot =
    L"<FDT xmlns='x-schema:DTMAuditTrailSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>";

// A parse failure is only recorded, so the test goes on with whatever the document then holds; the
// failure message shows the text that was refused.
XmlDocument Load(const _bstr_t& text)
{
    XmlDocument document = XmlDocument::Create();
    EXPECT_TRUE(document.loadXML(text)) << text.utf8();
    return document;
}

// The event's text equals the expected document in every attribute and in its element paths.
void ExpectDocument(CAuditTrailEvent& event, const std::wstring& expectedBody)
{
    const _bstr_t text = event.GetXML();
    EXPECT_TRUE(CXMLComparer().Compare(Load(text), Load(_bstr_t((kRoot + expectedBody + L"</FDT>").c_str()))))
        << text.utf8();
}

// The text goes into a single-quoted attribute unescaped, so callers must not pass an apostrophe,
// an ampersand or a less-than sign.
std::wstring FunctionBody(const std::wstring& display)
{
    return L"<AuditTrailEvent><AuditTrailFunctionEvent fdt:display='" + display + L"'/></AuditTrailEvent>";
}

std::wstring VariableBody(const std::wstring& name, const std::wstring& from, const std::wstring& to)
{
    return L"<AuditTrailEvent><AuditTrailVariableEvent fdt:name='" + name +
           L"'><ChangedFrom><AuditTrailVariable fdt:display='" + from +
           L"'/></ChangedFrom><ChangedTo><AuditTrailVariable fdt:display='" + to +
           L"'/></ChangedTo></AuditTrailVariableEvent></AuditTrailEvent>";
}

// ---- Documents against their templates ------------------------------------------------------

TEST(AuditTrailEvent, AFunctionEventCarriesItsDisplayText)
{
    CAuditTrailEvent event;
    event.InitFunctionEvent(L"Download finished.");
    ExpectDocument(event, FunctionBody(L"Download finished."));
}

TEST(AuditTrailEvent, AVariableEventCarriesNameAndBothDisplayTexts)
{
    CAuditTrailEvent event;
    event.InitVariableEvent(L"Alarm level 1", L"20.0 %LEL", L"25.0 %LEL");
    ExpectDocument(event, VariableBody(L"Alarm level 1", L"20.0 %LEL", L"25.0 %LEL"));
}

TEST(AuditTrailEvent, EmptyTextsStillWriteEveryAttribute)
{
    CAuditTrailEvent event;
    event.InitVariableEvent(L"", L"", L"");
    ExpectDocument(event, VariableBody(L"", L"", L""));
    XmlDocument document = Load(event.GetXML());
    // Two display attributes, one under ChangedFrom and one under ChangedTo, and one name: empty
    // texts must not make an attribute disappear.
    EXPECT_EQ(document.selectNodes(L"//@fdt:display").length(), 2);
    EXPECT_EQ(document.selectNodes(L"//@fdt:name").length(), 1);
}

TEST(AuditTrailEvent, TheDeviceStatusTemplateLoadsAsItStands)
{
    CAuditTrailEvent event;
    // InitEvent alone puts no text into the template, which is why the expected status flag is
    // empty.
    event.InitEvent(CAuditTrailEvent::DeviceStatusEvent);
    ExpectDocument(event,
                   L"<AuditTrailEvent><AuditTrailDeviceStatusEvent fdt:statusFlag=''/></AuditTrailEvent>");
}

TEST(AuditTrailEvent, MarkupInTextsIsEscapedAndReadsBackUnchanged)
{
    // Holds both kinds of quote besides the markup characters, so it needs escaping whichever
    // quote encloses the attribute. The result is read back by query because FunctionBody would
    // not escape it.
    const _bstr_t display = L"<Upload> & 'started' \"now\"";
    CAuditTrailEvent event;
    event.InitFunctionEvent(display);
    XmlDocument document = Load(event.GetXML());
    EXPECT_EQ(document.selectSingleNode(L"//AuditTrailFunctionEvent/@fdt:display").text(), display.str());
}

TEST(AuditTrailEvent, InitialisingAgainReplacesTheEarlierEvent)
{
    CAuditTrailEvent event;
    event.InitFunctionEvent(L"Upload started.");
    // The two kinds use different elements, so anything left from the earlier event would show up
    // as an extra path. The test switches in both directions.
    event.InitVariableEvent(L"Unit", L"ppm", L"%LEL");
    ExpectDocument(event, VariableBody(L"Unit", L"ppm", L"%LEL"));
    event.InitFunctionEvent(L"Upload finished.");
    ExpectDocument(event, FunctionBody(L"Upload finished."));
}

TEST(AuditTrailEvent, TheComparisonSeesAWrongDisplayText)
{
    CAuditTrailEvent event;
    event.InitFunctionEvent(L"Download finished.");
    const _bstr_t text = event.GetXML();
    const std::wstring aborted = kRoot + FunctionBody(L"Download aborted.") + L"</FDT>";
    // Guards the other tests: a comparison that accepted everything would let each ExpectDocument
    // call pass.
    EXPECT_FALSE(CXMLComparer().Compare(Load(text), Load(aborted.c_str())));
}

// ---- Failures -----------------------------------------------------------------------------

TEST(AuditTrailEvent, WithoutAnEventGetXmlRaises528)
{
    CAuditTrailEvent event;
    auto raised = dtmtest::Raised([&] { event.GetXML(); });
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->GetErrorCode(), 528);
    EXPECT_THAT(raised->GetLocation().str(), StartsWith(L"CAuditTrailEvent::GetXML ("));
}

TEST(AuditTrailEvent, AnUnknownKindIsLoggedAndLeavesNoDocument)
{
    xmltest::LogCapture log;
    CAuditTrailEvent event;
    // A valid event comes first, so the 528 at the end shows that the failed InitEvent also
    // dropped the document that was there.
    event.InitFunctionEvent(L"Download finished.");
    event.InitEvent(3);
    const std::string logged = log.Take();
    // The loader's 526 for the empty template, with the loader's own location.
    EXPECT_THAT(logged, HasSubstr("Level: 1\nCXMLLoaderImpl::LoadFromString ("));
    // The first and the last occurrence are at the same position only if the word does not occur
    // twice.
    EXPECT_EQ(logged.find("Level:"), logged.rfind("Level:")) << "more than one entry";
    auto raised = dtmtest::Raised([&] { event.GetXML(); });
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->GetErrorCode(), 528);
}

// ---- Validation against the frame's schemas -----------------------------------------------

class AuditTrailValidation : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        const std::string folder = std::string(QUILLON_SOURCE_DIR) + "/frame/schemas/" + GetParam();
        // The parameter names the schema folder. An assertion is used because without the schemas
        // GetXML would not validate and the tests would prove nothing.
        ASSERT_TRUE(GetXMLLoader()->AddSchemas(_bstr_t(folder.c_str()), true));
    }
    // The loader is shared beyond this fixture. Schemas left in it would make GetXML refuse the
    // empty status flag that TheDeviceStatusTemplateLoadsAsItStands expects to get back.
    void TearDown() override { GetXMLLoader()->ReleaseSchemaCache(); }
};

TEST_P(AuditTrailValidation, FunctionAndVariableEventsMatchTheAuditTrailSchema)
{
    CAuditTrailEvent function;
    function.InitFunctionEvent(L"Download finished.");
    EXPECT_FALSE(dtmtest::Raised([&] { function.GetXML(); }));
    CAuditTrailEvent variable;
    // The empty old value is deliberate: the schema has to accept an empty display text.
    variable.InitVariableEvent(L"Tag", L"", L"GAS-01");
    EXPECT_FALSE(dtmtest::Raised([&] { variable.GetXML(); }));
}

TEST_P(AuditTrailValidation, ADocumentThatDoesNotMatchIsNotReturned)
{
    // The device-status template's empty status flag is not one of the schema's values.
    CAuditTrailEvent event;
    // Without schemas this same document is returned, so the 526 here comes from the validation.
    event.InitEvent(CAuditTrailEvent::DeviceStatusEvent);
    auto raised = dtmtest::Raised([&] { event.GetXML(); });
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->GetErrorCode(), 526);
    EXPECT_THAT(raised->GetText().str(), HasSubstr(L"statusFlag"));
}

INSTANTIATE_TEST_SUITE_P(FrameSchemas, AuditTrailValidation, testing::Values("FDT1.2", "FDT1.2.1"),
                         [](const auto& info) {
                             std::string name = info.param;
                             // Test name suffixes may hold only letters, digits and underscores,
                             // so "FDT1.2.1" becomes "FDT121".
                             std::erase(name, '.');
                             return name;
                         });

}  // namespace
