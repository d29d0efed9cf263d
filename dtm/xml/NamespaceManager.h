// Namespace managers: the prefix declarations that a load sets on a document for its
// selections ("SelectionNamespaces").
//
// CNullNamespaceManager declares nothing; CFdtCommonNamespaceManager declares the prefixes of
// the FDT schemas (fdt, dtmInfo, appId, func, ops); CNamespaceManager collects a caller's own.
// The two process-wide managers are read-only and may be used from any thread.
#pragma once

#include <string>

#include "platform/com/Bstr.h"
#include "platform/xml/XmlDocument.h"

class INamespaceManager {
public:
    virtual ~INamespaceManager() = default;
    // Sets the declarations on the document (a null document is left alone).
    virtual void Apply(XmlDocument document) = 0;
    virtual void AddNamespace(const _bstr_t& prefix, const _bstr_t& namespaceURI) = 0;
};

class CNullNamespaceManager : public INamespaceManager {
public:
    void Apply(XmlDocument) override {}
    void AddNamespace(const _bstr_t&, const _bstr_t&) override {}
};

class CNamespaceManager : public INamespaceManager {
public:
    // Sets the declarations as the document's selection namespaces, unless there are none.
    void Apply(XmlDocument document) override;
    // Appends "xmlns:prefix='uri' " to the declarations; duplicates are not checked.
    void AddNamespace(const _bstr_t& prefix, const _bstr_t& namespaceURI) override;
    const std::wstring& GetDeclarations() const { return declarations_; }

protected:
    std::wstring declarations_;
};

class CFdtCommonNamespaceManager : public CNamespaceManager {
public:
    CFdtCommonNamespaceManager();
    // The FDT declarations are fixed.
    void AddNamespace(const _bstr_t&, const _bstr_t&) override {}
};

// The process-wide managers; never null.
INamespaceManager* GetNullNamespaceManager();
INamespaceManager* GetFdtCommonNamespaceManager();
