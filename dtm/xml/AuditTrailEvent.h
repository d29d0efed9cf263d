// One audit-trail event document for the frame: a function event (an action the DTM carried
// out, described by a display text) or a variable event (a parameter that changed, with its
// name and its old and new display texts). Lives on the stack of the code that audits one
// action: initialised once, read once with GetXML.
#pragma once

#include <cstdint>

#include "platform/com/Bstr.h"
#include "platform/xml/XmlDocument.h"

class CAuditTrailEvent {
public:
    enum Kind : std::int32_t {
        FunctionEvent = 0,
        VariableEvent = 1,
        DeviceStatusEvent = 2,
    };

    CAuditTrailEvent() = default;
    virtual ~CAuditTrailEvent() = default;

    // Loads the template of the kind, dropping the document held so far. A failed load (any
    // other kind) is logged and leaves no document; the kind then stays what it was.
    void InitEvent(std::int32_t kind);
    // 528 when the template could not be loaded.
    void InitFunctionEvent(const _bstr_t& display);
    void InitVariableEvent(const _bstr_t& name, const _bstr_t& oldDisplay, const _bstr_t& newDisplay);
    // The document's text, validated against the audit-trail schema when the loader has the
    // frame's schemas (526 when it does not match). 528 without a document.
    _bstr_t GetXML();

private:
    // 528 without a document, 531 when the loaded template is not of the kind.
    void CheckLoaded(std::int32_t kind, const _bstr_t& location) const;

    std::int32_t m_kind = FunctionEvent;
    XmlDocument m_document;
};
