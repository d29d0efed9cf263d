// Reads the frame's answer to a HART request: its command number, its data bytes and its status.
// Holds the last answer it loaded until the next one replaces it.
#pragma once

#include <utility>

#include "dtm/HART/DataExchangeStatus.h"
#include "dtm/xml/NamespaceManager.h"
#include "platform/com/Bstr.h"
#include "platform/xml/XmlDocument.h"

class CHartXMLExtractor {
public:
    CHartXMLExtractor();
    virtual ~CHartXMLExtractor() = default;

    // Loads the answer without validation; only CBaseException leaves (526 for no XML).
    void LoadXML(const _bstr_t& answer);
    // An answer loaded elsewhere with GetNamespaces(), so that it is parsed once.
    void SetDocument(XmlDocument document) { m_document = std::move(document); }
    INamespaceManager* GetNamespaces() { return &m_namespaces; }
    // The first node the XPath selects, or none. 528 before an answer was loaded; 545 with the
    // XPath as detail when a mandatory node is missing.
    XmlNode GetNode(const _bstr_t& xpath, bool mandatory);
    // A value that is no number from 0 to 255 raises the COM conversion error.
    BYTE GetCommandNumber();
    // Empty when the answer carries no data.
    _bstr_t GetByteArray();
    // The kind is CDataExchangeStatus::CommunicationStatus or CommandResponse.
    void GetStatus(BYTE& deviceStatus, LONG& kind, BYTE& code);
    void GetDataExchangeStatus(CDataExchangeStatus& status);

private:
    BYTE ByteOf(const _bstr_t& xpath);

    XmlDocument m_document;
    CNamespaceManager m_namespaces;
};
