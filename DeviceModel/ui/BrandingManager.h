// The branding document: the DTMBrandingData part of the device information file beside the DTM
// library. It names the company logo and home page, the about file, the pictures and the icon
// of each supported device type, the identification document of each device type and protocol,
// and the template of the DTM's information document with the DtmDeviceType of every supported
// device type. Loaded once, only read afterwards; no operation lets an exception escape.
#pragma once

#include "dtm/runtime/errors/LocationLine.h"
#include "platform/com/Bstr.h"
#include "platform/xml/XmlDocument.h"

class CBrandingManager {
public:
    CBrandingManager() = default;
    CBrandingManager(const CBrandingManager&) = delete;
    CBrandingManager& operator=(const CBrandingManager&) = delete;
    virtual ~CBrandingManager() = default;

    // Loads the file (a relative path is taken from the library's folder) and keeps it when its
    // root is DTMBrandingData; otherwise the document held before stays. True when a document
    // is held afterwards.
    bool Initialize(const _bstr_t& path);
    bool IsInitialized() const { return static_cast<bool>(m_source); }
    // The name of the device type the frame accepted; read by GetLargeDevicePicturePath.
    void SetDeviceTypeName(const _bstr_t& name) { m_deviceTypeName = name; }

    // Texts are empty when the document, the element or the attribute is missing. Paths come
    // back absolute: a relative one is joined to the library's folder.
    _bstr_t GetCompanyHomePageURL();
    _bstr_t GetCompanyLogoPath();
    _bstr_t GetAboutFilePath();
    _bstr_t GetDeviceIconPath(const _bstr_t& deviceTypeName);
    _bstr_t GetDevicePicturePath(const _bstr_t& deviceTypeName);
    // An empty name asks for the accepted device type's picture, or without one for the first
    // large picture of the file.
    _bstr_t GetLargeDevicePicturePath(const _bstr_t& deviceTypeName);

    // The FDT element of the device type's first identification entry whose protocolId equals
    // the protocol (ignoring case), an element of the branding document itself; null for none.
    XmlNode GetDeviceIdentInformation(const _bstr_t& deviceTypeName, const _bstr_t& protocolId);
    // A new detached copy of the DTM information template whose DtmDeviceTypes lists, after
    // what the template holds, the DtmDeviceType of every supported device type; null without
    // a template.
    XmlNode GetDTMInformation();
    // The text of GetDTMInformation, made when the document is loaded; empty without a template.
    const _bstr_t& GetDTMInformationXML() const { return m_informationXML; }

private:
    // What fails is logged at the caller's location.
    _bstr_t GetPath(const _bstr_t& query, LocationLine where = {});
    _bstr_t GetDeviceTypePath(const _bstr_t& deviceTypeName, const wchar_t* child, LocationLine where = {});
    XmlNode FindDeviceType(const _bstr_t& deviceTypeName) const;
    // This DTM's copy of the parsed file, made on first use: most DTMs of a project never read
    // more than the information template.
    const XmlDocument& Document() const;

    XmlDocument m_source;              // the parsed file, shared by the process's DTMs
    mutable XmlDocument m_document;    // guarded by the copying lock until made
    _bstr_t m_deviceTypeName;
    _bstr_t m_informationXML{L""};
};
