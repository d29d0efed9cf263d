// The FDT DTM information document ("x-schema:DTMInformationSchema.xml") that a DTM returns to
// IDtmInformation::GetInformation: its FDT version, the DTM's version information, the schema
// paths and the device types the DTM serves.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/xml/XmlDocument.h"

class CDeviceType;

class CDTMInformationDocument {
public:
    virtual ~CDTMInformationDocument() = default;

    // "//FDTVersion": major and minor; release and build only for an FDT 1.2.1 frame.
    virtual void SetFdtVersion(ULONG major, ULONG minor, ULONG release, ULONG build) = 0;
    // Release and build read as 0 for an FDT 1.2 frame.
    virtual void GetFdtVersion(ULONG& major, ULONG& minor, ULONG& release, ULONG& build) = 0;
    // The attributes of "//DtmInfo/fdt:VersionInformation".
    virtual void SetVersionInformation(const _bstr_t& name, const _bstr_t& vendor, const _bstr_t& version,
                                       const _bstr_t& date) = 0;
    // Adds a DtmSchemaPath before the ones already there (DtmSchemaPaths is created after
    // FDTVersion and fdt:VersionInformation when missing). 526 without DtmInfo.
    virtual void AddSchemaPath(const _bstr_t& busCategory, const _bstr_t& path) = 0;
    // Appends a copy of the device type's element to "//DtmDeviceTypes"; null adds nothing.
    virtual void AddDeviceType(CDeviceType* deviceType) = 0;
    // The document's text; 528 before a load.
    virtual _bstr_t GetXML() = 0;
    // Replace the document by the text or the file (attribute keys in braces are translated).
    // A load that fails raises the loader's error and leaves the object empty.
    virtual void LoadTemplate(const _bstr_t& xml) = 0;
    virtual void LoadTemplateFromFile(const _bstr_t& path) = 0;
    // The document; null before a load.
    virtual XmlDocument GetDOMDocument() = 0;
    // The number of fdt:DtmDeviceType elements anywhere in the document.
    virtual LONG GetDeviceTypeCount() = 0;
    // Attaches the target to the listed device type of the 0-based index: a change made through
    // it changes this document. False when there is none.
    virtual bool GetDeviceType(LONG index, CDeviceType& target) = 0;
    // Whether a listed device type has the same identifier (dtmDevTypeID) and name.
    virtual bool ContainsDeviceType(CDeviceType* deviceType) = 0;
};

// A new, empty document object; the caller owns it.
CDTMInformationDocument* CreateDTMInformationDocument();

// Whether a DTM whose own device types the document lists accepts the offered one: a listed
// device type has the same version-information name (exact text; a missing name reads as the
// empty text). Nothing else of the device types is compared.
bool IsDeviceTypeSupported(CDTMInformationDocument& document, CDeviceType& offered);
