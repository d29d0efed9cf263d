/*
 * Turns XML texts and files into documents, validated on request, and manages the schemas used for
 * that. A text load goes through ParseText, which answers from the kept texts where it can and
 * otherwise parses and offers the outcome, good or bad, for next time; a file load parses each
 * time. Parse failures end in ThrowParseError, which records the report before raising it. Adding
 * a folder lists its files, adds those not yet held and remembers the state reached, so that a
 * repeat is cheap. Adding, setting or releasing schemas goes through SchemasChanged, which
 * outdates the kept results.
 */
#include "dtm/xml/XMLLoaderImpl.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "dtm/runtime/environment/DirectoryHelper.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "dtm/runtime/logging/Logger.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "dtm/runtime/text/PlainDocument.h"
#include "dtm/runtime/text/StringUtilities.h"
#include "dtm/xml/NamespaceManager.h"
#include "platform/win32/FileStamp.h"
#include "platform/xml/XdrSchemaCache.h"
#include "platform/xml/Xml.h"

namespace {

const wchar_t* const kSchemaNamespacePrefix = L"x-schema:";

bool EndsWithXml(std::wstring name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](wchar_t c) { return std::towlower(c); });
    // The length test keeps the subtraction from wrapping on names shorter than four characters.
    return name.size() >= 4 && name.compare(name.size() - 4, 4, L".xml") == 0;
}

// The ".xml" files of the folder in name order, each subfolder's entered where it is met when
// recursive; names beginning with "." are skipped. A folder that cannot be read gives none, and
// a folder already entered (a link may lead back up the tree) gives nothing more.
void CollectSchemaFiles(const std::filesystem::path& folder, bool recursive, CSchemaFolderListing& listing,
                        std::set<std::filesystem::path>& entered)
{
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(folder, error);
    if (error || !entered.insert(real).second) return;
    // Taken before the folder is read: a change while it is read is seen at the next look.
    const std::wstring name = Utf8ToWide(folder.string());
    listing.folders.emplace_back(name, GetFileStamp(name));
    std::vector<_bstr_t>& files = listing.files;
    std::vector<std::filesystem::directory_entry> entries;
    // An error midway ends the loop, and the entries read so far are still used.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        entries.push_back(*it);
    }
    // Directory iteration has no fixed order. The order matters because AddSchema keeps the first
    // file of a given name: of "a/X.xml" and "b/X.xml", the one in "a" is added and the other
    // refused.
    std::sort(entries.begin(), entries.end());
    for (const auto& entry : entries) {
        const std::wstring name = Utf8ToWide(entry.path().filename().string());
        if (name.empty() || name.front() == L'.') continue;
        if (entry.is_directory(error)) {
            if (recursive) CollectSchemaFiles(entry.path(), true, listing, entered);
        } else if (EndsWithXml(name)) {
            files.push_back(_bstr_t(entry.path().string().c_str()));
        }
    }
}

// A new, empty schema collection; null when none can be made.
std::shared_ptr<XmlSchemaCache> CreateSchemaCollection()
{
    try {
        return std::make_shared<XdrSchemaCache>();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

CXMLLoader* GetXMLLoader()
{
    static CXMLLoaderImpl loader;
    return &loader;
}

CXMLLoaderImpl::~CXMLLoaderImpl() { ReleaseSchemaCache(); }

XmlDocument CXMLLoaderImpl::CreateDOMDocument(bool validate, LocationLine where)
{
    // Without validation the cache is passed as null, so a plain load is not checked even when
    // schemas are present.
    return CreateDOMDocument(validate ? GetSchemaCache() : nullptr, validate, where);
}

XmlDocument CXMLLoaderImpl::CreateDOMDocument(const std::shared_ptr<XmlSchemaCache>& cache, bool validate,
                                              LocationLine where)
{
    XmlDocument document = CreatePlainDocument(where);
    if (validate && !cache) {
        GetLogger()->Log(LOG_LEVEL_WARNING, L"", FixedLocation(L"CXMLLoaderImpl::LoadFromString").Format(),
                         L"XML validation not possible. Schema cache is not available yet!", L"");
    }
    if (cache) {
        document.setValidateOnParse(true);
        document.setSchemas(cache);
    }
    return document;
}

void CXMLLoaderImpl::ThrowParseError(const XmlDocument& document, LocationLine where)
{
    ThrowParseError(document.parseError(), where);
}

void CXMLLoaderImpl::ThrowParseError(const XmlParseError& error, LocationLine where)
{
    const _bstr_t report = FormatParseError(error);
    {
        // Held only for the assignment; the report is formatted before and the exception raised
        // after.
        CAutoLock lock(lock_);
        lastError_ = report;
    }
    throw CBaseException(where, ErrorCode::InvalidXml, report);
}

XmlDocument CXMLLoaderImpl::LoadFromString(const _bstr_t& xml, bool validate, INamespaceManager* namespaces)
{
    XmlDocument document = ParseText(xml, validate, true);
    // The kept texts are looked up by text and schemas, not by manager, so the declarations are
    // set on each returned document.
    if (namespaces) namespaces->Apply(document);
    return document;
}

XmlDocument CXMLLoaderImpl::ParseText(const _bstr_t& xml, bool validate, bool wanted)
{
    // IsValid and Validate load as LoadFromString does, and their failures name it.
    const LocationLine location = FixedLocation(L"CXMLLoaderImpl::LoadFromString");
    // This one reference serves the lookup, the parse and the offer, so replacing the loader's
    // cache during the load does not change which schemas the outcome is filed under.
    const std::shared_ptr<XmlSchemaCache> schemas = validate ? GetSchemaCache() : nullptr;
    // A validating load without schemas warns each time: it is not served from the texts.
    const bool kept = !validate || schemas;
    const std::wstring_view text(xml, xml.length());
    if (kept) {
        if (const auto outcome = texts_.Find(text, schemas.get())) {
            // A kept outcome without a document is an earlier failure. Raising it again also makes
            // its report the last error once more, just as a fresh parse would.
            if (!outcome->document) ThrowParseError(outcome->error, location);
            // IsValid and Validate need only the verdict and pass false, which spares them the
            // copy.
            return wanted ? texts_.Copy(*outcome) : XmlDocument();
        }
    }
    XmlDocument document = CreateDOMDocument(schemas, validate, location);
    const bool loaded = document.loadXML(xml);
    // Offered before the raise so that failures are kept too; the null document is what marks them
    // as such.
    if (kept) texts_.Offer(text, schemas.get(), loaded ? document : XmlDocument(), document.parseError());
    if (!loaded) ThrowParseError(document, location);
    return document;
}

XmlDocument CXMLLoaderImpl::LoadFromFile(const _bstr_t& path, bool validate, INamespaceManager* namespaces)
{
    XmlDocument document = CreateDOMDocument(validate);
    if (!document.load(path)) ThrowParseError(document);
    if (namespaces) namespaces->Apply(document);
    return document;
}

CBaseException CXMLLoaderImpl::ValidationFailure(const _bstr_t& context, LocationLine where)
{
    // Call this only from a catch block, as it converts the exception being handled at that
    // moment.
    CBaseException caught = ConvertCurrentException(where);
    caught.SetText(L"XML validation at -->" + context + L"<-- failed!\n" + caught.GetText());
    return caught;
}

bool CXMLLoaderImpl::IsValid(const _bstr_t& context, const _bstr_t& xml, bool validate)
{
    // Whatever is raised during the load becomes false here. With validate set but no schema
    // cache, a text that parses still gives true, after the warning.
    try {
        ParseText(xml, validate, false);
        return true;
    } catch (...) {
        const CBaseException failure = ValidationFailure(context);
        GetLogger()->Log(LOG_LEVEL_WARNING, L"", FixedLocation(L"CXMLLoaderImpl::IsValid").Format(),
                         failure.GetDescription(), failure.GetText());
        return false;
    }
}

void CXMLLoaderImpl::Validate(const _bstr_t& context, const _bstr_t& xml, bool validate)
{
    try {
        ParseText(xml, validate, false);
    } catch (...) {
        const CBaseException failure = ValidationFailure(context);
        // Only the text of the failure is carried over; the code becomes InvalidXml whatever was
        // raised first.
        throw CBaseException(FixedLocation(L"CXMLLoaderImpl::Validate"), ErrorCode::InvalidXml, failure.GetText());
    }
}

_bstr_t CXMLLoaderImpl::GetLastError()
{
    CAutoLock lock(lock_);
    return lastError_;
}

void CXMLLoaderImpl::ClearLastError()
{
    CAutoLock lock(lock_);
    lastError_ = L"";
}

void CXMLLoaderImpl::ReleaseSchemaCache()
{
    CAutoLock lock(lock_);
    lastError_ = L"";
    // Drops only the loader's own reference: a load already running holds another and finishes
    // with the old schemas.
    schemaCache_.reset();
    SchemasChanged();
}

std::shared_ptr<XmlSchemaCache> CXMLLoaderImpl::GetSchemaCache()
{
    CAutoLock lock(lock_);
    return schemaCache_;
}

void CXMLLoaderImpl::SetSchemaCache(std::shared_ptr<XmlSchemaCache> cache)
{
    CAutoLock lock(lock_);
    schemaCache_ = std::move(cache);
    SchemasChanged();
}

void CXMLLoaderImpl::SetResolveExternals(bool resolve)
{
    CAutoLock lock(lock_);
    resolveExternals_ = resolve;
}

std::shared_ptr<XmlSchemaCache> CXMLLoaderImpl::EnsureSchemaCache()
{
    // The test and the creation share one lock, so threads adding folders at the same time end up
    // with the same cache.
    CAutoLock lock(lock_);
    if (!schemaCache_) schemaCache_ = CreateSchemaCollection();
    return schemaCache_;
}

bool CXMLLoaderImpl::AddSchema(XmlSchemaCache& cache, const _bstr_t& path)
{
    try {
        const _bstr_t namespaceURI = _bstr_t(kSchemaNamespacePrefix) + CStringUtilities::AfterLast(path, L"/");
        // The first schema of a namespace stays. A file of the same name from another folder, or
        // the same file with new content, is not taken while this cache holds the namespace.
        if (cache.contains(namespaceURI.str())) return false;
        cache.add(namespaceURI.str(), path.str());
        SchemasChanged();  // what validated before may not now, and the other way round
        return true;
    } catch (...) {
        // A file that fails is logged with its path and counts as not added, so the callers' loops
        // go on with the next file.
        LogCaughtException(LOG_LEVEL_ERROR);
        GetLogger()->Write(path);
        return false;
    }
}

bool CXMLLoaderImpl::AddSchemas(const _bstr_t& folder, const std::vector<_bstr_t>& names)
{
    ClearLastError();
    const std::shared_ptr<XmlSchemaCache> cache = EnsureSchemaCache();
    if (!cache) return false;
    bool added = false;
    // AddSchema stands to the left of "||" so that it runs for each name; the other way round, the
    // first success would skip the rest.
    for (const _bstr_t& name : names) added = AddSchema(*cache, CombinePath(folder, name)) || added;
    return added;
}

bool CXMLLoaderImpl::AddSchemas(const _bstr_t& folder, bool recursive)
{
    ClearLastError();
    const std::shared_ptr<XmlSchemaCache> cache = EnsureSchemaCache();
    if (!cache) return false;
    // Every DTM adds the frame's schema folder: an unchanged one already in the cache adds nothing.
    if (IsFolderInCache(folder, recursive, *cache)) return false;
    const std::vector<_bstr_t> files = SchemaFiles(folder, recursive);
    bool added = false;
    for (const _bstr_t& path : files) added = AddSchema(*cache, path) || added;
    // Taken only now, after the files are added, so the record describes the state reached. If
    // three new files move the generation from 1 to 4, then 4 is stored, and a repeat that still
    // finds 4 can return early.
    CAutoLock lock(lock_);
    const auto found = schemaFolders_.find(SchemaFolderKey(folder, recursive));
    if (found != schemaFolders_.end()) {
        found->second.addedTo = cache.get();
        found->second.addedLength = cache->length();
        found->second.addedGeneration = schemaGeneration_.load();
    }
    return added;
}

std::wstring CXMLLoaderImpl::SchemaFolderKey(const _bstr_t& folder, bool recursive)
{
    // The suffix keeps the two listings of one folder apart, since the recursive one may hold more
    // files.
    return folder.str() + (recursive ? L"|recursive" : L"|");
}

bool CXMLLoaderImpl::IsListingCurrent(const CSchemaFolderListing& listing)
{
    return std::all_of(listing.folders.begin(), listing.folders.end(),
                       [](const auto& entry) { return GetFileStamp(entry.first) == entry.second; });
}

bool CXMLLoaderImpl::IsFolderInCache(const _bstr_t& folder, bool recursive, const XmlSchemaCache& cache)
{
    CAutoLock lock(lock_);
    const auto found = schemaFolders_.find(SchemaFolderKey(folder, recursive));
    // The cache is remembered by address only, and a new cache could get the address of a released
    // one; the generation tells them apart. The stamps are compared last, as that looks at each
    // listed folder again.
    return found != schemaFolders_.end() && found->second.addedTo == &cache &&
           found->second.addedLength == cache.length() && found->second.addedGeneration == schemaGeneration_.load() &&
           IsListingCurrent(found->second);
}

std::vector<_bstr_t> CXMLLoaderImpl::SchemaFiles(const _bstr_t& folder, bool recursive)
{
    const std::wstring key = SchemaFolderKey(folder, recursive);
    {
        CAutoLock lock(lock_);
        const auto found = schemaFolders_.find(key);
        if (found != schemaFolders_.end() && IsListingCurrent(found->second)) return found->second.files;
    }
    CSchemaFolderListing listing;
    std::set<std::filesystem::path> entered;
    // The folder is read without the lock, so other threads are not held up by the disk. Two
    // threads may both read it, and the later listing replaces the earlier.
    CollectSchemaFiles(std::filesystem::path(folder.utf8()), recursive, listing, entered);
    CAutoLock lock(lock_);
    // A fresh listing has no cache recorded, so IsFolderInCache answers false until AddSchemas has
    // marked it. The files are copied out while the lock is still held.
    return schemaFolders_.insert_or_assign(key, std::move(listing)).first->second.files;
}

void CXMLLoaderImpl::CheckNamespace(const XmlDocument& document, const _bstr_t& namespaceURI)
{
    // A null document raises a COM error rather than the 526 used for a missing namespace.
    if (!document) throw _com_error(E_POINTER);
    for (const std::wstring& used : document.namespaces()) {
        // The comparison is exact, including letter case.
        if (used == std::wstring_view(namespaceURI, namespaceURI.length())) return;
    }
    throw CBaseException(FixedLocation(L"CXMLLoaderImpl::CheckNamespace"), ErrorCode::InvalidXml, namespaceURI);
}

void CXMLLoaderImpl::SchemasChanged()
{
    texts_.Clear();
    // CUserInfo compares this number as well, so counting it up also outdates the answers kept
    // there.
    ++schemaGeneration_;
}
