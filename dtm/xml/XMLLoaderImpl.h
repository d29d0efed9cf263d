// The XML loader over the platform's documents and schema cache.
//
// Loads of separate documents run in parallel on their callers' threads; the loader's lock
// only guards its own state (the last error, the schema cache pointer), and a load takes a
// shared reference to the cache as it is when the load starts. Texts loaded again and again
// are parsed once (CXMLTextCache) and each load gets its own copy.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/LocationLine.h"
#include "dtm/runtime/text/PlainDocument.h"
#include "dtm/runtime/threading/CriticalSection.h"
#include "dtm/xml/XMLLoader.h"
#include "dtm/xml/XMLTextCache.h"
#include "platform/win32/FileStamp.h"

// The schema files of a folder as last read, with the stamps of the folders read: a folder
// whose stamp changed (a file added, removed or renamed) is read again.
struct CSchemaFolderListing {
    std::vector<std::pair<std::wstring, FileStamp>> folders;
    std::vector<_bstr_t> files;
    // The schema cache that holds every file of the listing, and its size when it did.
    const void* addedTo = nullptr;
    long addedLength = -1;
    std::uint64_t addedGeneration = 0;
};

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
    std::uint64_t GetSchemaGeneration() override { return schemaGeneration_.load(); }
    bool AddSchemas(const _bstr_t& folder, const std::vector<_bstr_t>& names) override;
    bool AddSchemas(const _bstr_t& folder, bool recursive) override;
    void CheckNamespace(const XmlDocument& document, const _bstr_t& namespaceURI) override;
    void SetResolveExternals(bool resolve) override;

private:
    // A failure is raised at the caller's location.
    XmlDocument CreateDOMDocument(bool validate, LocationLine where = {});
    XmlDocument CreateDOMDocument(const std::shared_ptr<XmlSchemaCache>& cache, bool validate, LocationLine where);
    // The document of the text, from the kept texts when it loaded before; raises as
    // LoadFromString. A text that loads gives a null document when none is wanted.
    XmlDocument ParseText(const _bstr_t& xml, bool validate, bool wanted);
    // Raises 526 with the document's parse-error report, kept as the last error.
    [[noreturn]] void ThrowParseError(const XmlDocument& document, LocationLine where = {});
    [[noreturn]] void ThrowParseError(const XmlParseError& error, LocationLine where);
    // The load failed: the exception being handled as a CBaseException with the text
    // "XML validation at -->context<-- failed!\n" and its detail.
    CBaseException ValidationFailure(const _bstr_t& context, LocationLine where = {});
    // The schema cache, made when there is none; null when it cannot be made.
    std::shared_ptr<XmlSchemaCache> EnsureSchemaCache();
    bool AddSchema(XmlSchemaCache& cache, const _bstr_t& path);
    // The ".xml" files of the folder, in the order they are added.
    static std::wstring SchemaFolderKey(const _bstr_t& folder, bool recursive);
    static bool IsListingCurrent(const CSchemaFolderListing& listing);
    bool IsFolderInCache(const _bstr_t& folder, bool recursive, const XmlSchemaCache& cache);
    std::vector<_bstr_t> SchemaFiles(const _bstr_t& folder, bool recursive);
    void ClearLastError();

    // Forgets the kept texts and counts a new schema generation.
    void SchemasChanged();

    CXMLTextCache texts_;
    std::atomic<std::uint64_t> schemaGeneration_{1};
    std::map<std::wstring, CSchemaFolderListing> schemaFolders_;  // by folder and recursion
    _bstr_t lastError_;
    std::shared_ptr<XmlSchemaCache> schemaCache_;
    Threading::CCriticalSection lock_;
    bool resolveExternals_ = false;
};

