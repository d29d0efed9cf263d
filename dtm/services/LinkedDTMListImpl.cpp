/*
 * Builds the list of linked DTMs from the system tags that the container services report, and
 * reads each entry from its child through a short-lived CDTMProxy. Refresh creates the entries,
 * Init fills them, and SetBusInformation writes to the child and then reads again.
 * SetContainerServices has to come before Refresh.
 */
#include "dtm/services/LinkedDTMListImpl.h"

#include <list>
#include <stdexcept>

#include "dtm/interfaces/IContainerServices.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/ErrorCodes.h"
#include "dtm/services/UserDefinedBusInfos.h"
#include "dtm/services/DTMProxy.h"
#include "dtm/services/ServiceHandlers.h"
#include "dtm/xml/DTMParameterDocumentImpl.h"
#include "dtm/xml/XMLUtilities.h"

// ---- The list -----------------------------------------------------------------------------------

CLinkedDTM* CLinkedDTMListImpl::GetAt(LONG index) const
{
    if (index < 0) throw std::out_of_range("Invalid index");
    // With three entries, 2 is the last valid index; 3 raises here, while -1 was already refused
    // above.
    if (index >= GetCount()) throw CBaseException(CurrentLocation(), ErrorCode::InvalidIndex, L"");
    return m_entries[static_cast<size_t>(index)].get();
}

void CLinkedDTMListImpl::Refresh(const _bstr_t& parentSystemTag, const _bstr_t& channelPath,
                                 const _bstr_t& protocolId)
{
    if (!m_containerServices) throw CBaseException(CurrentLocation(), ErrorCode::ClassNotInitialized, L"");
    // The old entries go first, so pointers from GetAt are invalid from here on, even if the
    // rebuilding then raises.
    Clear();
    std::list<_bstr_t> systemTags;
    m_containerServices->GetLinkedDTMs(parentSystemTag, channelPath, systemTags);
    for (const _bstr_t& systemTag : systemTags) {
        auto entry = std::make_unique<CLinkedDTMImpl>();
        std::unique_ptr<CBusInformation> busInformation = CreateBusInformation(protocolId);
        if (!busInformation) throw CBaseException(CurrentLocation(), ErrorCode::ProtocolNotSupported, protocolId);
        // Init owns the released object whatever it returns; an entry that could not be read is
        // destroyed together with it.
        if (entry->Init(systemTag, busInformation.release(), m_containerServices)) m_entries.push_back(std::move(entry));
    }
}

// ---- One entry ----------------------------------------------------------------------------------

CLinkedDTMImpl::~CLinkedDTMImpl() = default;

bool CLinkedDTMImpl::Init(_bstr_t systemTag, CBusInformation* busInformation, IContainerServices* containerServices)
{
    m_systemTag = std::move(systemTag);
    m_busInformation.reset(busInformation);
    m_containerServices = containerServices;
    // The proxy gives the child back however the reading ends.
    CDTMProxy child(m_containerServices, m_systemTag);
    return RunLogged(
        nullptr, [&] { Read(child); }, LocationLine());
}

void CLinkedDTMImpl::Read(CDTMProxy& child)
{
    CDTMParameterDocumentImpl document;
    child.GetBusInformation(document);
    const XmlDocument dom = document.GetDOMDocument();
    _bstr_t tag = CXMLUtilities::GetNodeValue(dom, L"//DtmDevice/@fdt:tag", false);
    _bstr_t deviceTypeName =
        CXMLUtilities::GetNodeValue(dom, L"//fdt:DtmDeviceType/fdt:VersionInformation/@name", false);
    if (m_busInformation) document.ApplyTo(*m_busInformation);
    // Stored after the last step that can raise, so a failed reading keeps the former tag and
    // device-type name.
    m_tag = tag;
    m_deviceTypeName = deviceTypeName;
}

void CLinkedDTMImpl::SetBusInformation(const _bstr_t& xml)
{
    if (!m_busInformation) throw CBaseException(CurrentLocation(), ErrorCode::ClassNotInitialized, L"");
    // One proxy serves the writing and the reading after it, so the child is borrowed once and
    // returned at the end of the method.
    CDTMProxy child(m_containerServices, m_systemTag);
    // The text is parsed into a clone, so a bad text or a refusing child leaves the entry's own
    // bus information unchanged.
    const std::unique_ptr<CBusInformation> wanted(m_busInformation->Clone());
    wanted->Parse(xml);
    child.SetBusInformation(*wanted);
    // What the child holds now; the answer of the reading is not needed.
    RunLogged(
        nullptr, [&] { Read(child); }, LocationLine());
}

_bstr_t CLinkedDTMImpl::GetBusInformation() { return m_busInformation ? m_busInformation->CreateXML() : _bstr_t(L""); }
