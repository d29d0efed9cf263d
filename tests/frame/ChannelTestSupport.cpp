/*
 * Plays the DTM's side of a HART communication channel for tests, writing request documents and
 * taking the answers apart. A test passes a RecordingSink to the channel and sends it text from
 * the builder functions. Each callback then funnels into Record, which appends one entry to
 * received and sets the arrived event. ParseAnswer turns a recorded document into plain fields,
 * with defaults standing for parts that are absent. The builders splice their arguments into the
 * XML unescaped, so callers must pass text that is already valid inside an attribute.
 */
#include "tests/frame/ChannelTestSupport.h"

#include <gtest/gtest.h>

#include "platform/com/Bstr.h"
#include "platform/xml/Xml.h"
#include "tests/sim/SimTestSupport.h"

namespace frametest {

namespace {
// Leaves the FDT element open, so every builder that starts with it has to append the closing tag
// itself.
constexpr wchar_t kHead[] =
    L"<?xml version=\"1.0\"?>\t\t<FDT xmlns=\"x-schema:FDTHARTCommunicationSchema.xml\" "
    L"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\">\t\t";


std::wstring Value(const XmlNode& node, const wchar_t* selection)
{
    // A missing node and an empty attribute both come back as an empty string.
    XmlNode found = node.selectSingleNode(selection);
    return found ? found.text() : std::wstring();
}

int Number(const XmlNode& node, const wchar_t* selection)
{
    // Absent or empty gives -1, the same default ParsedAnswer starts with. Text that does not
    // begin with a number makes std::stoi throw, which ends the test instead of passing as a
    // value.
    const std::wstring text = Value(node, selection);
    return text.empty() ? -1 : std::stoi(text);
}
}  // namespace

RecordingSink::RecordingSink() { arrived = CreateEvent(nullptr, FALSE, FALSE, nullptr); }
RecordingSink::~RecordingSink() { CloseHandle(arrived); }

HRESULT RecordingSink::Record(const char* method, BSTR invokeId, BSTR document, BSTR parentVersion)
{
    // The entry is stored before the event is set, so a woken waiter finds it. Two answers
    // arriving before a wait leave only one signal on the auto-reset event, so waiters should look
    // at received and not count wake-ups.
    received.push_back({method, BstrText(invokeId), BstrText(document), BstrText(parentVersion), GetCurrentThreadId()});
    SetEvent(arrived);
    return S_OK;
}

// An abort has no invoke id; its communication reference is kept in the document field.
HRESULT RecordingSink::OnAbort(BSTR reference) { return Record("OnAbort", nullptr, reference); }
HRESULT RecordingSink::OnConnectResponse(BSTR id, BSTR response) { return Record("OnConnectResponse", id, response); }
HRESULT RecordingSink::OnDisconnectResponse(BSTR id, BSTR response)
{
    return Record("OnDisconnectResponse", id, response);
}
HRESULT RecordingSink::OnTransactionResponse(BSTR id, BSTR response)
{
    return Record("OnTransactionResponse", id, response);
}
HRESULT RecordingSink::OnConnectResponse2(BSTR id, BSTR parentVersion, BSTR response)
{
    // The interface passes the parent version before the response, while Record takes it last.
    return Record("OnConnectResponse2", id, response, parentVersion);
}

std::wstring ConnectRequestText(int shortAddress, const std::wstring& tag)
{
    return std::wstring(kHead) + L"<ConnectRequest fdt:tag=\"" + tag + L"\" >\t\t<ShortAddress shortAddress=\"" +
           std::to_wstring(shortAddress) + L"\" />\t\t</ConnectRequest>\t\t</FDT>";
}

std::wstring DisconnectRequestText(const std::wstring& reference)
{
    return std::wstring(kHead) + L"<DisconnectRequest communicationReference=\"" + reference + L"\" />\t\t</FDT>";
}

std::wstring DataExchangeRequestText(int command, const std::wstring& reference, const std::string& hex)
{
    std::wstring text = std::wstring(kHead) + L"<DataExchangeRequest commandNumber=\"" + std::to_wstring(command) +
                        L"\" communicationReference=\"" + reference + L"\" >";
    // With no bytes the CommunicationData element is left out altogether, not written with an
    // empty byteArray.
    if (!hex.empty()) {
        std::wstring digits;
        // Lets tests write spaced hex: "01 0A" becomes byteArray="010A".
        for (char c : hex)
            if (c != ' ') digits.push_back(static_cast<wchar_t>(c));
        text += L"<fdt:CommunicationData byteArray=\"" + digits + L"\"/>";
    }
    return text + L"\t\t</DataExchangeRequest>\t\t</FDT>";
}

std::wstring AbortText(const std::wstring& reference)
{
    return L"<?xml version=\"1.0\" ?><FDT xmlns=\"x-schema:FDTHARTCommunicationSchema.xml\" "
           L"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><Abort communicationReference=\"" +
           reference + L"\" /></FDT>";
}

std::wstring SequenceText(const wchar_t* element, const std::wstring& reference)
{
    return std::wstring(kHead) + L"<" + element + L" communicationReference=\"" + reference + L"\" />\t\t</FDT>";
}

ParsedAnswer ParseAnswer(const std::wstring& document)
{
    ParsedAnswer answer;
    XmlDocument parsed = XmlDocument::Create();
    // Only well-formedness is asked of the answer; the checks below look at its content.
    parsed.setValidateOnParse(false);
    if (!parsed.loadXML(_bstr_t(document))) {
        ADD_FAILURE() << "the answer is not XML: " << WideToUtf8(document);
        // Every field still has its default here, so the caller's own expectations run on and fail
        // as well.
        return answer;
    }
    // XPath has no default namespace: an unprefixed element name would match nothing in these
    // documents, so the HART schema gets a prefix of its own.
    parsed.setProperty(L"SelectionNamespaces",
                       _variant_t(L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
                                  L"xmlns:hart='x-schema:FDTHARTCommunicationSchema.xml'"));
    XmlNode root = parsed.documentElement();
    EXPECT_EQ(root.baseName(), L"FDT");
    EXPECT_EQ(root.namespaceURI(), L"x-schema:FDTHARTCommunicationSchema.xml");
    // The asterisk selects elements only, which skips whitespace between tags.
    XmlNode element = root.selectSingleNode(L"*");
    if (!element) return answer;
    answer.element = element.baseName();
    answer.reference = Value(element, L"@communicationReference");
    // CommunicationError carries its tag in an unprefixed attribute; the other answers use the one
    // from the data types namespace.
    answer.tag = Value(element, answer.element == L"CommunicationError" ? L"@tag" : L"@fdt:tag");
    answer.command = Number(element, L"@commandNumber");
    if (XmlNode status = element.selectSingleNode(L"hart:Status")) {
        answer.deviceStatus = Number(status, L"@deviceStatus");
        // The name of the first child says which kind of status it is, and its value attribute
        // holds the code.
        if (XmlNode kind = status.selectSingleNode(L"*")) {
            answer.statusKind = kind.baseName();
            answer.status = Number(kind, L"@value");
        }
    }
    // hasData tells an empty byteArray apart from an answer without the element, since data is
    // empty in both cases.
    if (XmlNode data = element.selectSingleNode(L"fdt:CommunicationData/@byteArray")) {
        answer.hasData = true;
        answer.data = simtest::Spaced(WideToUtf8(data.text()));
    }
    answer.error = Value(element, L"@communicationError");
    answer.descriptor = Value(element, L"@descriptor");
    return answer;
}

}  // namespace frametest
