/*
 * Keeps one bus-information record as four strings and converts it between XML and fields. Parse
 * fills the fields, CreateXML writes them back, and GetClonedNode goes through CreateXML to hand
 * out a node. The address stays text and becomes a byte only in GetBusAddress, which IsEqual
 * relies on.
 */
#include "dtm/services/Profibus/MasterSlaveBusInfo.h"

#include <memory>

#include "dtm/runtime/text/Conversions.h"
#include "dtm/services/ServiceHandlers.h"
#include "dtm/xml/DocumentErrors.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "dtm/xml/XMLUtilities.h"
#include "dtm/xml/XmlBuilder.h"

namespace {

constexpr wchar_t kParameterNamespace[] = L"x-schema:DTMParameterSchema.xml";
constexpr wchar_t kDataTypesNamespace[] = L"x-schema:FDTDataTypesSchema.xml";
constexpr wchar_t kBusInformation[] = L"//BusInformation";

_bstr_t ReadValue(const XmlDocument& document, const wchar_t* attribute, bool required)
{
    return CXMLUtilities::GetNodeValue(document, _bstr_t(L"//BusInformation/MasterSlaveBus/@") + attribute, required);
}

}  // namespace

void CMasterSlaveBusInfo::Parse(const _bstr_t& xml)
{
    RunWithLocation([&] {
        // Cleared first, so a failed parse or a document without BusInformation leaves nothing of
        // the previous record.
        m_busAddress = m_busMasterConfigurationPart = m_readAccess = m_writeAccess = L"";
        const XmlDocument document = GetXMLLoader()->LoadFromString(xml, false, GetNullNamespaceManager());
        if (document.selectSingleNode(kBusInformation)) {
            // The round trip through a number drops leading zeros but sets no byte limit: 300 is
            // accepted here and refused later by GetBusAddress.
            m_busAddress = CConversions::to_string(CConversions::to_unsigned_long(ReadValue(document, L"busAddress", true)));
            m_busMasterConfigurationPart = ReadValue(document, L"busMasterConfigurationPart", true);
            m_readAccess = ReadValue(document, L"fdt:readAccess", false);
            m_writeAccess = ReadValue(document, L"fdt:writeAccess", false);
        }
        SetModified();
    });
}

_bstr_t CMasterSlaveBusInfo::CreateXML()
{
    const bool withAccess = m_readAccess.length() || m_writeAccess.length();
    CXmlBuilder builder;
    builder.AddElementNS(L"BusInformation", kParameterNamespace);
    // The fdt prefix has to be declared before an fdt:readAccess or fdt:writeAccess attribute uses
    // it; without access values it is left out.
    if (withAccess) builder.AddAttribute(L"xmlns:fdt", kDataTypesNamespace);
    builder.AddElementNS(L"MasterSlaveBus", kParameterNamespace);
    builder.AddAttribute(L"busAddress", m_busAddress);
    builder.AddAttribute(L"busMasterConfigurationPart", m_busMasterConfigurationPart);
    if (m_readAccess.length()) builder.AddAttribute(L"fdt:readAccess", m_readAccess);
    if (m_writeAccess.length()) builder.AddAttribute(L"fdt:writeAccess", m_writeAccess);
    builder.EndElement();
    builder.EndElement();
    return builder.GetDocument().documentElement().xml().c_str();
}

bool CMasterSlaveBusInfo::IsEqual(CBusInformation& other)
{
    bool equal = false;
    RunLogged(
        nullptr,
        [&] {
            // Another record type makes the reference cast throw std::bad_cast, which RunLogged
            // logs, leaving equal false. An address that does not fit a byte ends the same way.
            const auto& masterSlave = dynamic_cast<const CMasterSlaveBusInfo&>(other);
            equal = GetBusAddress() == masterSlave.GetBusAddress() &&
                    m_busMasterConfigurationPart == masterSlave.m_busMasterConfigurationPart;
        },
        LocationLine());
    return equal;
}

CBusInformation* CMasterSlaveBusInfo::Clone()
{
    auto copy = std::make_unique<CMasterSlaveBusInfo>();
    // Just the own fields are carried over; base class state stays as constructed.
    copy->m_busAddress = m_busAddress;
    copy->m_busMasterConfigurationPart = m_busMasterConfigurationPart;
    copy->m_readAccess = m_readAccess;
    copy->m_writeAccess = m_writeAccess;
    return copy.release();  // the interface hands a raw pointer; the caller owns it
}

XmlNode CMasterSlaveBusInfo::GetClonedNode()
{
    return RunWithLocation([&] {
        const XmlDocument document = GetXMLLoader()->LoadFromString(CreateXML(), false, GetNullNamespaceManager());
        const XmlNode element = document.selectSingleNode(kBusInformation);
        if (!element) throw _com_error(E_POINTER);
        // A deep clone, so the node brings its MasterSlaveBus child along.
        return element.cloneNode(true);
    });
}

BYTE CMasterSlaveBusInfo::GetBusAddress() const
{
    return RunWithLocation([&] { return CConversions::to_byte(m_busAddress); });
}
