// The HART communication documents: the requests as the channel reads them, and the answers'
// parts as the access object reads them.
#include <gtest/gtest.h>

#include <optional>

#include "dtm/HART/HartAccessSynchron.h"
#include "dtm/HART/HartAnswerReader.h"
#include "dtm/HART/HartXMLBuilder.h"
#include "dtm/HART/HartXMLExtractor.h"
#include "dtm/runtime/errors/ErrorCodes.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "dtm/xml/DocumentErrors.h"
#include "dtm/xml/XMLLoader.h"
#include "platform/xml/Xml.h"
#include "tests/dtm/ExceptionTestSupport.h"

namespace {

using dtmtest::ComErrorOf;
using dtmtest::Raised;

// Text that does not parse marks the test as failed, with the text in the message, but does not
// stop it.
XmlDocument Loaded(const _bstr_t& text)
{
    XmlDocument document = XmlDocument::Create();
    EXPECT_TRUE(document.loadXML(text)) << WideToUtf8(text.str());
    // XPath has no default namespace, so names from the HART schema need a prefix in the paths
    // (h), even where the document writes them without one.
    document.setProperty(L"SelectionNamespaces", _variant_t(L"xmlns:h='x-schema:FDTHARTCommunicationSchema.xml' "
                                                            L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'"));
    return document;
}

std::wstring ValueOf(const XmlDocument& document, const wchar_t* xpath)
{
    XmlNode node = document.selectSingleNode(xpath);
    return node ? node.text() : L"<none>";
}

TEST(HartXMLBuilder, ConnectRequestCarriesTheSystemTagOnlyFromVersion121)
{
    const struct {
        SchemaVersion version;
        const wchar_t* systemTag;
        bool carried;
    } cases[] = {
        {SchemaVersion(1, 2, 1, 0), L"PLANT", true},
        {SchemaVersion(1, 2, 0, 9), L"PLANT", false},
        {SchemaVersion(1, 2, 1, 0), L"", false},
        {SchemaVersion(), L"PLANT", false},
    };
    for (const auto& c : cases) {
        CHartXMLBuilder builder;
        builder.SetSchemaVersion(c.version);
        // The tag holds characters that have a meaning in XML. Reading it back unchanged shows
        // that the builder escapes them; a bare < would already make the load fail.
        const XmlDocument request = Loaded(builder.BuildConnectRequest(L"TT<&'\"1", 15, c.systemTag));
        EXPECT_EQ(ValueOf(request, L"/h:FDT/h:ConnectRequest/@fdt:tag"), L"TT<&'\"1");
        EXPECT_EQ(ValueOf(request, L"/h:FDT/h:ConnectRequest/h:ShortAddress/@shortAddress"), L"15");
        EXPECT_EQ(ValueOf(request, L"//@fdt:systemTag"), c.carried ? L"PLANT" : L"<none>");
    }
}

// Takes both ends of the one-byte command range. Command 0 is a real command and must be written
// as "0", not treated as missing.
TEST(HartXMLBuilder, DataExchangeCarriesCommunicationDataOnlyWithBytes)
{
    CHartXMLBuilder builder;
    const XmlDocument bare = Loaded(builder.BuildDataExchangeRequest(0, L"ref-1", L""));
    EXPECT_EQ(ValueOf(bare, L"/h:FDT/h:DataExchangeRequest/@commandNumber"), L"0");
    EXPECT_EQ(ValueOf(bare, L"/h:FDT/h:DataExchangeRequest/@communicationReference"), L"ref-1");
    // Without bytes the request must have no child element at all, not a CommunicationData with an
    // empty byteArray.
    EXPECT_EQ(bare.selectNodes(L"/h:FDT/h:DataExchangeRequest/*").length(), 0);

    const XmlDocument withData = Loaded(builder.BuildDataExchangeRequest(255, L"ref-1", L"0102"));
    EXPECT_EQ(ValueOf(withData, L"/h:FDT/h:DataExchangeRequest/@commandNumber"), L"255");
    EXPECT_EQ(ValueOf(withData, L"/h:FDT/h:DataExchangeRequest/fdt:CommunicationData/@byteArray"), L"0102");
}

// The data exchange request as its document writes it, each part filled in through the DOM.
std::wstring WrittenByTheDocument(BYTE command, const wchar_t* reference, const wchar_t* bytes)
{
    // Both attributes stand in the text from the start, so only their values are set. The DOM does
    // the escaping, which makes its output the measure for the builder.
    XmlDocument document = XmlDocument::Create();
    EXPECT_TRUE(
        document.loadXML(L"<?xml version=\"1.0\"?>\t\t<FDT xmlns=\"x-schema:FDTHARTCommunicationSchema.xml\" "
                         L"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">\t\t<DataExchangeRequest commandNumber=\"\" "
                         L"communicationReference=\"\" >\t\t</DataExchangeRequest>\t\t</FDT>"));
    // This must be the request element itself, so the tabs before it must not turn up as a text
    // node.
    XmlNode request = document.documentElement().firstChild();
    request.attributes().getNamedItem(L"commandNumber").setNodeValue(_variant_t(std::to_wstring(command).c_str()));
    request.attributes().getNamedItem(L"communicationReference").setNodeValue(_variant_t(reference));
    if (*bytes) {
        XmlNode data = document.createNode(NODE_ELEMENT, L"fdt:CommunicationData", L"x-schema:FDTDataTypesSchema.xml");
        data.setAttribute(L"byteArray", _variant_t(bytes));
        request.appendChild(data);
    }
    return document.xml();
}

// Compares whole strings, so spacing, attribute order and escaping must all agree with the DOM.
// The references include quotes, markup characters, tabs and line ends, a character beyond 16 bits
// and a control character that XML 1.0 does not allow. The bytes are plain text here too: "0A 0B&"
// need not be hex.
TEST(HartXMLBuilder, DataExchangeIsWrittenAsItsDocumentWritesItself)
{
    const struct {
        BYTE command;
        const wchar_t* reference;
        const wchar_t* bytes;
    } cases[] = {
        {0, L"{6B29FC40-CA47-1067-B31D-00DD010662DA}", L""},
        {255, L"6b29fc40-ca47-1067-b31d-00dd010662da", L"0102AB"},
        {31, L"ref_1.2", L"00F1"},
        {1, L"", L""},
        {3, L"r<&>\"'\t\n\r 1", L"01"},
        {48, L"ref-1", L"0A 0B&"},
        {7, L"ref '\u00E9' \U0001F600", L"01"},
        {9, L"ref\x01", L"01"},
    };
    // One builder serves all the cases, so anything left from the request before would show: the
    // case with command 1 has no bytes and follows one with "00F1".
    CHartXMLBuilder builder;
    for (const auto& c : cases) {
        EXPECT_EQ(builder.BuildDataExchangeRequest(c.command, c.reference, c.bytes).str(),
                  WrittenByTheDocument(c.command, c.reference, c.bytes))
            << WideToUtf8(c.reference);
    }
}

TEST(HartXMLBuilder, DisconnectAndAbortNameTheReference)
{
    CHartXMLBuilder builder;
    EXPECT_EQ(
        ValueOf(Loaded(builder.BuildDisconnectRequest(L"r'1")), L"/h:FDT/h:DisconnectRequest/@communicationReference"),
        L"r'1");
    EXPECT_EQ(ValueOf(Loaded(builder.BuildAbortRequest(L"r2")), L"/h:FDT/h:Abort/@communicationReference"), L"r2");
}

// Leaves the root element open for Answer to close. The HART schema is the default namespace, so
// names without a prefix belong to it.
constexpr wchar_t kHead[] =
    L"<FDT xmlns='x-schema:FDTHARTCommunicationSchema.xml' "
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>";

// Status and data go in as raw markup, so a test can leave them out, repeat them or misname them.
// The joined string is a temporary, but it lives until the _bstr_t has copied its text.
_bstr_t Answer(const std::wstring& command, const std::wstring& status, const std::wstring& data = L"")
{
    return (kHead + std::wstring(L"<DataExchangeResponse commandNumber='") + command +
            L"' communicationReference='r'>" + status + data + L"</DataExchangeResponse></FDT>")
        .c_str();
}

TEST(HartXMLExtractor, ReadsCommandStatusAndData)
{
    CHartXMLExtractor extractor;
    extractor.LoadXML(Answer(L"48", L"<Status deviceStatus='16'><CommandResponse value='32'/></Status>",
                             L"<fdt:CommunicationData byteArray='0A0B'/>"));
    EXPECT_EQ(extractor.GetCommandNumber(), 48);
    EXPECT_EQ(extractor.GetByteArray(), _bstr_t(L"0A0B"));
    CDataExchangeStatus status;
    extractor.GetDataExchangeStatus(status);
    EXPECT_EQ(status.deviceStatus, 16);
    EXPECT_EQ(status.kind, CDataExchangeStatus::CommandResponse);
    EXPECT_EQ(status.code, 32);

    // The same extractor now takes an answer without data. The empty byte array at the end shows
    // that "0A0B" from the first answer is not kept.
    extractor.LoadXML(Answer(L"0", L"<Status deviceStatus='0'><CommunicationStatus value='130'/></Status>"));
    extractor.GetDataExchangeStatus(status);
    EXPECT_EQ(status.kind, CDataExchangeStatus::CommunicationStatus);
    EXPECT_EQ(status.code, 130);
    EXPECT_EQ(extractor.GetByteArray(), _bstr_t(L""));
}

// What a selection of its own finds for the part: the node's text, or "<none>".
std::wstring Selected(CHartXMLExtractor& extractor, const wchar_t* xpath)
{
    const XmlNode node = extractor.GetNode(xpath, false);
    return node ? node.text() : L"<none>";
}

// Checks odd answers against one selection per part, each taking the first match in the document,
// so the parts can come from different elements. For "two statuses" the device status 1 and the
// code 2 come from the first Status, but the kind CommunicationStatus from the second. For "value
// on a later child" the kind is CommandResponse, yet the code 9 is read from Other.
TEST(HartXMLExtractor, ReadsEachPartAsItsOwnSelectionFindsIt)
{
    const struct {
        const char* name;
        std::wstring status;
        std::wstring data;
    } cases[] = {
        {"two statuses",
         L"<Status deviceStatus='1'><CommandResponse value='2'/></Status>"
         L"<Status deviceStatus='3'><CommunicationStatus value='4'/></Status>",
         L""},
        {"nested status",
         L"<Status><Status deviceStatus='5'><CommandResponse value='6'/></Status>"
         L"<CommunicationStatus value='7'/></Status>",
         L""},
        {"value on a later child", L"<Status deviceStatus='8'><CommandResponse/><Other value='9'/></Status>", L""},
        {"prefixed parts",
         L"<fdt:Status deviceStatus='1'><fdt:CommandResponse value='1'/></fdt:Status>"
         L"<Status fdt:deviceStatus='2' deviceStatus='3'><CommandResponse fdt:value='4' value='5'/>"
         L"</Status>",
         L"<fdt:CommunicationData fdt:byteArray='0A' byteArray='0B'/>"},
        {"two data", L"<Status deviceStatus='0'><CommandResponse value='0'/></Status>",
         L"<fdt:CommunicationData byteArray='01'/><fdt:CommunicationData byteArray='02'/>"},
    };
    // Picked by position below: 1 is the data, 2 the device status, 3 decides the kind and 4 gives
    // the code.
    const wchar_t* const parts[] = {L"//@commandNumber", L"//@byteArray", L"//Status/@deviceStatus",
                                    L"//Status/CommunicationStatus", L"//Status/*/@value"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CHartXMLExtractor extractor;
        extractor.LoadXML(Answer(L"3", c.status, c.data));
        EXPECT_EQ(extractor.GetCommandNumber(), 3);
        EXPECT_EQ(extractor.GetByteArray().str(),
                  Selected(extractor, parts[1]) == L"<none>" ? L"" : Selected(extractor, parts[1]));
        CDataExchangeStatus status;
        extractor.GetDataExchangeStatus(status);
        EXPECT_EQ(std::to_wstring(status.deviceStatus), Selected(extractor, parts[2]));
        EXPECT_EQ(status.kind, Selected(extractor, parts[3]) == L"<none>" ? CDataExchangeStatus::CommandResponse
                                                                          : CDataExchangeStatus::CommunicationStatus);
        EXPECT_EQ(std::to_wstring(status.code), Selected(extractor, parts[4]));
    }
}

// The extractor's errors carry a code: 528 for reading before any load, 545 for a part not found,
// 526 for text that does not parse. A command number that cannot be converted comes as a failing
// HRESULT instead.
TEST(HartXMLExtractor, MissingOrMalformedPartsRaise)
{
    CHartXMLExtractor extractor;
    const auto unloaded = Raised([&] { extractor.GetNode(L"//@commandNumber", true); });
    ASSERT_TRUE(unloaded);
    EXPECT_EQ(unloaded->GetErrorCode(), 528);

    extractor.LoadXML(Answer(L"1", L""));
    CDataExchangeStatus status;
    const auto noStatus = Raised([&] { extractor.GetDataExchangeStatus(status); });
    ASSERT_TRUE(noStatus);
    EXPECT_EQ(noStatus->GetErrorCode(), 545);
    EXPECT_EQ(noStatus->GetText(), _bstr_t(L"//Status/@deviceStatus"));

    // Other has a value, but neither kind of response is there, so the value is not taken. The
    // error text is the path that found nothing.
    extractor.LoadXML(Answer(L"1", L"<Status deviceStatus='0'><Other value='1'/></Status>"));
    const auto noResponse = Raised([&] { extractor.GetDataExchangeStatus(status); });
    ASSERT_TRUE(noResponse);
    EXPECT_EQ(noResponse->GetText(), _bstr_t(L"//Status/CommandResponse"));

    // 256 is one more than a byte holds and "x1" is no number; neither may be turned into some
    // valid command.
    for (const wchar_t* command : {L"256", L"x1"}) {
        extractor.LoadXML(Answer(command, L""));
        EXPECT_TRUE(FAILED(ComErrorOf([&] { extractor.GetCommandNumber(); }))) << command;
    }
    const auto notXml = Raised([&] { extractor.LoadXML(L"<FDT"); });
    ASSERT_TRUE(notXml);
    EXPECT_EQ(notXml->GetErrorCode(), 526);
}

// An answer's parts, or the code and text of the error raised first.
struct AnswerRead {
    std::optional<HartAnswerParts> parts;
    LONG error = 0;
    std::wstring text;
};

// Turns the outcome into plain values, so two readings can be compared whether they succeed or
// fail. The assignment runs only after read has returned, so an error leaves parts empty.
template <class Read>
AnswerRead Reading(Read read)
{
    AnswerRead result;
    const auto raised = Raised([&] { result.parts = RunWithLocation(FixedLocation(L"AnswerTest"), read); });
    if (raised) {
        result.error = raised->GetErrorCode();
        result.text = raised->GetText().str();
    }
    return result;
}

// What the access object read from a data exchange answer before it read plain answers itself:
// the document, the communication error, the command number, then the status and the data.
AnswerRead ThroughDocument(const std::wstring& answer, BYTE commandNumber)
{
    return Reading([&] {
        CHartXMLExtractor extractor;
        const _bstr_t text(answer);
        RunWithLocation(FixedLocation(L"Validate"), [&] {
            XmlDocument document = GetXMLLoader()->LoadFromString(text, false, extractor.GetNamespaces());
            // Looked for before the command number, since an answer that reports a communication
            // error need not have one. The error carries the whole answer as its text.
            if (document.selectSingleNode(L"//fdt:CommunicationError"))
                throw CBaseException(FixedLocation(L"Validate"), ErrorCode::FdtCommunicationError, text);
            extractor.SetDocument(std::move(document));
        });
        HartAnswerParts parts;
        parts.commandNumber = extractor.GetCommandNumber();
        // Comes before the status is read, so a wrong command number is the error reported even
        // when the status is missing too.
        if (parts.commandNumber != commandNumber)
            throw CBaseException(FixedLocation(L"Validate"), ErrorCode::InvalidCommunicationData,
                                 L"Mismatch of request and response command number.");
        extractor.GetDataExchangeStatus(parts.status);
        parts.byteArray = extractor.GetByteArray().str();
        return parts;
    });
}

// Checks two things for each case: whether HartAnswerReader takes the answer by itself, and
// whether ReadAnswer ends with the same parts or the same error as the route through the document.
// An answer not read plainly need not be wrong: one with a comment or another prefix is proper
// XML.
TEST(HartAnswerReader, ReadsThePlainFormAsTheDocumentDoesAndLeavesTheRestToIt)
{
    const std::wstring head =
        L"<?xml version=\"1.0\"?>\r\n<FDT xmlns=\"x-schema:FDTHARTCommunicationSchema.xml\" "
        L"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">";
    const std::wstring open = L"<DataExchangeResponse commandNumber=\"48\" communicationReference=\"r-1\">";
    const std::wstring status = L"<Status deviceStatus=\"16\"><CommandResponse value=\"32\"/></Status>";
    const std::wstring data = L"<fdt:CommunicationData byteArray=\"0A0b\"/>";
    const std::wstring close = L"</DataExchangeResponse></FDT>\r\n";
    // Some cases are cut from this string by length. substr(21) drops the XML declaration, which
    // is 21 characters long; taking 8 off the end drops "</FDT>" and the line end, which leaves
    // the root unclosed.
    const std::wstring plain = head + open + status + data + close;
    // The plain form allows either quote, white space between tags, attributes in another order,
    // separate end tags and a missing declaration. The status must come before the data, and
    // values with entities, signs, spaces or leading zeros are left to the document.
    const struct {
        const char* name;
        std::wstring answer;
        bool readPlainly;
    } cases[] = {
        {"as the channel writes it", plain, true},
        {"without data", head + open + status + close, true},
        {"communication status",
         head + open + L"<Status deviceStatus=\"0\"><CommunicationStatus value=\"130\"/></Status>" + close, true},
        {"single quotes, spaces, end tags",
         L"<?xml version='1.0'?> <FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
         L"xmlns='x-schema:FDTHARTCommunicationSchema.xml'>\n <DataExchangeResponse communicationReference='r' "
         L"commandNumber='255' > <Status deviceStatus='255'>\t<CommandResponse value='0'></CommandResponse> </Status>"
         L"<fdt:CommunicationData byteArray=''></fdt:CommunicationData></DataExchangeResponse></FDT>",
         true},
        {"no declaration",
         L"<FDT xmlns=\"x-schema:FDTHARTCommunicationSchema.xml\" "
         L"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">" +
             open + status + close,
         true},
        {"data before the status", head + open + data + status + close, false},
        {"other declaration", L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + plain.substr(21), false},
        {"comment", head + L"<!-- c -->" + open + status + close, false},
        {"other prefix",
         L"<h:FDT xmlns:h=\"x-schema:FDTHARTCommunicationSchema.xml\" "
         L"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><h:DataExchangeResponse commandNumber=\"1\" "
         L"communicationReference=\"r\"><h:Status deviceStatus=\"0\"><h:CommandResponse value=\"0\"/>"
         L"</h:Status></h:DataExchangeResponse></h:FDT>",
         false},
        {"other namespace",
         L"<FDT xmlns=\"x-schema:Other.xml\" xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">" + open + status + close,
         false},
        {"extra attribute",
         head + L"<DataExchangeResponse commandNumber=\"48\" communicationReference=\"r\" x=\"1\">" + status + close,
         false},
        {"doubled attribute",
         head + open +
             L"<Status deviceStatus=\"1\" deviceStatus=\"2\"><CommandResponse "
             L"value=\"3\"/></Status>" +
             close,
         false},
        {"entity in the reference",
         head + L"<DataExchangeResponse commandNumber=\"48\" communicationReference=\"a&amp;b\">" + status + close,
         false},
        {"entity in the data", head + open + status + L"<fdt:CommunicationData byteArray=\"&#48;1\"/>" + close, false},
        {"spaced data", head + open + status + L"<fdt:CommunicationData byteArray=\"01 02\"/>" + close, false},
        {"command 256",
         head + L"<DataExchangeResponse commandNumber=\"256\" communicationReference=\"r\">" + status + close, false},
        {"leading zero",
         head + L"<DataExchangeResponse commandNumber=\"048\" communicationReference=\"r\">" + status + close, false},
        {"signed status", head + open + L"<Status deviceStatus=\"+1\"><CommandResponse value=\"0\"/></Status>" + close,
         false},
        {"no status", head + open + close, false},
        {"broken empty tag",
         head + open + L"<Status deviceStatus=\"0\"><CommandResponse value=\"0\"/ ></Status>" + close, false},
        {"other status child", head + open + L"<Status deviceStatus=\"0\"><Other value=\"1\"/></Status>" + close,
         false},
        {"two status children",
         head + open +
             L"<Status deviceStatus=\"0\"><CommandResponse value=\"1\"/><CommandResponse value=\"2\"/></Status>" +
             close,
         false},
        {"two data", head + open + status + data + data + close, false},
        {"communication error", head + L"<fdt:CommunicationError communicationError=\"timeout\" tag=\"T\"/></FDT>",
         false},
        {"text after the end", plain + L"x", false},
        {"second root", plain + L"<FDT/>", false},
        {"unclosed", plain.substr(0, plain.size() - 8), false},
        {"mismatched end", head + open + status + L"</DataExchangeResponse></FDTX>", false},
        {"not XML", L"<FDT", false},
        {"empty", L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(HartAnswerReader::Read(c.answer).has_value(), c.readPlainly);
        CHartAccessSynchron access;
        // Command 48 is asked for in every case, so an answer can be read plainly and still end in
        // an error: the one for command 255 gives the mismatch on both routes.
        const AnswerRead read = Reading([&] { return access.ReadAnswer(c.answer.c_str(), 48); });
        const AnswerRead general = ThroughDocument(c.answer, 48);
        EXPECT_EQ(read.error, general.error);
        EXPECT_EQ(read.text, general.text);
        // An ASSERT, because the lines below dereference both optionals; it ends the whole test
        // when only one side has parts.
        ASSERT_EQ(read.parts.has_value(), general.parts.has_value());
        if (!read.parts) continue;
        EXPECT_EQ(read.parts->commandNumber, general.parts->commandNumber);
        EXPECT_EQ(read.parts->status.deviceStatus, general.parts->status.deviceStatus);
        EXPECT_EQ(read.parts->status.kind, general.parts->status.kind);
        EXPECT_EQ(read.parts->status.code, general.parts->status.code);
        EXPECT_EQ(read.parts->byteArray, general.parts->byteArray);
    }
}

}  // namespace
