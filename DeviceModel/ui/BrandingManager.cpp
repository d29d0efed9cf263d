#include "DeviceModel/ui/BrandingManager.h"

#include "dtm/runtime/environment/DirectoryHelper.h"
#include "dtm/runtime/environment/FileCache.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/ErrorCodes.h"
#include "dtm/runtime/text/StringUtilities.h"
#include "dtm/xml/DocumentErrors.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "dtm/xml/XMLUtilities.h"
#include "platform/base/ProcessLifetime.h"
#include "platform/xml/XmlNodeList.h"

namespace {

constexpr wchar_t kDeviceTypes[] = L"/DTMBrandingData/SupportedDeviceTypes/DeviceType";
constexpr wchar_t kInformationNamespace[] = L"x-schema:DTMInformationSchema.xml";

// Runs the body of an operation; what it throws is logged at level 1 with the operation's
// location and goes no further, so the operation answers what the body had built.
template <class Body>
void Guard(Body&& body, LocationLine where = {})
{
    try {
        body();
    } catch (...) {
        LogCaughtException(LOG_LEVEL_ERROR, _bstr_t(), where);
    }
}

// The DTM information template of a branding document: a detached copy of its FDT element
// whose DtmDeviceTypes lists, after what the template holds, each supported device type. An
// error leaves in information what was built up to it.
void BuildDTMInformation(const XmlDocument& document, XmlNode& information)
{
    information = document.selectSingleNode(L"/DTMBrandingData/DTMInformationXML/FDT").cloneNode(true);
    XmlNode deviceTypes = information.selectSingleNode(L"./DtmInfo/DtmDeviceTypes");
    if (!deviceTypes) {
        XmlNode dtmInfo = information.selectSingleNode(L"./DtmInfo");
        deviceTypes = XmlDocument(document).createNode(NODE_ELEMENT, L"DtmDeviceTypes", kInformationNamespace);
        dtmInfo.appendChild(deviceTypes);
    }
    XmlNodeList supported = document.selectNodes(L"//SupportedDeviceTypes/DeviceType");
    for (XmlNode deviceType = supported.nextNode(); deviceType; deviceType = supported.nextNode())
        deviceTypes.appendChild(deviceType.selectSingleNode(L"./DeviceTypeInfoXML/fdt:DtmDeviceType").cloneNode(true));
}

// A branding file as read, with the text of its information template when that could be made
// whole (empty otherwise).
struct BrandingFile {
    XmlDocument document;
    _bstr_t information{L""};
    bool isBranding = false;  // its root is DTMBrandingData
};

// Held while a DTM copies the parsed document shared by all, which no thread changes.
Threading::CCriticalSection& CopyingLock()
{
    static auto& lock =
        quillon::ProcessLifetime<Threading::CCriticalSection>("a DTM's thread may still copy the document at exit");
    return lock;
}

// The branding file parsed once per process (and again when it changes); each DTM copies it
// when it first reads more than the information template. The kept documents are never
// destroyed: they must not outlive the XML layer when the process ends.
BrandingFile LoadBrandingFile(const _bstr_t& path)
{
    static auto& files =
        quillon::ProcessLifetime<CFileCache<BrandingFile>>("the kept documents must not outlive the XML layer");
    const auto parsed = files.Get(path.str(), [](const std::wstring& name) {
        BrandingFile file;
        file.document = GetXMLLoader()->LoadFromFile(name.c_str(), false, GetNullNamespaceManager());
        file.isBranding = file.document && file.document.selectSingleNode(L"/DTMBrandingData");
        try {
            XmlNode information;
            BuildDTMInformation(file.document, information);
            file.information = information.xml().c_str();
        } catch (...) {
            // No whole template: each DTM finds out (and logs why) for itself.
        }
        return file;
    });
    return *parsed;
}

}  // namespace

bool CBrandingManager::Initialize(const _bstr_t& path)
{
    Guard([&] {
        BrandingFile loaded = LoadBrandingFile(CDirectoryHelper::GetAbsolutePath(path));
        if (loaded.isBranding) {
            CAutoLock lock(CopyingLock());
            m_source = loaded.document;
            m_document = XmlDocument();
            m_informationXML = loaded.information;
        }
    });
    // Made once, so that every DTM information document and device-type check reads it.
    if (!m_informationXML.length()) {
        const XmlNode information = GetDTMInformation();
        m_informationXML = information ? _bstr_t(information.xml().c_str()) : _bstr_t(L"");
    }
    return IsInitialized();
}

const XmlDocument& CBrandingManager::Document() const
{
    CAutoLock lock(CopyingLock());
    if (!m_document && m_source) m_document = XmlDocument(m_source.cloneNode(true));
    return m_document;
}

// The name comes from the frame: it is compared here, never put into a query, so no name can
// change what the query selects.
XmlNode CBrandingManager::FindDeviceType(const _bstr_t& deviceTypeName) const
{
    const std::wstring wanted = deviceTypeName.str();
    XmlNodeList types = Document().selectNodes(kDeviceTypes);
    for (XmlNode type = types.nextNode(); type; type = types.nextNode()) {
        XmlNode name = type.getAttributeNode(L"name");
        if (name && name.text() == wanted) return type;
    }
    return XmlNode();
}

_bstr_t CBrandingManager::GetDeviceTypePath(const _bstr_t& deviceTypeName, const wchar_t* child, LocationLine where)
{
    _bstr_t path;
    if (!IsInitialized()) return path;
    Guard(
        [&] {
            // An unknown device type is logged as a missing entry is.
            const XmlNode deviceType = FindDeviceType(deviceTypeName);
            if (!deviceType) throw CBaseException(where, ErrorCode::InvalidXPath, child);
            path =
                CDirectoryHelper::GetAbsolutePath(CXMLUtilities::GetAttributeValue(deviceType, child, L"path", true));
        },
        where);
    return path;
}

_bstr_t CBrandingManager::GetPath(const _bstr_t& query, LocationLine where)
{
    _bstr_t path;
    if (!IsInitialized()) return path;
    Guard(
        [&] {
            path =
                CDirectoryHelper::GetAbsolutePath(CXMLUtilities::GetAttributeValue(Document(), query, L"path", true));
        },
        where);
    return path;
}

_bstr_t CBrandingManager::GetCompanyHomePageURL()
{
    _bstr_t url;
    if (!IsInitialized()) return url;
    Guard([&] {
        url = CXMLUtilities::GetAttributeValue(Document(), L"/DTMBrandingData/CompanyLogo", L"homePage", false);
    });
    return url;
}

_bstr_t CBrandingManager::GetCompanyLogoPath() { return GetPath(L"/DTMBrandingData/CompanyLogo"); }

_bstr_t CBrandingManager::GetAboutFilePath() { return GetPath(L"/DTMBrandingData/AboutFile"); }

_bstr_t CBrandingManager::GetDeviceIconPath(const _bstr_t& deviceTypeName)
{
    return GetDeviceTypePath(deviceTypeName, L"DeviceIcon");
}

_bstr_t CBrandingManager::GetDevicePicturePath(const _bstr_t& deviceTypeName)
{
    return GetDeviceTypePath(deviceTypeName, L"DevicePicture");
}

_bstr_t CBrandingManager::GetLargeDevicePicturePath(const _bstr_t& deviceTypeName)
{
    const _bstr_t& name = deviceTypeName.length() ? deviceTypeName : m_deviceTypeName;
    if (!name.length()) return GetPath(L"//LargeDevicePicture");
    return GetDeviceTypePath(name, L"LargeDevicePicture");
}

XmlNode CBrandingManager::GetDeviceIdentInformation(const _bstr_t& deviceTypeName, const _bstr_t& protocolId)
{
    XmlNode identification;
    if (!IsInitialized()) return identification;
    Guard([&] {
        const XmlNode deviceType = FindDeviceType(deviceTypeName);
        if (!deviceType) return;
        XmlNodeList entries = deviceType.selectNodes(L"DTMDeviceIdentInfoXML");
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
    Guard([&] { BuildDTMInformation(Document(), information); });
    return information;
}

