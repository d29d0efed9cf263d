// The DTM library's handle on one FDT device-type description: an fdt:DtmDeviceType element
// ("x-schema:FDTDataTypesSchema.xml") together with the document that owns it.
//
// Element and document are shared, never copied: a copy of a CDeviceType (assignment, CopyTo)
// is a second handle on the same nodes, and a change made through one handle is seen through
// every other one and by the owning document. A device type attached to an entry of a DTM
// information document therefore changes that document when it is written to.
//
// Errors. An empty object (no element) makes every operation that needs the element raise 528
// "Class is not initialized". Beyond that each operation follows one of three rules, noted at
// its declaration:
//   passes on   errors of the DOM, the XML utilities and the conversions reach the caller;
//   logs        every error is logged at level 1 and the operation returns its default (a
//               setter then writes nothing and leaves the dirty flag as it was);
//   converts    every error leaves as a CBaseException with the operation's location line.
#pragma once

#include <vector>

#include "dtm/runtime/errors/LocationLine.h"
#include "dtm/runtime/text/Persistence.h"
#include "platform/com/Bstr.h"
#include "platform/xml/XmlDocument.h"

class IDTMStatus;

// Where a DTM document is found.
enum DtmDocumentKind : LONG {
    dtmDocumentFile = 0,  // fdt:DocumentFile
    dtmDocumentUrl = 1,   // fdt:DocumentUrl
    dtmDocumentExe = 2,   // fdt:DocumentExe
};

// Device graphic state of AddDeviceIcon for the icon without a graphic state.
constexpr LONG kDeviceIconWithoutState = 3;

// Usage of a bus category in AddBusCategory: FdtBusCategoryUsage, or both entries.
constexpr LONG kBusCategorySupportedAndRequired = 2;

class CDeviceType : public IPersistence {
public:
    // An empty object; dirty.
    CDeviceType() = default;
    // Loads the text (ReadFromXML) and keeps the status; dirty all the same. A text that does
    // not load leaves the constructor with the load's exception.
    CDeviceType(const _bstr_t& xml, IDTMStatus* status);
    // Copies share element and document and take status and dirty flag.
    CDeviceType(const CDeviceType& other) = default;
    CDeviceType& operator=(const CDeviceType& other) = default;
    ~CDeviceType() override = default;

    // The element; null while the object is empty.
    XmlNode GetElement() const { return m_element; }
    // Whether one of the bus categories is the protocol (its GUID text in any letter case).
    bool HasProtocol(const _bstr_t& protocolId) const;

    // --- persistence
    // Holds the first fdt:DtmDeviceType at any depth of the text (so an information or a
    // parameter document gives its first device type); clears the dirty flag. A text without
    // one raises 526 with the text as detail; until the new element is kept the object holds
    // what it held. Converts.
    void ReadFromXML(const _bstr_t& text) override;
    // The element as text, with the namespace declarations it needs to load again. Passes on.
    _bstr_t WriteToXML() override;
    bool IsDirty() override { return m_dirty; }
    void ClearDirty() override { m_dirty = false; }

    // Makes this a handle on the element of the document; clears the dirty flag; checks nothing.
    virtual void Attach(const XmlDocument& document, const XmlNode& element, IDTMStatus* status);
    // A deep copy of the element, owned by the same document and not yet in its tree. Passes on.
    virtual XmlNode GetNode();

    // --- reading (missing attributes read as the empty text; numbers read in base 10, a
    // missing one fails with "Input is empty"). All pass on.
    // The version information's date; localized: as the user's locale writes a short date
    // ("%Y-%m-%d" when no locale is set).
    virtual _bstr_t GetVerInfo_Date(bool localized);
    virtual _bstr_t GetVerInfo_Version();
    virtual _bstr_t GetVerInfo_Name();
    virtual _bstr_t GetVerInfo_Vendor();
    virtual _bstr_t GetDeviceTypeInformation();
    virtual _bstr_t GetSubDeviceType();
    virtual void SetSubDeviceType(const _bstr_t& subDeviceType);  // passes on
    virtual ULONG GetManufacturerId();
    virtual ULONG GetDeviceTypeId();
    virtual void SetDeviceTypeId(ULONG deviceTypeId);  // passes on
    // DTMProtocolsSchema documents of the bus categories. Supported: those with a "supported"
    // entry; none raises 536. Required: those with a "required" entry and those without any
    // entry, which gain a "required" entry in the held document (the dirty flag stays); none
    // raises 536, and the result is validated against the loader's schemas.
    virtual _bstr_t ExtractSupportedProtocols();
    virtual _bstr_t ExtractRequiredProtocols();
    // Assigns this object to the target.
    virtual void CopyTo(CDeviceType& target) const;
    // Whether both elements carry the same data (the XML comparer). Passes on.
    virtual bool IsEqual(const CDeviceType& other) const;
    virtual _bstr_t GetDeviceTypeInformationPath();
    virtual _bstr_t GetDtmDevTypeID();
    virtual ULONG GetDtmDevTypeIDVersion();
    // The path of the icon or bitmap of the graphic state (FdtDeviceGraphicState); empty when
    // there is none. A single icon without a state serves every state; a bitmap never does.
    // Logs.
    virtual _bstr_t GetDeviceIcon(LONG deviceGraphicState);
    virtual _bstr_t GetDeviceBitmap(LONG deviceGraphicState);
    // The first DTM document of the classification (FdtDocumentClassification), in the language
    // when the entries name languages and the language id is not 0. False when there is none;
    // an entry without a file, URL or program child gives false after filling the label. Logs.
    virtual bool GetDtmDocument(LONG classification, ULONG languageId, LONG& kind, _bstr_t& label,
                                _bstr_t& location, _bstr_t& parameters);
    // The identifier of the current data-set format. Logs.
    virtual _bstr_t GetCurrentDataSetFormat();

    // --- writing. Each write that succeeds sets the dirty flag; children are kept in the order
    // of the FDT data-types schema.
    // The file's bytes, taken whole as text, become "deviceTypeInformation"; for FDT 1.2.1
    // frames the path becomes "deviceTypeInformationPath". A missing file logs 572. Logs.
    virtual void SetDeviceTypeInformationFromFile(const _bstr_t& path);
    virtual void SetDeviceTypeInformationFromString(const _bstr_t& text);  // logs
    virtual void SetDtmDevTypeID(const _bstr_t& id);                       // logs
    virtual void SetDtmDevTypeIDVersion(LONG version);                     // logs
    // fdt:VersionInformation, created as the first child when missing. Converts.
    virtual void SetVersionInfo(const _bstr_t& name, const _bstr_t& vendor, const _bstr_t& version,
                                const _bstr_t& date);
    // A new icon goes before the icons already there. kDeviceIconWithoutState updates the path
    // of the icon without state when there is one. Passes on.
    virtual void AddDeviceIcon(LONG deviceGraphicState, const _bstr_t& path);
    virtual void AddDeviceBitmap(LONG deviceGraphicState, const _bstr_t& path);  // passes on
    // A new entry at the head of fdt:DtmDocuments; language id 0 writes no language. Passes on.
    virtual void AddDtmDocument(LONG classification, ULONG languageId, LONG kind, const _bstr_t& label,
                                const _bstr_t& location, const _bstr_t& parameters);
    // A new bus category at the head of fdt:BusCategories with the communication type entries
    // of the usage (FdtBusCategoryUsage or kBusCategorySupportedAndRequired: "supported" before
    // "required"; other values: none). Passes on.
    virtual void AddBusCategory(const _bstr_t& busCategory, const _bstr_t& busCategoryName, LONG usage);
    // Sets (or creates, as the first entry) fdt:DataSetFormats/fdt:Current. Passes on.
    virtual void AddCurrentDataSetFormat(const _bstr_t& dataSetId, const _bstr_t& description);
    // Appends an fdt:Supported entry; without fdt:DataSetFormats it only logs. Passes on.
    virtual void AddSupportedDataSetFormat(const _bstr_t& dataSetId, LONG levelOfSupport,
                                           const _bstr_t& description);

private:
    // Raises 528 at the caller's location while the object is empty.
    void RequireElement(LocationLine where = {}) const;
    _bstr_t ReadAttribute(const wchar_t* name, LocationLine where = {}) const;
    _bstr_t ReadNode(const wchar_t* xpath, LocationLine where = {}) const;
    // An attribute of fdt:VersionInformation, as ReadNode reads "fdt:VersionInformation/@name".
    _bstr_t ReadVersionInformation(const wchar_t* name, LocationLine where = {}) const;
    ULONG ReadNumber(const wchar_t* name, LocationLine where = {}) const;
    void WriteAttribute(const wchar_t* name, const _bstr_t& value);
    // An element of the data-types namespace, owned by the document and not yet in its tree.
    XmlNode CreateElement(const wchar_t* name);
    // The child container selected by xpath, created and inserted in schema order when missing.
    XmlNode EnsureContainer(const wchar_t* xpath, const wchar_t* name, LocationLine where = {});
    void InsertInSchemaOrder(const XmlNode& child, const wchar_t* name);
    _bstr_t FindGraphic(const wchar_t* xpath, LONG deviceGraphicState, bool singleServesAll);
    _bstr_t ProtocolsDocument(const std::vector<XmlNode>& busCategories) const;
    // Runs the body; a failure is logged at level 1 (the "logs" rule) and false is returned.
    template <class Body>
    bool Logged(Body body) const;

    XmlNode m_element;
    XmlDocument m_document;
    bool m_dirty = true;
    IDTMStatus* m_status = nullptr;
};
