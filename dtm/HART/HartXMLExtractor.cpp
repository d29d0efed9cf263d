/*
 * Answers questions about a HART answer by running XPath queries on a loaded document. LoadXML or
 * SetDocument has to come first; after that the getters may be called in any order, since each one
 * queries the document afresh through GetNode. Missing mandatory parts and a missing document are
 * both raised there.
 */
#include "dtm/HART/HartXMLExtractor.h"

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/ErrorCodes.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "dtm/xml/DocumentErrors.h"
#include "dtm/xml/XMLLoader.h"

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

void CHartXMLExtractor::LoadXML(const _bstr_t& answer)
{
    // The member is assigned only once the load has succeeded. When the load throws, the
    // previously loaded document stays in place and the getters would still read from it.
    RunWithLocation(FixedLocation(L"CHartXMLExtractor::LoadXML"),
                    [&] { m_document = GetXMLLoader()->LoadFromString(answer, false, &m_namespaces); });
}

XmlNode CHartXMLExtractor::GetNode(const _bstr_t& xpath, bool mandatory)
{
    if (!m_document)
        throw CBaseException(FixedLocation(L"CHartXMLExtractor::GetNode"), ErrorCode::ClassNotInitialized, L"");
    XmlNode node = m_document.selectSingleNode(xpath);
    if (!node && mandatory)
        throw CBaseException(FixedLocation(L"CHartXMLExtractor::GetNode"), ErrorCode::MissingAttribute, xpath);
    return node;
}

BYTE CHartXMLExtractor::ByteOf(const _bstr_t& xpath)
{
    // The mandatory lookup throws when the node is missing, so typedValue is called on an existing
    // node. Asking for VT_UI1 is what makes bVal the valid member of the variant.
    const _variant_t value = GetNode(xpath, true).typedValue(VT_UI1);
    return value.bVal;
}

BYTE CHartXMLExtractor::GetCommandNumber() { return ByteOf(L"//@commandNumber"); }

_bstr_t CHartXMLExtractor::GetByteArray()
{
    XmlNode node = GetNode(L"//@byteArray", false);
    return node ? _bstr_t(node.text().c_str()) : _bstr_t(L"");
}

void CHartXMLExtractor::GetStatus(BYTE& deviceStatus, LONG& kind, BYTE& code)
{
    deviceStatus = ByteOf(L"//Status/@deviceStatus");
    // CommunicationStatus is tried first as optional; only when it is absent must CommandResponse
    // exist, so a Status with neither child raises the missing-part error.
    if (GetNode(L"//Status/CommunicationStatus", false)) {
        kind = CDataExchangeStatus::CommunicationStatus;
    } else {
        GetNode(L"//Status/CommandResponse", true);
        kind = CDataExchangeStatus::CommandResponse;
    }
    // The wildcard reads the value from whichever of the two children is present.
    code = ByteOf(L"//Status/*/@value");
}

void CHartXMLExtractor::GetDataExchangeStatus(CDataExchangeStatus& status)
{
    // Collected in locals first, so an exception from GetStatus leaves the caller's status
    // unchanged rather than half filled.
    BYTE deviceStatus = 0;
    LONG kind = CDataExchangeStatus::CommandResponse;
    BYTE code = 0;
    GetStatus(deviceStatus, kind, code);
    status.deviceStatus = deviceStatus;
    status.kind = kind;
    status.code = code;
}
