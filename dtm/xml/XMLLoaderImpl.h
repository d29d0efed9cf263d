// The XML loader over the platform's documents and schema cache.
//
// Loads of separate documents run in parallel on their callers' threads; the loader's lock
// only guards its own state (the last error, the schema cache pointer), and a load takes a
// shared reference to the cache as it is when the load starts.
#pragma once

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/text/PlainDocument.h"
#include "dtm/runtime/threading/CriticalSection.h"
#include "dtm/xml/XMLLoader.h"

class CXMLLoaderImpl : public CXMLLoader {
public:
    CXMLLoaderImpl() = default;
    CXMLLoaderImpl(const CXMLLoaderImpl&) = delete;
    CXMLLoaderImpl& operator=(const CXMLLoaderImpl&) = delete;
    ~CXMLLoaderImpl() override;

    bool IsValid(const _bstr_t& context, const _bstr_t& xml, bool validate) override;
    void Validate(const _bstr_t& context, const _bstr_t& xml, bool validate) override;
    XmlDocument LoadFromFile(const _bstr_t& path, bool validate, INamespaceManager* namespaces) override;
    XmlDocument LoadFromString(const _bstr_t& xml, bool validate, INamespaceManager* namespaces) override;
    _bstr_t GetLastError() override;
    void ReleaseSchemaCache() override;
    std::shared_ptr<XmlSchemaCache> GetSchemaCache() override;
    void SetSchemaCache(std::shared_ptr<XmlSchemaCache> cache) override;
    bool AddSchemas(const _bstr_t& folder, const std::vector<_bstr_t>& names) override;
    bool AddSchemas(const _bstr_t& folder, bool recursive) override;
    void CheckNamespace(const XmlDocument& document, const _bstr_t& namespaceURI) override;
    void SetResolveExternals(bool resolve) override;

private:
    XmlDocument CreateDOMDocument(bool validate, const wchar_t* function);
    // Raises 526 with the document's parse-error report, kept as the last error.
    [[noreturn]] void ThrowParseError(const XmlDocument& document, const wchar_t* function);
    // The load failed: the exception being handled as a CBaseException with the text
    // "XML validation at -->context<-- failed!\n" and its detail.
    CBaseException ValidationFailure(const _bstr_t& context, const wchar_t* function);
    // The schema cache, made when there is none; null when it cannot be made.
    std::shared_ptr<XmlSchemaCache> EnsureSchemaCache();
    bool AddSchema(XmlSchemaCache& cache, const _bstr_t& path);
    void ClearLastError();

    _bstr_t lastError_;
    std::shared_ptr<XmlSchemaCache> schemaCache_;
    Threading::CCriticalSection lock_;
    bool resolveExternals_ = false;
};

