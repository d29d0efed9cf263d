// Builds the FDT HART communication requests that the DTM hands to the frame's channel: connect,
// disconnect, one command (data exchange) and abort. Each request starts from a fixed template
// whose empty attribute values are filled in through the DOM, so no caller's text can change
// the document's structure; a data exchange whose reference and data are plain attribute texts
// is written as that document writes itself, without one.
#pragma once

#include "dtm/xml/SchemaVersion.h"
#include "platform/com/Bstr.h"

class CHartXMLBuilder {
public:
    CHartXMLBuilder() = default;
    virtual ~CHartXMLBuilder() = default;

    // The negotiated version; it decides only whether a connect request may carry a system tag.
    void SetSchemaVersion(const SchemaVersion& version) { m_schemaVersion = version; }
    const SchemaVersion& GetSchemaVersion() const { return m_schemaVersion; }

    // The system tag is added only from version 1.2.1.0 on and when it is not empty.
    _bstr_t BuildConnectRequest(const _bstr_t& tag, BYTE shortAddress, const _bstr_t& systemTag);
    _bstr_t BuildDisconnectRequest(const _bstr_t& communicationReference);
    // The byte array is the request data as hexadecimal text; empty: no CommunicationData child.
    _bstr_t BuildDataExchangeRequest(BYTE commandNumber, const _bstr_t& communicationReference,
                                     const _bstr_t& byteArray);
    _bstr_t BuildAbortRequest(const _bstr_t& communicationReference);

private:
    SchemaVersion m_schemaVersion;
};
