// The schema cache: parsed XDR schemas by namespace URI. FDT documents name their schema by the
// namespace "x-schema:" followed by the schema's file name, so a schema file is entered under
// that namespace. Each file is parsed once, when it is added; validation only reads the parsed
// schemas. The cache may be shared between threads.
//
// As the documents' schema cache (XmlDocument::setSchemas) it validates every document that
// loads with validateOnParse set: a failure becomes the load's parse error (code
// XML_E_INVALIDAGAINSTSCHEMA, a reason naming the node, the line and position of the element's
// start tag), and declared defaults of missing attributes are added to the loaded document.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xml/XdrSchema.h"
#include "platform/xml/XmlSchemaCache.h"

class XdrSchemaCache : public XmlSchemaCache {
public:
    using Schemas = std::map<std::string, std::shared_ptr<const XdrSchema>, std::less<>>;

    enum class AddStatus { Added, AlreadyPresent, Unusable };
    struct AddResult {
        AddStatus status = AddStatus::Unusable;
        std::string reason;  // why the schema is unusable
        bool Added() const { return status == AddStatus::Added; }
    };

    struct FolderResult {
        std::vector<std::string> added;    // namespaces added, in the order of their files
        std::vector<std::string> present;  // files whose namespace the cache already held
        struct Failure {
            std::string path;
            std::string reason;
        };
        std::vector<Failure> unusable;
    };

    // "x-schema:" followed by the file name part of the path.
    static std::string NamespaceOf(std::string_view path);

    // Adds the schema file under the namespace; a namespace already present is kept.
    AddResult AddFile(const std::string& namespaceUri, const std::string& path);
    // Adds a schema given as text (UTF-8).
    AddResult AddText(const std::string& namespaceUri, std::string_view text);
    // Adds every file of the folder whose name ends in ".xml" in any letter case, with recursive
    // set those of its subfolders too, each under the namespace of its file name. Names that
    // begin with "." are skipped, files and folders alike. The files are taken in sorted path
    // order, so of two files with the same name the first usable one in that order is entered.
    FolderResult AddFolder(const std::string& folder, bool recursive = true);

    std::shared_ptr<const XdrSchema> Find(std::string_view namespaceUri) const;
    // Why the last schema offered under the namespace was unusable; empty when none was.
    std::string UnusableReason(std::string_view namespaceUri) const;
    bool Contains(std::string_view namespaceUri) const { return Find(namespaceUri) != nullptr; }
    std::vector<std::string> Namespaces() const;
    size_t Size() const;
    bool Remove(std::string_view namespaceUri);
    void Clear();

    // The schemas as they are now; later changes of the cache do not touch the snapshot.
    std::shared_ptr<const Schemas> Snapshot() const;

    // XmlSchemaCache. add keeps a schema already present under the namespace and throws
    // _com_error(E_FAIL) with the reason when the file is no usable schema.
    void add(const std::wstring& namespaceURI, const std::wstring& location) override;
    bool contains(const std::wstring& namespaceURI) const override;
    long length() const override;
    std::wstring namespaceURI(long index) const override;  // in sorted order
    bool validate(XmlDocument& document, XmlParseError& error, std::vector<std::wstring>& usedNamespaces) override;
    std::wstring dataTypeOf(const XmlNode& node) const override;

private:
    AddResult AddParsed(const std::string& namespaceUri, std::shared_ptr<const XdrSchema> schema,
                        const std::string& reason);

    mutable std::mutex lock_;
    std::shared_ptr<const Schemas> schemas_ = std::make_shared<Schemas>();
    std::map<std::string, std::string, std::less<>> unusable_;
};
