// Reduction of the DTM's outgoing FDT 1.2.1 documents (parameters, information, functions) to
// what an FDT 1.2 frame's schemas accept.
//
// The filters form a chain: CXMLTagFilter_1_2 reduces and hands its text to its
// CXMLTagFilter_1_2_1, which changes nothing and hands it to a CXMLTagFilterDummy, which ends
// the chain. Every change is logged (the DTM's tag as context), so the log shows what an FDT 1.2
// frame did not receive. No filter operation ever raises: a failure is logged and the text is
// left as it came in.
#pragma once

#include <vector>

#include "dtm/runtime/errors/LocationLine.h"
#include "platform/com/Bstr.h"
#include "platform/xml/XmlNode.h"

class IDTMStatus;

class CXMLTagFilterBase {
public:
    // The status supplies the log context (its tag); it may be null.
    explicit CXMLTagFilterBase(IDTMStatus* status) : m_status(status) {}
    CXMLTagFilterBase(const CXMLTagFilterBase&) = delete;
    CXMLTagFilterBase& operator=(const CXMLTagFilterBase&) = delete;
    virtual ~CXMLTagFilterBase() = default;

    // Each replaces the document text with its reduced form.
    virtual void FilterParameterDocument(_bstr_t& text) = 0;
    virtual void FilterInformationDocument(_bstr_t& text) = 0;
    virtual void FilterFunctionsDocument(_bstr_t& text) = 0;

protected:
    // One change each, logged at the given level after it was made. A failure (a null node,
    // a refusal of the document) is logged at level 1 instead and the call returns.
    void RemoveXMLAttribute(const XmlNode& node, const _bstr_t& name, const wchar_t* documentName, int level);
    void RemoveXMLElement(const XmlNode& node, const wchar_t* documentName, int level);
    void ReplaceXMLElement(const XmlNode& oldNode, const XmlNode& newNode, const wchar_t* documentName, int level);
    // Removes every node of the list.
    void RemoveXMLElements(const std::vector<XmlNode>& nodes, const wchar_t* documentName, int level);
    // Keeps the first node of the list and removes the others.
    void KeepFirstXMLElement(const std::vector<XmlNode>& nodes, const wchar_t* documentName, int level);

    _bstr_t GetLogContext() const;
    void LogChange(int level, const LocationLine& location, const _bstr_t& text) const;
    void LogFailure(const LocationLine& location) const noexcept;

    IDTMStatus* m_status;
};

// The end of the chain.
class CXMLTagFilterDummy : public CXMLTagFilterBase {
public:
    using CXMLTagFilterBase::CXMLTagFilterBase;
    void FilterParameterDocument(_bstr_t&) override {}
    void FilterInformationDocument(_bstr_t&) override {}
    void FilterFunctionsDocument(_bstr_t&) override {}
};

// The filter for FDT 1.2.1 frames: passes every text on unchanged.
class CXMLTagFilter_1_2_1 : public CXMLTagFilterBase {
public:
    explicit CXMLTagFilter_1_2_1(IDTMStatus* status) : CXMLTagFilterBase(status), m_next(status) {}
    void FilterParameterDocument(_bstr_t& text) override { m_next.FilterParameterDocument(text); }
    void FilterInformationDocument(_bstr_t& text) override { m_next.FilterInformationDocument(text); }
    void FilterFunctionsDocument(_bstr_t& text) override { m_next.FilterFunctionsDocument(text); }

private:
    CXMLTagFilterDummy m_next;
};

// The filter for FDT 1.2 frames.
class CXMLTagFilter_1_2 : public CXMLTagFilterBase {
public:
    explicit CXMLTagFilter_1_2(IDTMStatus* status) : CXMLTagFilterBase(status), m_next(status) {}

    void FilterParameterDocument(_bstr_t& text) override;
    void FilterInformationDocument(_bstr_t& text) override;
    void FilterFunctionsDocument(_bstr_t& text) override;
    // Reduces one fdt:DtmDeviceType element in place. A null element is logged as a failure
    // and changes nothing.
    virtual void FilterDeviceType(const XmlNode& element);

private:
    using Reduction = void (CXMLTagFilter_1_2::*)(XmlNode& document);
    // Loads the text, reduces it, writes it back and passes it on; a failure of the load or
    // of a selection is logged and leaves the text as it came, without passing it on.
    // A failure is logged at the caller's location.
    bool Reduce(_bstr_t& text, Reduction reduction, LocationLine where = {});
    void ReduceParameterDocument(XmlNode& document);
    void ReduceInformationDocument(XmlNode& document);
    void ReduceFunctionsDocument(XmlNode& document);
    void ReduceBusInformation(const XmlNode& busInformation);
    void ReduceDeviceIcons(const XmlNode& element);
    // Removes the first node the selection finds below the device type, if any.
    void RemoveFirst(const XmlNode& element, const wchar_t* xpath);
    // The functions document's standard groups and functions become plain ones.
    void RenameStandardElement(const XmlNode& element, const wchar_t* newName, bool renameFlags);

    CXMLTagFilter_1_2_1 m_next;
};
