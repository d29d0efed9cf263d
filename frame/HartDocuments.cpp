/*
 * Reads the XML text of HART requests into HartRequest values and builds the XML answers as text.
 * ReadHartRequest drives the reading: Parse loads the text and validates it when given schemas,
 * RequestElement picks the one request under the root, CheckChildren refuses children of other
 * kinds, and the attributes are read last. The response and error builders start from the bare FDT
 * root of AnswerDocument, hang elements on it with AddElement and return the serialized document.
 * No state is kept between calls: the cache made by LoadSchemaFolder is handed in by the caller.
 */
#include "frame/HartDocuments.h"

#include <charconv>
#include <optional>

#include "frame/FrameError.h"
#include "frame/HexText.h"
#include "frame/Text.h"
#include "platform/com/ComError.h"
#include "platform/xml/XdrSchemaCache.h"
#include "platform/xml/Xml.h"

namespace frame {

namespace {

// The same URI is spelled out in kSelectionNamespaces, kAnswerTemplate and LoadSchemaFolder.
// Changed here alone, RequestElement would refuse requests in the old namespace and AddElement
// would put children outside the root's.
constexpr wchar_t kHartNamespace[] = L"x-schema:FDTHARTCommunicationSchema.xml";
// Selections such as @fdt:tag resolve their prefix here, not in the request, so a request may bind
// that namespace to another prefix and still be read.
constexpr wchar_t kSelectionNamespaces[] =
    L"xmlns:hart='x-schema:FDTHARTCommunicationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'";
constexpr wchar_t kAnswerTemplate[] =
    L"<?xml version=\"1.0\"?><FDT xmlns=\"x-schema:FDTHARTCommunicationSchema.xml\" "
    L"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"/>";

std::string Narrow(const std::wstring& text) { return WideToUtf8(text); }

// A null cache switches validation off, which leaves well-formedness as the only check made here.
XmlDocument Parse(const std::wstring& text, const std::shared_ptr<XmlSchemaCache>& schemas)
{
    XmlDocument document = XmlDocument::Create();
    // Validation happens inside loadXML, so the flag and the cache have to be set before it.
    document.setValidateOnParse(schemas != nullptr);
    if (schemas) document.setSchemas(schemas);
    // A malformed or schema-violating text is reported by a false result; the reason is then
    // fetched from the parser for the message.
    if (!document.loadXML(_bstr_t(text))) {
        const XmlParseError error = document.parseError();
        throw FrameError("the request is not a valid FDT HART communication document (" + PrintableText(error.reason) +
                         ")");
    }
    document.setProperty(L"SelectionNamespaces", _variant_t(kSelectionNamespaces));
    return document;
}

// The value of an attribute selected from the node; none when absent.
std::optional<std::wstring> Attribute(const XmlNode& node, const wchar_t* selection)
{
    XmlNode attribute = node.selectSingleNode(selection);
    // An absent attribute is kept apart from one that is present but empty, which comes back as an
    // empty string.
    if (!attribute) return std::nullopt;
    return attribute.text();
}

// Treats an empty attribute like a missing one. The selection must begin with '@', because the
// message drops its first character: "@byteArray" is reported as "byteArray".
std::wstring Required(const XmlNode& node, const wchar_t* selection, const wchar_t* element)
{
    std::optional<std::wstring> value = Attribute(node, selection);
    if (!value || value->empty())
        throw FrameError("the " + Narrow(element) + " has no " + Narrow(selection + 1));
    return *value;
}

// Takes plain decimal text only. With a maximum of 255, "017" gives 17, while "", "+5", "12a",
// "-1" and "256" are refused.
int Number(const std::wstring& text, int maximum, const char* what)
{
    const std::string digits = Narrow(text);
    int value = -1;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // from_chars stops quietly at the first character it cannot use, so the end position is
    // compared too; otherwise "12a" would pass as 12.
    if (error != std::errc() || end != digits.data() + digits.size() || value < 0 || value > maximum)
        throw FrameError(std::string(what) + " '" + PrintableText(digits) + "' is not a number from 0 to " +
                         std::to_string(maximum));
    return value;
}

// The first element child of the node with that local name in that namespace; null when none.
XmlNode ChildElement(const XmlNode& node, const wchar_t* name, const std::wstring& namespaceUri)
{
    for (XmlNode child = node.firstChild(); child; child = child.nextSibling())
        if (child.nodeType() == NODE_ELEMENT && child.baseName() == name && child.namespaceURI() == namespaceUri)
            return child;
    return {};
}

// The request element under FDT. Requests are in the HART namespace; a DTM also writes its
// abort on closing as a plain FDT document without any namespace, which is taken as well.
XmlNode RequestElement(const XmlDocument& document, HartRequestKind expected)
{
    XmlNode root = document.documentElement();
    const std::wstring space = root ? root.namespaceURI() : std::wstring();
    if (!root || root.baseName() != L"FDT" || (space != kHartNamespace && !space.empty()))
        throw FrameError("the request is not an FDT HART communication document");
    XmlNode request;
    // The loop goes on after the request is found, so that a second element is noticed instead of
    // ignored.
    for (XmlNode child = root.firstChild(); child; child = child.nextSibling()) {
        // Comments and white space between the elements are no requests and are passed over.
        if (child.nodeType() != NODE_ELEMENT) continue;
        if (request) throw FrameError("the document holds more than one request");
        // The request must share the root's namespace: a HART element under a plain FDT root is
        // refused, and so is the reverse. The qualified call picks the overload that gives the
        // element name.
        if (child.baseName() != frame::RequestElement(expected) || child.namespaceURI() != space)
            throw FrameError("the document holds a " + PrintableText(child.baseName()) + ", not a " +
                             Narrow(frame::RequestElement(expected)));
        request = child;
    }
    if (!request) throw FrameError("the document holds no " + Narrow(frame::RequestElement(expected)));
    return request;
}

// Refuses an element inside the request that its kind does not have, which would otherwise be
// passed over unread: the ShortAddress of a connect, the data of a data exchange, nothing else.
void CheckChildren(const XmlNode& element, HartRequestKind kind)
{
    for (XmlNode child = element.firstChild(); child; child = child.nextSibling()) {
        if (child.nodeType() != NODE_ELEMENT) continue;
        // Groups as Connect ? ShortAddress test : (DataExchange && CommunicationData test), so for
        // the remaining kinds the result is false whatever the child is.
        const bool known = kind == HartRequestKind::Connect
                               ? child.baseName() == L"ShortAddress" && child.namespaceURI() == element.namespaceURI()
                               : kind == HartRequestKind::DataExchange && child.baseName() == L"CommunicationData" &&
                                     child.namespaceURI() == L"x-schema:FDTDataTypesSchema.xml";
        if (!known)
            throw FrameError("the " + PrintableText(element.baseName()) + " holds an unexpected " +
                             PrintableText(child.baseName()));
    }
}

// Leaves request.data empty when there is no CommunicationData. One that is present needs a
// non-empty byteArray, since Required refuses an empty one: a command without data has to omit the
// element.
void ReadData(const XmlNode& element, HartRequest& request)
{
    XmlNodeList data = element.selectNodes(L"fdt:CommunicationData");
    if (data.length() > 1) throw FrameError("the DataExchangeRequest has more than one CommunicationData");
    if (data.length() == 0) return;
    std::optional<sim::Bytes> bytes = FromHexText(Required(data.item(0), L"@byteArray", L"CommunicationData"));
    if (!bytes) throw FrameError("the byteArray of the request is not hexadecimal");
    // The limit counts decoded bytes: 510 digits are the longest text accepted.
    if (bytes->size() > 255) throw FrameError("the request carries more than 255 data bytes");
    request.data = std::move(*bytes);
}

// Loaded without a schema cache, so nothing built on this document is validated here.
XmlDocument AnswerDocument()
{
    XmlDocument document = XmlDocument::Create();
    document.loadXML(_bstr_t(kAnswerTemplate));
    return document;
}

// Returns the appended element, so that callers can set attributes on it or nest further elements
// below it.
XmlNode AddElement(XmlDocument& document, XmlNode parent, const wchar_t* name)
{
    const std::wstring qualified = name;
    // Searching backwards from position 0 can only match at the start. "fdt:CommunicationError"
    // goes to the data types namespace, "Status" to the HART one.
    const bool fdt = qualified.rfind(L"fdt:", 0) == 0;
    XmlNode element = document.createNode(NODE_ELEMENT, _bstr_t(name),
                                          _bstr_t(fdt ? L"x-schema:FDTDataTypesSchema.xml" : kHartNamespace));
    return parent.appendChild(element);
}

std::wstring Text(const XmlDocument& document) { return document.xml(); }

}  // namespace

const wchar_t* RequestElement(HartRequestKind kind)
{
    // In the order of HartRequestKind.
    static constexpr const wchar_t* kElements[] = {L"ConnectRequest", L"DisconnectRequest", L"DataExchangeRequest",
                                                   L"Abort",          L"SequenceBegin",     L"SequenceStart",
                                                   L"SequenceEnd"};
    // The index is not checked. A kind added or moved in the enum needs its name at the same place
    // here, because incoming elements are compared with these names as well.
    return kElements[static_cast<int>(kind)];
}

namespace {

// A text about the folder read through `folder` with the folder named as `shown` instead.
std::string NamedAs(std::string text, const std::string& folder, const std::string& shown)
{
    // An empty folder would be found at each position, and the loop below would insert the shown
    // name without end.
    if (folder.empty() || folder == shown) return text;
    // The search resumes behind the inserted name, so a shown name that contains the folder is not
    // replaced again. With folder "/a/" and shown "/x/a/", "/a/s.xml" becomes "/x/a/s.xml" and the
    // search goes on at "s.xml".
    for (std::size_t at = 0; (at = text.find(folder, at)) != std::string::npos; at += shown.size())
        text.replace(at, folder.size(), shown);
    return text;
}

}  // namespace

std::shared_ptr<XmlSchemaCache> LoadSchemaFolder(const std::string& folder, const std::string& named)
{
    const std::string& shown = named.empty() ? folder : named;
    auto cache = std::make_shared<XdrSchemaCache>();
    const XdrSchemaCache::FolderResult added = cache->AddFolder(folder);
    // Gives one "; path: reason" per unusable schema and an empty string when there is none, so it
    // can be appended to a message as it is.
    const auto failures = [&] {
        std::string said;
        for (const auto& failure : added.unusable)
            said += "; " + PrintableText(NamedAs(failure.path, folder, shown)) + ": " +
                    PrintableText(NamedAs(failure.reason, folder, shown));
        return said;
    };
    // The DTM validates against the same folder: a damaged schema would fail its documents, not
    // the folder, so it is named here.
    if (!added.unusable.empty())
        throw FrameError("the schema folder " + PrintableText(shown) + " holds schemas that cannot be used" +
                         failures());
    // Reached only when no schema was reported unusable: such a folder can still lack the one that
    // requests are validated against.
    if (!cache->Contains("x-schema:FDTHARTCommunicationSchema.xml"))
        throw FrameError("the schema folder " + PrintableText(shown) +
                         " holds no usable FDTHARTCommunicationSchema.xml" + failures());
    return cache;
}

HartRequest ReadHartRequest(const std::wstring& document, HartRequestKind expected,
                            const std::shared_ptr<XmlSchemaCache>& schemas)
{
    const bool declared = expected != HartRequestKind::SequenceBegin && expected != HartRequestKind::SequenceStart &&
                          expected != HartRequestKind::SequenceEnd;
    // Only COM errors are translated below; a FrameError thrown inside passes through with its own
    // message.
    try {
        XmlDocument parsed = Parse(document, declared ? schemas : nullptr);
        XmlNode element = RequestElement(parsed, expected);
        // Done before the attributes are read, so an unexpected child is reported ahead of a
        // missing attribute.
        CheckChildren(element, expected);
        const wchar_t* name = frame::RequestElement(expected);
        HartRequest request;
        request.kind = expected;
        if (expected == HartRequestKind::Connect) {
            // Unlike the values fetched with Required, a missing tag is no error and reads the
            // same as an empty one.
            request.tag = Attribute(element, L"@fdt:tag").value_or(L"");
            request.systemTag = Attribute(element, L"@fdt:systemTag").value_or(L"");
            // Looked up in the request's own namespace, so that a request without a namespace
            // finds its child too.
            XmlNode address = ChildElement(element, L"ShortAddress", element.namespaceURI());
            if (!address) throw FrameError("the ConnectRequest has no ShortAddress");
            request.shortAddress = Number(Required(address, L"@shortAddress", L"ShortAddress"), 255, "the short address");
            return request;
        }
        // Connect has returned by now; each other kind, Abort included, must name its connection.
        request.communicationReference = Required(element, L"@communicationReference", name);
        if (expected == HartRequestKind::DataExchange) {
            // The limit of 255 keeps the cast lossless: "300" is refused instead of wrapping to
            // 44.
            request.command = static_cast<std::uint8_t>(
                Number(Required(element, L"@commandNumber", name), 255, "the command number"));
            ReadData(element, request);
        }
        return request;
    } catch (const _com_error& e) {
        throw FrameError("the request cannot be read (" + PrintableText(e.Description().utf8()) + ")");
    }
}

std::wstring FindCommunicationReference(const std::wstring& document)
{
    try {
        XmlDocument parsed = XmlDocument::Create();
        // With validation off, a document that the schema refuses can still yield its reference.
        parsed.setValidateOnParse(false);
        if (!parsed.loadXML(_bstr_t(document))) return {};
        // Matches at any depth and whatever the element's namespace; the first match is used.
        XmlNode reference = parsed.selectSingleNode(L"//@communicationReference");
        return reference ? reference.text() : std::wstring();
    } catch (const _com_error&) {
        // A COM failure looks to the caller like a document without a reference.
        return {};
    }
}

const wchar_t* CommunicationErrorName(CommunicationErrorKind kind)
{
    // In the order of CommunicationErrorKind.
    static constexpr const wchar_t* kNames[] = {L"abort",   L"noConnection", L"invalidCommunicationReference",
                                                L"notSupportedFeature", L"busy", L"timeout", L"dtmSpecific",
                                                L"unknownError"};
    // Indexed unchecked, so the names must keep step with the enum.
    return kNames[static_cast<int>(kind)];
}

std::wstring ConnectResponseDocument(const std::wstring& reference, const std::wstring& tag, int shortAddress)
{
    XmlDocument document = AnswerDocument();
    XmlNode response = AddElement(document, document.documentElement(), L"ConnectResponse");
    // In the returned text, the prefix is bound by the xmlns:fdt declaration on the template's
    // root.
    response.setAttribute(L"fdt:tag", _variant_t(tag.c_str()));
    response.setAttribute(L"communicationReference", _variant_t(reference.c_str()));
    AddElement(document, response, L"ShortAddress").setAttribute(L"shortAddress", _variant_t(std::to_wstring(shortAddress).c_str()));
    return Text(document);
}

std::wstring DisconnectResponseDocument(const std::wstring& reference)
{
    XmlDocument document = AnswerDocument();
    AddElement(document, document.documentElement(), L"DisconnectResponse")
        .setAttribute(L"communicationReference", _variant_t(reference.c_str()));
    return Text(document);
}

std::wstring DataExchangeResponseDocument(const std::wstring& reference, const sim::Answer& answer)
{
    XmlDocument document = AnswerDocument();
    XmlNode response = AddElement(document, document.documentElement(), L"DataExchangeResponse");
    response.setAttribute(L"commandNumber", _variant_t(std::to_wstring(answer.command).c_str()));
    response.setAttribute(L"communicationReference", _variant_t(reference.c_str()));
    XmlNode status = AddElement(document, response, L"Status");
    status.setAttribute(L"deviceStatus", _variant_t(std::to_wstring(answer.deviceStatus).c_str()));
    // The same status value is written under one of two element names; the answer itself decides
    // which.
    AddElement(document, status, answer.IsCommunicationStatus() ? L"CommunicationStatus" : L"CommandResponse")
        .setAttribute(L"value", _variant_t(std::to_wstring(answer.status).c_str()));
    // Without data the element is left out, the same form that ReadData takes as no data. Bytes
    // 0x01 0xAB are written as "01AB".
    if (!answer.data.empty())
        AddElement(document, response, L"fdt:CommunicationData")
            .setAttribute(L"byteArray", _variant_t(ToHexText(answer.data).c_str()));
    return Text(document);
}

std::wstring CommunicationErrorDocument(CommunicationErrorKind kind, const std::wstring& tag,
                                        const std::wstring& descriptor)
{
    XmlDocument document = AnswerDocument();
    XmlNode error = AddElement(document, document.documentElement(), L"fdt:CommunicationError");
    error.setAttribute(L"communicationError", _variant_t(CommunicationErrorName(kind)));
    error.setAttribute(L"tag", _variant_t(tag.c_str()));
    // An empty descriptor is omitted, whereas the tag above is written even when empty.
    if (!descriptor.empty()) error.setAttribute(L"descriptor", _variant_t(descriptor.c_str()));
    return Text(document);
}

std::wstring ParentVersionDocument(int major, int minor, int release, int build)
{
    // Does not use AnswerDocument, because this document has a different default namespace.
    XmlDocument document = XmlDocument::Create();
    document.loadXML(_bstr_t(L"<?xml version=\"1.0\"?><FDT xmlns=\"x-schema:FDTConnectResponseSchema.xml\" "
                             L"xmlns:dtmInfo=\"x-schema:DTMInformationSchema.xml\"><ParentVersion>"
                             L"<dtmInfo:FDTVersion major=\"\" minor=\"\" release=\"\" build=\"\"/></ParentVersion></FDT>"));
    // The selection below needs the prefix declared here; the declaration inside the document does
    // not serve XPath.
    document.setProperty(L"SelectionNamespaces", _variant_t(L"xmlns:dtmInfo='x-schema:DTMInformationSchema.xml'"));
    XmlNode version = document.selectSingleNode(L"//dtmInfo:FDTVersion");
    // These four calls overwrite the empty attributes of the template.
    version.setAttribute(L"major", _variant_t(std::to_wstring(major).c_str()));
    version.setAttribute(L"minor", _variant_t(std::to_wstring(minor).c_str()));
    version.setAttribute(L"release", _variant_t(std::to_wstring(release).c_str()));
    version.setAttribute(L"build", _variant_t(std::to_wstring(build).c_str()));
    return Text(document);
}

std::wstring SupportedProtocolsDocument()
{
    // The busCategory value repeats kHartProtocolId from the header; the two have to stay equal.
    return L"<?xml version=\"1.0\"?>\r\n<FDT xmlns=\"x-schema:DTMProtocolsSchema.xml\" "
           L"xmlns:fdt=\"x-schema:FDTDataTypesSchema.xml\"><fdt:BusCategories><fdt:BusCategory "
           L"busCategory=\"036D1498-387B-11D4-86E1-00E0987270B9\" busCategoryName=\"HART\"/></fdt:BusCategories></FDT>\r\n";
}

}  // namespace frame
