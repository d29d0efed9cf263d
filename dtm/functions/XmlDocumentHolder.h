// The COM face of one document, for hooks that take a document as an IUnknown.
#pragma once

#include "dtm/functions/IXmlDocumentHolder.h"
#include "platform/com/ComObject.h"

class CXmlDocumentHolder : public ComObject<CXmlDocumentHolder, IXmlDocumentHolder> {
public:
    explicit CXmlDocumentHolder(XmlDocument document) : m_document(std::move(document)) {}
    HRESULT GetDocument(XmlDocument* document) override;

private:
    XmlDocument m_document;
};
