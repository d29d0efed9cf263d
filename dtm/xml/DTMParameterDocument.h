// The FDT DTM parameter document ("x-schema:DTMParameterSchema.xml"): what the DTM returns to
// IDtmParameter::GetParameters and receives in IDtmParameter::SetParameters.
#pragma once

#include "platform/com/Bstr.h"
#include "platform/xml/XmlDocument.h"

class IBusInformation;

class CDTMParameterDocument {
public:
    // Refreshes the document from its DTM and returns its text.
    virtual _bstr_t GetParameters() = 0;
    virtual ~CDTMParameterDocument() = default;

    // "//FDT/@fdt:dataSetState" as FdtDataSetState (other values write "default"; a missing or
    // unknown text reads as 0).
    virtual void SetDataSetState(LONG dataSetState) = 0;
    virtual LONG GetDataSetState() = 0;
    // "//FDT/DtmDevice/@fdt:tag": empty when missing; not created when missing.
    virtual _bstr_t GetTag() = 0;
    virtual void SetTag(const _bstr_t& tag) = 0;
    // The document's text; empty without a document.
    virtual _bstr_t GetXML() = 0;
    // Replaces the document's BusInformation element by the record's, after a leading
    // fdt:ChannelReferences of DtmDevice.
    virtual void MergeBusInformation(IBusInformation& busInformation) = 0;
    // Lets the record read its values out of the document.
    virtual void ApplyTo(IBusInformation& busInformation) = 0;
    // Replace the document by the text or the file as it is (no translation: the text comes
    // from outside). A load that fails raises the loader's error and leaves the object empty.
    virtual void LoadTemplate(const _bstr_t& xml) = 0;
    virtual void LoadTemplateFromFile(const _bstr_t& path) = 0;
    // The document; null without one.
    virtual XmlDocument GetDOMDocument() = 0;
    // Whether "/FDT/DtmDevice/ExportedVariables" exists.
    virtual bool HasExportedVariables() = 0;
    // "fdt:modifiedInDevice" of FDT: "1" or "0" (created when missing); read as a boolean
    // text, a missing attribute as false.
    virtual void SetModifiedInDevice(bool modified) = 0;
    virtual bool IsModifiedInDevice() = 0;
};

// A new, empty document object; the caller owns it.
CDTMParameterDocument* CreateDTMParameterDocument();
