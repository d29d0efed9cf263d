// The DTM information document over a DOM document. It has no template of its own: its text is
// loaded from outside (the device DTM loads its branding data's information fragment), and every
// other operation works on what was loaded.
//
// Errors: GetXML without a document raises 528. The other operations, except GetDOMDocument and
// ContainsDeviceType, pass every failure on as a CBaseException with their own location line
// (before a load: 551 from the attribute writers and readers, 549 from the selections).
#pragma once

#include "dtm/runtime/errors/LocationLine.h"
#include "dtm/xml/DTMInformationDocument.h"

class IDTMStatus;

class CDTMInformationDocumentImpl : public CDTMInformationDocument {
public:
    CDTMInformationDocumentImpl() = default;
    CDTMInformationDocumentImpl(const CDTMInformationDocumentImpl&) = delete;
    CDTMInformationDocumentImpl& operator=(const CDTMInformationDocumentImpl&) = delete;
    ~CDTMInformationDocumentImpl() override = default;

    // The DTM's status: its FDT version decides the version attributes, and the device types
    // that GetDeviceType attaches receive it. Without one the document works as for FDT 1.2.
    void SetDTMStatus(IDTMStatus* status) { m_status = status; }
    // Replaces every attribute value that is a key in braces by the key's language text.
    void Translate();

    void SetFdtVersion(ULONG major, ULONG minor, ULONG release, ULONG build) override;
    void GetFdtVersion(ULONG& major, ULONG& minor, ULONG& release, ULONG& build) override;
    void SetVersionInformation(const _bstr_t& name, const _bstr_t& vendor, const _bstr_t& version,
                               const _bstr_t& date) override;
    void AddSchemaPath(const _bstr_t& busCategory, const _bstr_t& path) override;
    void AddDeviceType(CDeviceType* deviceType) override;
    _bstr_t GetXML() override;
    void LoadTemplate(const _bstr_t& xml) override;
    void LoadTemplateFromFile(const _bstr_t& path) override;
    XmlDocument GetDOMDocument() override { return m_document; }
    LONG GetDeviceTypeCount() override;
    bool GetDeviceType(LONG index, CDeviceType& target) override;
    bool ContainsDeviceType(CDeviceType* deviceType) override;

private:
    bool IsFdt121() const;
    // A failure is raised at the caller's location.
    void Load(const _bstr_t& source, bool fromFile, LocationLine where = {});

    XmlDocument m_document;
    IDTMStatus* m_status = nullptr;
};
