/*
 * Assigns the held document to the caller's variable; a null pointer gets E_POINTER.
 */
#include "dtm/functions/XmlDocumentHolder.h"

HRESULT CXmlDocumentHolder::GetDocument(XmlDocument* document)
{
    if (!document) return E_POINTER;
    *document = m_document;
    return S_OK;
}
