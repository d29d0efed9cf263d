// The XML loader: every XML document of the DTM library is loaded through it.
//
// A load makes a new document, parses a text or a file and, when asked, validates it while it
// parses against the schema cache (the frame's FDT schemas, each under the namespace
// "x-schema:" followed by its file name). A text that does not parse, or does not match its
// schemas, raises CBaseException 526 whose detail text is the parse-error report. Nothing
// external is ever resolved: schemas come only from the cache.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/com/Bstr.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlSchemaCache.h"

class INamespaceManager;

class CXMLLoader {
public:
    // Loads the text with the null namespace manager; false when that fails (logged as a
    // warning naming the context). Never raises.
    virtual bool IsValid(const _bstr_t& context, const _bstr_t& xml, bool validate) = 0;
    // The same load; raises 526 "XML validation at -->context<-- failed!\n..." when it fails.
    virtual void Validate(const _bstr_t& context, const _bstr_t& xml, bool validate) = 0;
    // A new document from a file or a text, with the manager's namespace declarations set.
    // 526: does not parse or does not validate; 534: no document can be made.
    virtual XmlDocument LoadFromFile(const _bstr_t& path, bool validate, INamespaceManager* namespaces) = 0;
    virtual XmlDocument LoadFromString(const _bstr_t& xml, bool validate, INamespaceManager* namespaces) = 0;
    // The report of the last failed parse.
    virtual _bstr_t GetLastError() = 0;
    // Empties the last error and drops the schema cache: validating loads then warn and
    // parse without validation until schemas are added again.
    virtual void ReleaseSchemaCache() = 0;
    virtual std::shared_ptr<XmlSchemaCache> GetSchemaCache() = 0;
    virtual void SetSchemaCache(std::shared_ptr<XmlSchemaCache> cache) = 0;
    // A number that changes whenever the schemas may validate otherwise (a schema added, the
    // cache set or released): what was found valid before holds while it stays.
    virtual std::uint64_t GetSchemaGeneration() = 0;
    // Adds the named schema files of the folder; true when at least one was added.
    virtual bool AddSchemas(const _bstr_t& folder, const std::vector<_bstr_t>& names) = 0;
    // Adds every ".xml" file of the folder (any letter case; names beginning with "." are
    // skipped), with recursive those of its subfolders; true when at least one was added.
    virtual bool AddSchemas(const _bstr_t& folder, bool recursive) = 0;
    // Returns when the document's validation used the schema namespace; raises 526 with the
    // namespace as detail text otherwise.
    virtual void CheckNamespace(const XmlDocument& document, const _bstr_t& namespaceURI) = 0;
    // Kept for callers; loads never resolve externals.
    virtual void SetResolveExternals(bool resolve) = 0;
    virtual ~CXMLLoader() = default;
};

// The process-wide loader; never null.
CXMLLoader* GetXMLLoader();
