/*
 * Answers version questions from the texts of one opened file. A class id is turned into its
 * registered server path and an address into its module's path, and both then go through
 * OpenFromFile. Each open replaces texts_, and a failed one empties it, so the getters never
 * answer for an earlier file.
 */
#include "dtm/runtime/environment/FileVersionReaderImpl.h"

#include <algorithm>
#include <new>

#include "platform/com/ClassRegistry.h"
#include "platform/com/Guid.h"
#include "platform/com/Module.h"

// Gives null instead of throwing when memory runs out, so the result needs a test.
CFileVersionReader* CreateFileVersionReader() { return new (std::nothrow) CFileVersionReaderImpl(); }

bool CFileVersionReaderImpl::OpenFromCLSID(REFCLSID clsid) { return OpenFromFile(GetServerPath(clsid)); }

bool CFileVersionReaderImpl::OpenFromModule(const void* addressInModule)
{
    std::wstring path = ModulePathOf(addressInModule);
    if (path.empty()) {
        texts_.reset();
        return false;
    }
    return OpenFromFile(_bstr_t(path));
}

bool CFileVersionReaderImpl::OpenFromFile(const _bstr_t& path)
{
    texts_ = path.length() > 0 ? quillon::ReadVersionResource(path.str()) : std::nullopt;
    return texts_.has_value();
}

_bstr_t CFileVersionReaderImpl::GetFileVersion() { return Value(L"FileVersion", true); }
_bstr_t CFileVersionReaderImpl::GetProductVersion() { return Value(L"ProductVersion", true); }
_bstr_t CFileVersionReaderImpl::GetProductName() { return Value(L"ProductName"); }

_bstr_t CFileVersionReaderImpl::Value(const wchar_t* name, bool version) const
{
    if (!texts_) return _bstr_t(L"");
    const auto found = texts_->find(name);
    std::wstring text = found != texts_->end() ? found->second : std::wstring();
    // Only the commas change: "1, 2, 0, 5" becomes "1. 2. 0. 5", spaces kept.
    if (version) std::replace(text.begin(), text.end(), L',', L'.');
    return _bstr_t(text.c_str());
}

_bstr_t CFileVersionReaderImpl::GetServerPath(REFCLSID clsid)
{
    // The order decides: the first key that exists settles the answer, and if its value cannot be
    // read the later keys are not tried.
    static const wchar_t* const kServerKeys[] = {L"InprocServer32", L"LocalServer32", L"InprocServer", L"LocalServer"};
    const std::wstring classKey = L"CLSID\\" + GuidToString(clsid) + L"\\";
    for (const wchar_t* server : kServerKeys) {
        std::wstring path;
        if (quillon::com::registry::KeyExists(classKey + server)) {
            if (SUCCEEDED(quillon::com::registry::GetValue(classKey + server, L"", path))) return _bstr_t(path);
            return _bstr_t(L"");
        }
    }
    return _bstr_t(L"");
}
