#include "dtm/xml/XMLLoaderImpl.h"

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>

#include "dtm/runtime/environment/DirectoryHelper.h"
#include "dtm/runtime/logging/Logger.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "dtm/runtime/text/PlainDocument.h"
#include "dtm/runtime/text/StringUtilities.h"
#include "dtm/xml/NamespaceManager.h"
#include "platform/xml/XdrSchemaCache.h"
#include "platform/xml/Xml.h"

namespace {

const wchar_t* const kSchemaNamespacePrefix = L"x-schema:";

bool EndsWithXml(std::wstring name)
{
    std::transform(name.begin(), name.end(), name.begin(), [](wchar_t c) { return std::towlower(c); });
    return name.size() >= 4 && name.compare(name.size() - 4, 4, L".xml") == 0;
}

// The ".xml" files of the folder in name order, each subfolder's entered where it is met when
// recursive; names beginning with "." are skipped. A folder that cannot be read gives none, and
// a folder already entered (a link may lead back up the tree) gives nothing more.
void CollectSchemaFiles(const std::filesystem::path& folder, bool recursive, std::vector<_bstr_t>& files,
                        std::set<std::filesystem::path>& entered)
{
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(folder, error);
    if (error || !entered.insert(real).second) return;
    std::vector<std::filesystem::directory_entry> entries;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        entries.push_back(*it);
    }
    std::sort(entries.begin(), entries.end());
    for (const auto& entry : entries) {
        const std::wstring name = Utf8ToWide(entry.path().filename().string());
        if (name.empty() || name.front() == L'.') continue;
        if (entry.is_directory(error)) {
            if (recursive) CollectSchemaFiles(entry.path(), true, files, entered);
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

XmlDocument CXMLLoaderImpl::CreateDOMDocument(bool validate, const wchar_t* function)
{
    XmlDocument document = CreatePlainDocument(function);
    const std::shared_ptr<XmlSchemaCache> cache = validate ? GetSchemaCache() : nullptr;
    if (validate && !cache) {
        GetLogger()->Log(LOG_LEVEL_WARNING, L"", FormatLocation(L"CXMLLoaderImpl::LoadFromString"),
                         L"XML validation not possible. Schema cache is not available yet!", L"");
    }
    if (cache) {
        document.setValidateOnParse(true);
        document.setSchemas(cache);
    }
    return document;
}

void CXMLLoaderImpl::ThrowParseError(const XmlDocument& document, const wchar_t* function)
{
    const _bstr_t report = FormatParseError(document.parseError());
    {
        CAutoLock lock(lock_);
        lastError_ = report;
    }
    throw CBaseException(FormatLocation(function), ErrorCode::InvalidXml, report);
}

XmlDocument CXMLLoaderImpl::LoadFromString(const _bstr_t& xml, bool validate, INamespaceManager* namespaces)
{
    XmlDocument document = CreateDOMDocument(validate, L"CXMLLoaderImpl::LoadFromString");
    if (!document.loadXML(xml)) ThrowParseError(document, L"CXMLLoaderImpl::LoadFromString");
    if (namespaces) namespaces->Apply(document);
    return document;
}

XmlDocument CXMLLoaderImpl::LoadFromFile(const _bstr_t& path, bool validate, INamespaceManager* namespaces)
{
    XmlDocument document = CreateDOMDocument(validate, L"CXMLLoaderImpl::LoadFromFile");
    if (!document.load(path)) ThrowParseError(document, L"CXMLLoaderImpl::LoadFromFile");
    if (namespaces) namespaces->Apply(document);
    return document;
}

CBaseException CXMLLoaderImpl::ValidationFailure(const _bstr_t& context, const wchar_t* function)
{
    CBaseException caught = ConvertCurrentException(FormatLocation(function));
    caught.SetText(L"XML validation at -->" + context + L"<-- failed!\n" + caught.GetText());
    return caught;
}

bool CXMLLoaderImpl::IsValid(const _bstr_t& context, const _bstr_t& xml, bool validate)
{
    try {
        LoadFromString(xml, validate, GetNullNamespaceManager());
        return true;
    } catch (...) {
        const CBaseException failure = ValidationFailure(context, L"CXMLLoaderImpl::IsValid");
        GetLogger()->Log(LOG_LEVEL_WARNING, L"", FormatLocation(L"CXMLLoaderImpl::IsValid"),
                         failure.GetDescription(), failure.GetText());
        return false;
    }
}

void CXMLLoaderImpl::Validate(const _bstr_t& context, const _bstr_t& xml, bool validate)
{
    try {
        LoadFromString(xml, validate, GetNullNamespaceManager());
    } catch (...) {
        const CBaseException failure = ValidationFailure(context, L"CXMLLoaderImpl::Validate");
        throw CBaseException(FormatLocation(L"CXMLLoaderImpl::Validate"), ErrorCode::InvalidXml, failure.GetText());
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
    schemaCache_.reset();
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
}

void CXMLLoaderImpl::SetResolveExternals(bool resolve)
{
    CAutoLock lock(lock_);
    resolveExternals_ = resolve;
}

std::shared_ptr<XmlSchemaCache> CXMLLoaderImpl::EnsureSchemaCache()
{
    CAutoLock lock(lock_);
    if (!schemaCache_) schemaCache_ = CreateSchemaCollection();
    return schemaCache_;
}

bool CXMLLoaderImpl::AddSchema(XmlSchemaCache& cache, const _bstr_t& path)
{
    try {
        const _bstr_t namespaceURI = _bstr_t(kSchemaNamespacePrefix) + CStringUtilities::AfterLast(path, L"/");
        if (cache.contains(namespaceURI.str())) return false;
        cache.add(namespaceURI.str(), path.str());
        return true;
    } catch (...) {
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
    for (const _bstr_t& name : names) added = AddSchema(*cache, CombinePath(folder, name)) || added;
    return added;
}

bool CXMLLoaderImpl::AddSchemas(const _bstr_t& folder, bool recursive)
{
    ClearLastError();
    std::vector<_bstr_t> files;
    std::set<std::filesystem::path> entered;
    CollectSchemaFiles(std::filesystem::path(folder.utf8()), recursive, files, entered);
    const std::shared_ptr<XmlSchemaCache> cache = EnsureSchemaCache();
    if (!cache) return false;
    bool added = false;
    for (const _bstr_t& path : files) added = AddSchema(*cache, path) || added;
    return added;
}

void CXMLLoaderImpl::CheckNamespace(const XmlDocument& document, const _bstr_t& namespaceURI)
{
    if (!document) throw _com_error(E_POINTER);
    for (const std::wstring& used : document.namespaces()) {
        if (used == std::wstring_view(namespaceURI, namespaceURI.length())) return;
    }
    throw CBaseException(FormatLocation(L"CXMLLoaderImpl::CheckNamespace"), ErrorCode::InvalidXml, namespaceURI);
}
