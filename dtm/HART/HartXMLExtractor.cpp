#include "dtm/HART/HartXMLExtractor.h"

#include <string>

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/ErrorCodes.h"
#include "dtm/xml/DocumentErrors.h"
#include "dtm/xml/XMLLoader.h"
#include "platform/xml/XmlNodeList.h"

CHartXMLExtractor::CHartXMLExtractor()
{
    // The same declarations for every DTM of the process: put together once, copied per extractor.
    static const CNamespaceManager declared = [] {
        static constexpr std::pair<const wchar_t*, const wchar_t*> kPrefixes[] = {
            {L"fdt", L"x-schema:FDTDataTypesSchema.xml"},
            {L"fdthart", L"x-schema:FDTHARTCommunicationSchema.xml"},
            {L"dtmInfo", L"x-schema:DTMInformationSchema.xml"},
            {L"dt", L"urn:schemas-microsoft-com:datatypes"},
            {L"hartident", L"x-schema:FDTHARTIdentSchema.xml"},
            {L"ident", L"x-schema:DTMIdentSchema.xml"},
            {L"appId", L"x-schema:FDTApplicationIdSchema.xml"},
        };
        CNamespaceManager namespaces;
        for (const auto& [prefix, uri] : kPrefixes) namespaces.AddNamespace(prefix, uri);
        return namespaces;
    }();
    m_namespaces = declared;
}

namespace {

constexpr wchar_t kCommandNumber[] = L"//@commandNumber";
constexpr wchar_t kByteArray[] = L"//@byteArray";
constexpr wchar_t kDeviceStatus[] = L"//Status/@deviceStatus";
constexpr wchar_t kCommunicationStatus[] = L"//Status/CommunicationStatus";
constexpr wchar_t kCommandResponse[] = L"//Status/CommandResponse";
constexpr wchar_t kValue[] = L"//Status/*/@value";

}  // namespace

void CHartXMLExtractor::LoadXML(const _bstr_t& answer)
{
    RunWithLocation(L"CHartXMLExtractor::LoadXML",
                    [&] { SetDocument(GetXMLLoader()->LoadFromString(answer, false, &m_namespaces)); });
}

void CHartXMLExtractor::SetDocument(XmlDocument document)
{
    m_document = std::move(document);
    m_parts.reset();
}

const CHartXMLExtractor::Parts& CHartXMLExtractor::GetParts()
{
    if (m_parts) return *m_parts;
    // The union holds the nodes of every part's selection in document order, and each
    // selection finds only nodes of its own kind and local name: the first node of a kind and
    // name is the first node that part's selection finds.
    const XmlNodeList nodes =
        m_document.selectNodes(_bstr_t(kCommandNumber) + L"|" + kByteArray + L"|" + kDeviceStatus + L"|" +
                               kCommunicationStatus + L"|" + kCommandResponse + L"|" + kValue);
    Parts parts;
    const auto take = [](XmlNode& part, const XmlNode& node) {
        if (!part) part = node;
    };
    for (long i = 0; i < nodes.length(); ++i) {
        const XmlNode node = nodes.item(i);
        const std::wstring name = node.baseName();
        if (node.nodeType() == NODE_ATTRIBUTE) {
            if (name == L"commandNumber")
                take(parts.commandNumber, node);
            else if (name == L"byteArray")
                take(parts.byteArray, node);
            else if (name == L"deviceStatus")
                take(parts.deviceStatus, node);
            else if (name == L"value")
                take(parts.value, node);
        } else if (name == L"CommunicationStatus") {
            take(parts.communicationStatus, node);
        } else if (name == L"CommandResponse") {
            take(parts.commandResponse, node);
        }
    }
    m_parts = std::move(parts);
    return *m_parts;
}

XmlNode CHartXMLExtractor::Part(XmlNode Parts::*part, const wchar_t* xpath, bool mandatory)
{
    if (!m_document)
        throw CBaseException(FormatLocation(L"CHartXMLExtractor::GetNode"), ErrorCode::ClassNotInitialized, L"");
    XmlNode node = GetParts().*part;
    if (!node && mandatory)
        throw CBaseException(FormatLocation(L"CHartXMLExtractor::GetNode"), ErrorCode::MissingAttribute, xpath);
    return node;
}

XmlNode CHartXMLExtractor::GetNode(const _bstr_t& xpath, bool mandatory)
{
    if (!m_document)
        throw CBaseException(FormatLocation(L"CHartXMLExtractor::GetNode"), ErrorCode::ClassNotInitialized, L"");
    XmlNode node = m_document.selectSingleNode(xpath);
    if (!node && mandatory)
        throw CBaseException(FormatLocation(L"CHartXMLExtractor::GetNode"), ErrorCode::MissingAttribute, xpath);
    return node;
}

BYTE CHartXMLExtractor::ByteOf(XmlNode Parts::*part, const wchar_t* xpath)
{
    const _variant_t value = Part(part, xpath, true).typedValue(VT_UI1);
    return value.bVal;
}

BYTE CHartXMLExtractor::GetCommandNumber() { return ByteOf(&Parts::commandNumber, kCommandNumber); }

_bstr_t CHartXMLExtractor::GetByteArray()
{
    XmlNode node = Part(&Parts::byteArray, kByteArray, false);
    return node ? _bstr_t(node.text().c_str()) : _bstr_t(L"");
}

void CHartXMLExtractor::GetStatus(BYTE& deviceStatus, LONG& kind, BYTE& code)
{
    deviceStatus = ByteOf(&Parts::deviceStatus, kDeviceStatus);
    if (Part(&Parts::communicationStatus, kCommunicationStatus, false)) {
        kind = CDataExchangeStatus::CommunicationStatus;
    } else {
        Part(&Parts::commandResponse, kCommandResponse, true);
        kind = CDataExchangeStatus::CommandResponse;
    }
    code = ByteOf(&Parts::value, kValue);
}

void CHartXMLExtractor::GetDataExchangeStatus(CDataExchangeStatus& status)
{
    BYTE deviceStatus = 0;
    LONG kind = CDataExchangeStatus::CommandResponse;
    BYTE code = 0;
    GetStatus(deviceStatus, kind, code);
    status.deviceStatus = deviceStatus;
    status.kind = kind;
    status.code = code;
}
