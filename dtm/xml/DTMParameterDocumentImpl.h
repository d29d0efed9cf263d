// The DTM parameter document over a DOM document, refreshed from the DTM's current state (tag,
// storage and data-set state, device type, channels, modified-in-device flag) each time the
// frame asks for it. Everything else the document holds (what its template or the device DTM
// put there) stays from one refresh to the next.
//
// Selections use the prefixes as the document writes them; elements and attributes created
// here carry their prefix in their name and take its namespace from the root's declarations.
// Errors: GetParameters, FillTemplate and its steps, Translate and the loads pass every failure
// on as a CBaseException with their own location line; the other operations pass failures on
// as they come.
#pragma once

#include "dtm/runtime/errors/LocationLine.h"
#include "dtm/xml/DTMParameterDocument.h"

class IDTMParameterDocumentOwner;
struct IFdtChannel;

class CDTMParameterDocumentImpl : public CDTMParameterDocument {
public:
    CDTMParameterDocumentImpl() = default;
    CDTMParameterDocumentImpl(const CDTMParameterDocumentImpl&) = delete;
    CDTMParameterDocumentImpl& operator=(const CDTMParameterDocumentImpl&) = delete;
    ~CDTMParameterDocumentImpl() override = default;

    // Keeps the owner (null for a document that only carries a text) and loads the text; an
    // empty text loads the built-in template, whose attribute keys in braces are translated.
    // A given text (a document of the frame or of a child DTM) is taken as it is.
    void Initialize(IDTMParameterDocumentOwner* owner, const _bstr_t& templateText);
    // Replaces every attribute value that is a key in braces by the key's language text.
    void Translate();
    // Writes the owner's current state into the document; without an owner nothing changes.
    // 528 without a document.
    void FillTemplate();
    void FillTag();
    void FillStorageState();
    void FillDataSetState();
    // The owner's device type, copied as the first child of FDT (the previous copy removed).
    void FillDeviceType();
    void FillChannels();
    void FillChannelInformation(IFdtChannel* channel, const XmlNode& reference);
    void FillModifiedInDevice();

    _bstr_t GetParameters() override;
    void SetDataSetState(LONG dataSetState) override;
    LONG GetDataSetState() override;
    _bstr_t GetTag() override;
    void SetTag(const _bstr_t& tag) override;
    _bstr_t GetXML() override;
    void MergeBusInformation(IBusInformation& busInformation) override;
    void ApplyTo(IBusInformation& busInformation) override;
    void LoadTemplate(const _bstr_t& xml) override;
    void LoadTemplateFromFile(const _bstr_t& path) override;
    XmlDocument GetDOMDocument() override { return m_document; }
    bool HasExportedVariables() override;
    void SetModifiedInDevice(bool modified) override;
    bool IsModifiedInDevice() override;

    // The built-in template.
    static const char* BuiltInTemplate();

private:
    // A failure is raised at the caller's location.
    void Load(const _bstr_t& source, bool fromFile, LocationLine where = {});

    XmlDocument m_document;
    IDTMParameterDocumentOwner* m_owner = nullptr;
};
