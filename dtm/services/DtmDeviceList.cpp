/*
 * Loads a device-list text into a document and wraps its Device elements as devices. GetXML writes
 * out that same document, so SetXML has to succeed first.
 */
#include "dtm/services/DtmDeviceList.h"

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/ErrorCodes.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "platform/xml/XmlNodeList.h"

void CDtmDeviceList::SetXML(const _bstr_t& xml)
{
    // Emptied before loading, so a text that fails to load leaves an empty list and not the former
    // devices.
    Clear();
    CNamespaceManager namespaces;
    namespaces.AddNamespace(L"devList", L"x-schema:DTMDeviceListSchema.xml");
    m_document = GetXMLLoader()->LoadFromString(xml, true, &namespaces);
    // Device elements without a namespace and those of the device-list schema.
    const XmlNodeList devices =
        m_document.selectNodes(L"/FDT/DeviceList/Device|/devList:FDT/devList:DeviceList/devList:Device");
    for (const XmlNode& device : devices) AddDtmDevice(new CDtmDevice(device));
}

_bstr_t CDtmDeviceList::GetXML() const
{
    if (!m_document) throw CBaseException(CurrentLocation(), ErrorCode::ClassNotInitialized, L"");
    return m_document.xml().c_str();
}

void CDtmDeviceList::AddDtmDevice(CDtmDevice* device)
{
    if (!device) throw CBaseException(CurrentLocation(), ErrorCode::InvalidArgument, L"");
    // Only the vector grows; the document is not touched, so adding a device does not by itself
    // change GetXML's text.
    m_devices.emplace_back(device);
}

void CDtmDeviceList::Clear()
{
    m_devices.clear();
    m_document = nullptr;
}
