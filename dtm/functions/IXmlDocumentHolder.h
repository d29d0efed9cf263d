// A document handed to a hook that takes it as an IUnknown (the function list offered to the
// device DTM before it leaves): the hook queries this interface to reach the document itself.
#pragma once

#include "platform/base/BaseTypes.h"
#include "platform/com/Unknown.h"
#include "platform/xml/XmlDocument.h"

struct IXmlDocumentHolder : IUnknown {
    QUILLON_INTERFACE(IXmlDocumentHolder, IUnknown, "6B0E8F37-2C41-4D5A-9E63-1F7A2B8C4D90");
    // The held document (the same document, not a copy); E_POINTER for a null argument.
    virtual HRESULT GetDocument(XmlDocument* document) = 0;
};
