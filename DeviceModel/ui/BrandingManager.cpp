#include "DeviceModel/ui/BrandingManager.h"

#include <source_location>

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/environment/DirectoryHelper.h"
#include "dtm/runtime/text/StringUtilities.h"
#include "dtm/xml/DocumentErrors.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "dtm/xml/XMLUtilities.h"
#include "platform/xml/XmlNodeList.h"

namespace {

constexpr wchar_t kDeviceTypes[] = L"/DTMBrandingData/SupportedDeviceTypes/DeviceType[@name='";
constexpr wchar_t kInformationNamespace[] = L"x-schema:DTMInformationSchema.xml";

// Runs the body of an operation; what it throws is logged at level 1 with the operation's
// location and goes no further, so the operation answers what the body had built.
template <class Body>
void Guard(const wchar_t* operation, Body&& body, std::source_location where = std::source_location::current())
{
    try {
        body();
    } catch (...) {
        LogCaughtException(LOG_LEVEL_ERROR, _bstr_t(), operation, where);
    }
}

}  // namespace

bool CBrandingManager::Initialize(const _bstr_t& path)
{
    Guard(L"CBrandingManager::Initialize", [&] {
        XmlDocument loaded =
            GetXMLLoader()->LoadFromFile(CDirectoryHelper::GetAbsolutePath(path), false, GetNullNamespaceManager());
        if (loaded && loaded.selectSingleNode(L"/DTMBrandingData")) m_document = loaded;
    });
    return IsInitialized();
}

_bstr_t CBrandingManager::DeviceTypeQuery(const _bstr_t& deviceTypeName, const wchar_t* child)
{
    // The name goes into the query as it is: a name the file cannot hold finds nothing.
    return _bstr_t(kDeviceTypes) + deviceTypeName + L"']/" + child;
}

_bstr_t CBrandingManager::GetPath(const wchar_t* operation, const _bstr_t& query)
{
    _bstr_t path;
    if (!IsInitialized()) return path;
    Guard(operation, [&] {
        path = CDirectoryHelper::GetAbsolutePath(CXMLUtilities::GetAttributeValue(m_document, query, L"path", true));
    });
    return path;
}

_bstr_t CBrandingManager::GetCompanyHomePageURL()
{
    _bstr_t url;
    if (!IsInitialized()) return url;
    Guard(L"CBrandingManager::GetCompanyHomePageURL", [&] {
        url = CXMLUtilities::GetAttributeValue(m_document, L"/DTMBrandingData/CompanyLogo", L"homePage", false);
    });
    return url;
}

_bstr_t CBrandingManager::GetCompanyLogoPath()
{
    return GetPath(L"CBrandingManager::GetCompanyLogoPath", L"/DTMBrandingData/CompanyLogo");
}

_bstr_t CBrandingManager::GetAboutFilePath()
{
    return GetPath(L"CBrandingManager::GetAboutFilePath", L"/DTMBrandingData/AboutFile");
}

_bstr_t CBrandingManager::GetDeviceIconPath(const _bstr_t& deviceTypeName)
{
    return GetPath(L"CBrandingManager::GetDeviceIconPath", DeviceTypeQuery(deviceTypeName, L"DeviceIcon"));
}

_bstr_t CBrandingManager::GetDevicePicturePath(const _bstr_t& deviceTypeName)
{
    return GetPath(L"CBrandingManager::GetDevicePicturePath", DeviceTypeQuery(deviceTypeName, L"DevicePicture"));
}

_bstr_t CBrandingManager::GetLargeDevicePicturePath(const _bstr_t& deviceTypeName)
{
    const _bstr_t& name = deviceTypeName.length() ? deviceTypeName : m_deviceTypeName;
    const _bstr_t query = name.length() ? DeviceTypeQuery(name, L"LargeDevicePicture") : _bstr_t(L"//LargeDevicePicture");
    return GetPath(L"CBrandingManager::GetLargeDevicePicturePath", query);
}

XmlNode CBrandingManager::GetDeviceIdentInformation(const _bstr_t& deviceTypeName, const _bstr_t& protocolId)
{
    XmlNode identification;
    if (!IsInitialized()) return identification;
    Guard(L"CBrandingManager::GetDeviceIdentInformation", [&] {
        XmlNodeList entries = m_document.selectNodes(DeviceTypeQuery(deviceTypeName, L"DTMDeviceIdentInfoXML"));
        for (XmlNode entry = entries.nextNode(); entry; entry = entries.nextNode()) {
            XmlNode protocol = entry.selectSingleNode(L"./@protocolId");
            if (!protocol) continue;
            if (!CStringUtilities::Compare(_bstr_t(protocol.text().c_str()), protocolId, true)) continue;
            identification = entry.selectSingleNode(L"./FDT");
            return;
        }
    });
    return identification;
}

XmlNode CBrandingManager::GetDTMInformation()
{
    XmlNode information;
    if (!IsInitialized()) return information;
    Guard(L"CBrandingManager::GetDTMInformation", [&] {
        information = m_document.selectSingleNode(L"/DTMBrandingData/DTMInformationXML/FDT").cloneNode(true);
        XmlNode deviceTypes = information.selectSingleNode(L"./DtmInfo/DtmDeviceTypes");
        if (!deviceTypes) {
            XmlNode dtmInfo = information.selectSingleNode(L"./DtmInfo");
            deviceTypes = m_document.createNode(NODE_ELEMENT, L"DtmDeviceTypes", kInformationNamespace);
            dtmInfo.appendChild(deviceTypes);
        }
        XmlNodeList supported = m_document.selectNodes(L"//SupportedDeviceTypes/DeviceType");
        for (XmlNode deviceType = supported.nextNode(); deviceType; deviceType = supported.nextNode())
            deviceTypes.appendChild(
                deviceType.selectSingleNode(L"./DeviceTypeInfoXML/fdt:DtmDeviceType").cloneNode(true));
    });
    return information;
}
