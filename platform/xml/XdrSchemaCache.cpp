/*
 * Keeps parsed schemas by namespace and validates documents against them. AddFile first asks a
 * process-wide store of parsed files, then reads the file and passes its text to AddText; both
 * ways end in AddParsed, the one place that enters a schema or records why it is unusable. The map
 * of schemas is not changed once it is published: writers copy it under the lock, change the copy
 * and swap the pointer, while readers work on a snapshot without holding the lock. The wide-string
 * methods at the end wrap these for documents.
 */
#include "platform/xml/XdrSchemaCache.h"

#include "platform/com/ComError.h"
#include "platform/win32/FileStamp.h"
#include "platform/xml/XmlDocumentState.h"
#include "platform/xml/XmlParser.h"
#include "platform/xml/XmlText.h"
#include "platform/xml/XdrValidator.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <utility>

using quillon::xml::XmlParser;

namespace {

// Schema files are small; anything larger is not one.
constexpr std::uintmax_t kMaxSchemaFileSize = 8 * 1024 * 1024;

// Lets a unique_ptr own the libxml2 document, so it is freed on every way out of AddText.
struct DocumentDeleter {
    void operator()(xmlDocPtr document) const { xmlFreeDoc(document); }
};
using DocumentPtr = std::unique_ptr<xmlDoc, DocumentDeleter>;

bool ReadFile(const std::string& path, std::string& text, std::string& reason)
{
    std::error_code error;
    // The size is checked before anything is read. A missing file already fails here through the
    // error code instead of an exception.
    std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error || size > kMaxSchemaFileSize) {
        reason = error ? "the file cannot be read" : "the schema is too large";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        reason = "the file cannot be read";
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

// The case of the suffix does not matter, so "Order.XML" passes. The lambda takes unsigned char
// because tolower is undefined for negative values.
bool EndsWithXml(const std::string& name)
{
    if (name.size() < 4) return false;
    std::string suffix = name.substr(name.size() - 4);
    std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](unsigned char c) { return std::tolower(c); });
    return suffix == ".xml";
}

// Links to folders are not followed, so that a folder cannot lead back into itself.
void CollectSchemaFiles(const std::filesystem::path& folder, bool recursive, std::vector<std::string>& paths)
{
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    // A folder that cannot be opened adds no files and is not reported.
    if (error) return;
    for (const std::filesystem::directory_entry& entry : entries) {
        std::string name = entry.path().filename().string();
        // Names that begin with a dot are skipped, folders as well as files.
        if (name.empty() || name.front() == '.') continue;
        // Only links to folders are dropped; a link to a file goes on to the suffix test.
        if (entry.is_symlink(error) && entry.is_directory(error)) continue;
        if (entry.is_directory(error)) {
            if (recursive) CollectSchemaFiles(entry.path(), recursive, paths);
        } else if (EndsWithXml(name)) {
            paths.push_back(entry.path().string());
        }
    }
}

}  // namespace

// Only the file name counts: "/srv/schemas/order.xml" gives "x-schema:order.xml". Files of the
// same name in different folders therefore share a namespace.
std::string XdrSchemaCache::NamespaceOf(std::string_view path)
{
    size_t slash = path.find_last_of('/');
    return "x-schema:" + std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

namespace {

// Schema files parsed by this process, by path and namespace, with the stamp of the file as it
// was read: a cache made anew adds them without reading them again, unless a file changed.
class ParsedFiles {
public:
    // Null means either that the file is unknown or that its stamp has changed; in both cases the
    // caller reads the file again.
    std::shared_ptr<const XdrSchema> Find(const std::string& path, const std::string& namespaceUri,
                                          const FileStamp& stamp)
    {
        std::lock_guard<std::mutex> guard(lock_);
        const auto found = files_.find({path, namespaceUri});
        return found != files_.end() && found->second.first == stamp ? found->second.second : nullptr;
    }
    void Keep(const std::string& path, const std::string& namespaceUri, const FileStamp& stamp,
              std::shared_ptr<const XdrSchema> schema)
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Replaces the entry of an earlier state of the file, which a plain insert would leave in
        // place.
        files_.insert_or_assign({path, namespaceUri}, std::make_pair(stamp, std::move(schema)));
    }

private:
    std::mutex lock_;
    // The namespace is part of the key because a parsed schema carries it and resolves its own
    // references with it.
    std::map<std::pair<std::string, std::string>, std::pair<FileStamp, std::shared_ptr<const XdrSchema>>> files_;
};

ParsedFiles& Parsed()
{
    // Created on first use, and the language makes that initialization thread-safe.
    static ParsedFiles files;
    return files;
}

}  // namespace

XdrSchemaCache::AddResult XdrSchemaCache::AddFile(const std::string& namespaceUri, const std::string& path)
{
    // Spares the reading and parsing in the usual case. Another thread may still add the namespace
    // meanwhile, so AddParsed checks again under the lock.
    if (Contains(namespaceUri)) return {AddStatus::AlreadyPresent, {}};
    const FileStamp stamp = GetFileStamp(path);
    if (stamp.exists) {
        if (auto schema = Parsed().Find(path, namespaceUri, stamp)) return AddParsed(namespaceUri, std::move(schema), {});
    }
    std::string text;
    std::string reason;
    if (!ReadFile(path, text, reason)) return AddParsed(namespaceUri, nullptr, reason);
    // Only a schema that was really added is kept for the process; a file that failed is read anew
    // at the next attempt.
    const AddResult added = AddText(namespaceUri, text);
    // The stamp is older than what was read: a change in between is seen at the next look.
    if (stamp.exists && added.Added()) Parsed().Keep(path, namespaceUri, stamp, Find(namespaceUri));
    return added;
}

XdrSchemaCache::AddResult XdrSchemaCache::AddText(const std::string& namespaceUri, std::string_view text)
{
    if (Contains(namespaceUri)) return {AddStatus::AlreadyPresent, {}};
    // Parsed as every document is: nothing external loaded, no DTD, bounded size and depth.
    XmlParseError error;
    DocumentPtr document(XmlParser::Parse(text, XmlParser::Options{}, error));
    std::string reason = document ? std::string() : "the schema is no well-formed XML: " + WideToUtf8(error.reason);
    std::shared_ptr<const XdrSchema> schema;
    // The reason is empty at this point, as XdrSchema::Parse expects.
    if (document) schema = XdrSchema::Parse(document.get(), namespaceUri, reason);
    return AddParsed(namespaceUri, std::move(schema), reason);
}

// A null schema means failure, and its reason is stored for UnusableReason. Otherwise the first
// schema of a namespace stays and later ones are turned away.
XdrSchemaCache::AddResult XdrSchemaCache::AddParsed(const std::string& namespaceUri,
                                                    std::shared_ptr<const XdrSchema> schema, const std::string& reason)
{
    std::lock_guard<std::mutex> guard(lock_);
    if (!schema) {
        unusable_[namespaceUri] = reason;
        return {AddStatus::Unusable, reason};
    }
    if (schemas_->count(namespaceUri)) return {AddStatus::AlreadyPresent, {}};
    // Copies the map but shares the schemas in it. Readers that hold the former map go on with it
    // undisturbed.
    auto schemas = std::make_shared<Schemas>(*schemas_);
    schemas->emplace(namespaceUri, std::move(schema));
    schemas_ = std::move(schemas);
    // A success wipes out the reason of an earlier failed attempt.
    unusable_.erase(namespaceUri);
    return {AddStatus::Added, {}};
}

XdrSchemaCache::FolderResult XdrSchemaCache::AddFolder(const std::string& folder, bool recursive)
{
    std::vector<std::string> paths;
    CollectSchemaFiles(folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder), recursive, paths);
    // Directory order is unspecified. Sorting makes it predictable which of two files with the
    // same name gets the namespace: of "a/order.xml" and "b/order.xml" the first is added and the
    // second listed as present.
    std::sort(paths.begin(), paths.end());
    FolderResult result;
    for (const std::string& path : paths) {
        std::string namespaceUri = NamespaceOf(path);
        AddResult added = AddFile(namespaceUri, path);
        if (added.status == AddStatus::Added) {
            result.added.push_back(namespaceUri);
        } else if (added.status == AddStatus::AlreadyPresent) {
            result.present.push_back(path);
        } else {
            result.unusable.push_back({path, added.reason});
        }
    }
    return result;
}

// The returned pointer shares ownership, so the schema outlives a later Remove or Clear.
std::shared_ptr<const XdrSchema> XdrSchemaCache::Find(std::string_view namespaceUri) const
{
    std::shared_ptr<const Schemas> schemas = Snapshot();
    auto found = schemas->find(namespaceUri);
    return found == schemas->end() ? nullptr : found->second;
}

// An empty string means that no failure is recorded for the namespace.
std::string XdrSchemaCache::UnusableReason(std::string_view namespaceUri) const
{
    std::lock_guard<std::mutex> guard(lock_);
    auto found = unusable_.find(namespaceUri);
    return found == unusable_.end() ? std::string() : found->second;
}

std::vector<std::string> XdrSchemaCache::Namespaces() const
{
    std::shared_ptr<const Schemas> schemas = Snapshot();
    std::vector<std::string> names;
    for (const auto& entry : *schemas) names.push_back(entry.first);
    return names;
}

size_t XdrSchemaCache::Size() const
{
    return Snapshot()->size();
}

bool XdrSchemaCache::Remove(std::string_view namespaceUri)
{
    std::lock_guard<std::mutex> guard(lock_);
    auto found = schemas_->find(namespaceUri);
    if (found == schemas_->end()) return false;
    auto schemas = std::make_shared<Schemas>(*schemas_);
    // The key is turned into a string because erase by string_view is not available before C++23.
    schemas->erase(std::string(namespaceUri));
    schemas_ = std::move(schemas);
    return true;
}

void XdrSchemaCache::Clear()
{
    std::lock_guard<std::mutex> guard(lock_);
    // A new map is put in place instead of emptying the current one, which readers may still hold.
    // The process-wide store of parsed files is left alone.
    schemas_ = std::make_shared<Schemas>();
    unusable_.clear();
}

std::shared_ptr<const XdrSchemaCache::Schemas> XdrSchemaCache::Snapshot() const
{
    // The lock is held only while the pointer is copied.
    std::lock_guard<std::mutex> guard(lock_);
    return schemas_;
}

// --- the documents' schema cache

void XdrSchemaCache::add(const std::wstring& namespaceURI, const std::wstring& location)
{
    AddResult result = AddFile(WideToUtf8(namespaceURI), WideToUtf8(location));
    // A namespace that is already present is accepted silently, and the location is then not read.
    if (result.status == AddStatus::Unusable) {
        quillon::xml::Fail(E_FAIL, L"The schema '" + location + L"' cannot be used: " + Utf8ToWide(result.reason));
    }
}

bool XdrSchemaCache::contains(const std::wstring& namespaceURI) const
{
    return Contains(WideToUtf8(namespaceURI));
}

long XdrSchemaCache::length() const
{
    return static_cast<long>(Size());
}

std::wstring XdrSchemaCache::namespaceURI(long index) const
{
    // Each call takes its own snapshot, so an index from an earlier length() may be out of range
    // or name another schema after a change. The access below relies on Fail not returning.
    std::vector<std::string> names = Namespaces();
    if (index < 0 || static_cast<size_t>(index) >= names.size()) {
        quillon::xml::Fail(E_INVALIDARG, L"No schema at index " + std::to_wstring(index));
    }
    return Utf8ToWide(names[static_cast<size_t>(index)]);
}

// Checks the whole document to which the node belongs. The used namespaces are replaced whether or
// not it is valid, while error is written only on failure.
bool XdrSchemaCache::validate(XmlDocument& document, XmlParseError& error, std::vector<std::wstring>& usedNamespaces)
{
    XdrValidator validator(*this);
    xmlNodePtr node = XmlNodeAccess::Raw(document);
    bool valid = validator.Validate(node->doc);
    usedNamespaces.clear();
    for (const std::string& used : validator.UsedNamespaces()) usedNamespaces.push_back(Utf8ToWide(used));
    if (!valid) {
        const XdrValidationError& failure = validator.Error();
        error.errorCode = XML_E_INVALIDAGAINSTSCHEMA;
        error.reason = Utf8ToWide(failure.reason);
        error.line = failure.line;
        error.linepos = XmlParser::StartTagEnd(failure.node);
    }
    return valid;
}

std::wstring XdrSchemaCache::dataTypeOf(const XmlNode& node) const
{
    // The temporary snapshot lives to the end of the full expression, so the schemas stay alive
    // until the result has been converted.
    return Utf8ToWide(XdrValidator::DataTypeOf(*Snapshot(), XmlNodeAccess::Raw(node)));
}
