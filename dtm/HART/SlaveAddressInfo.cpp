/*
 * Reads, writes, compares and copies a bus-address record whose three texts stay exactly as they
 * were read. Parse fills the texts from XML and CreateXML writes them back; GetClonedNode goes
 * through CreateXML, and the numeric getter converts the stored text on demand. The lock guards
 * the three texts, and Parse and SetSlaveAddress end by marking the record modified.
 */
#include "dtm/HART/SlaveAddressInfo.h"

#include <memory>

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "dtm/runtime/text/Conversions.h"
#include "dtm/runtime/text/StringUtilities.h"
#include "dtm/xml/DocumentErrors.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLUtilities.h"
#include "dtm/xml/XmlBuilder.h"

namespace {

constexpr wchar_t kParameterNamespace[] = L"x-schema:DTMParameterSchema.xml";
constexpr wchar_t kDataTypesNamespace[] = L"x-schema:FDTDataTypesSchema.xml";

XmlDocument Load(const _bstr_t& xml) { return LoadDocument(xml, false, false, GetNullNamespaceManager()); }

}  // namespace

void CSlaveAddressInfo::Parse(const _bstr_t& xml)
{
    CAutoLock lock(m_lock);
    try {
        // Cleared before loading, so nothing of the previous record outlives a new text. A
        // document without a SlaveAddress element is no error: all three texts stay empty.
        m_slaveAddress = m_readAccess = m_writeAccess = L"";
        XmlDocument document = Load(xml);
        if (document.selectSingleNode(L"//BusInformation/SlaveAddress")) {
            m_slaveAddress = CXMLUtilities::GetNodeValue(document, L"//BusInformation/SlaveAddress/@slaveAddress", true);
            CConversions::to_unsigned_long(m_slaveAddress);  // only checked: the text is kept as it was read
            m_readAccess = CXMLUtilities::GetNodeValue(document, L"//BusInformation/SlaveAddress/@fdt:readAccess", false);
            m_writeAccess =
                CXMLUtilities::GetNodeValue(document, L"//BusInformation/SlaveAddress/@fdt:writeAccess", false);
        }
    } catch (...) {
        m_readAccess = m_writeAccess = L"";
        throw ConvertCurrentException(FixedLocation(L"CSlaveAddressInfo::Parse"));
    }
    SetModified();
}

_bstr_t CSlaveAddressInfo::CreateXML()
{
    CAutoLock lock(m_lock);
    CXmlBuilder builder;
    builder.AddElementNS(L"BusInformation", kParameterNamespace);
    const bool withAccess = m_readAccess.length() || m_writeAccess.length();
    // The fdt prefix is declared only when an access attribute below will use it.
    if (withAccess) builder.AddAttribute(L"xmlns:fdt", kDataTypesNamespace);
    builder.AddElementNS(L"SlaveAddress", kParameterNamespace);
    builder.AddAttribute(L"slaveAddress", m_slaveAddress);
    if (m_readAccess.length()) builder.AddAttribute(L"fdt:readAccess", m_readAccess);
    if (m_writeAccess.length()) builder.AddAttribute(L"fdt:writeAccess", m_writeAccess);
    return _bstr_t(builder.GetDocument().documentElement().xml().c_str());
}

bool CSlaveAddressInfo::IsEqual(CBusInformation& other)
{
    // A record of another type makes the reference cast throw; that is logged and counts as
    // unequal.
    try {
        // The other record's text is taken first: one record's lock at a time.
        const _bstr_t address = dynamic_cast<const CSlaveAddressInfo&>(other).GetSlaveAddressText();
        return CStringUtilities::Compare(GetSlaveAddressText(), address, false);
    } catch (...) {
        LogCaughtException(LOG_LEVEL_ERROR);
        return false;
    }
}

CBusInformation* CSlaveAddressInfo::Clone()
{
    auto copy = std::make_unique<CSlaveAddressInfo>();
    CAutoLock lock(m_lock);
    copy->m_slaveAddress = m_slaveAddress;
    copy->m_readAccess = m_readAccess;
    copy->m_writeAccess = m_writeAccess;
    return copy.release();
}

XmlNode CSlaveAddressInfo::GetClonedNode()
{
    return RunWithLocation(FixedLocation(L"CSlaveAddressInfo::GetClonedNode"), [this] {
        // CreateXML takes the lock itself, so the node is built from one consistent state of the
        // three texts.
        XmlNode element = Load(CreateXML()).selectSingleNode(L"//BusInformation");
        if (!element) throw _com_error(E_POINTER);
        return element.cloneNode(true);
    });
}

BYTE CSlaveAddressInfo::GetSlaveAddress()
{
    // The lock covers only the copying of the text; the conversion and its possible exception come
    // after it.
    return RunWithLocation(FixedLocation(L"CSlaveAddressInfo::GetSlaveAddress"),
                           [this] { return CConversions::to_byte(GetSlaveAddressText()); });
}

void CSlaveAddressInfo::SetSlaveAddress(int address)
{
    const _bstr_t text = CConversions::to_string(address);
    CAutoLock lock(m_lock);
    // Texts are compared, not numbers: with "05" stored, setting 5 gives "5", which differs, so
    // the record is rewritten and marked modified.
    if (CStringUtilities::Compare(text, m_slaveAddress, false)) return;
    m_slaveAddress = text;
    SetModified();
}

_bstr_t CSlaveAddressInfo::GetSlaveAddressText() const
{
    CAutoLock lock(m_lock);
    return m_slaveAddress;
}

_bstr_t CSlaveAddressInfo::GetReadAccess() const
{
    CAutoLock lock(m_lock);
    return m_readAccess;
}

_bstr_t CSlaveAddressInfo::GetWriteAccess() const
{
    CAutoLock lock(m_lock);
    return m_writeAccess;
}
