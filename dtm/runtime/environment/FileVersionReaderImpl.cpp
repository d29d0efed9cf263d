#include "dtm/runtime/environment/FileVersionReaderImpl.h"

#include <filesystem>
#include <new>
#include <system_error>

#include "platform/com/ClassRegistry.h"
#include "platform/com/Guid.h"
#include "platform/com/Module.h"

#ifndef QUILLON_PRODUCT_NAME
#error "the build defines QUILLON_PRODUCT_NAME and QUILLON_PRODUCT_VERSION"
#endif

CFileVersionReader* CreateFileVersionReader() { return new (std::nothrow) CFileVersionReaderImpl(); }

bool CFileVersionReaderImpl::OpenFromCLSID(REFCLSID clsid) { return OpenFromFile(GetServerPath(clsid)); }

bool CFileVersionReaderImpl::OpenFromModule(const void* addressInModule)
{
    std::wstring path = ModulePathOf(addressInModule);
    if (path.empty()) {
        opened_ = false;
        return false;
    }
    return OpenFromFile(_bstr_t(path));
}

bool CFileVersionReaderImpl::OpenFromFile(const _bstr_t& path)
{
    std::error_code error;
    opened_ = path.length() > 0 && std::filesystem::is_regular_file(path.utf8(), error);
    return opened_;
}

_bstr_t CFileVersionReaderImpl::GetFileVersion() { return Value(QUILLON_PRODUCT_VERSION); }
_bstr_t CFileVersionReaderImpl::GetProductVersion() { return Value(QUILLON_PRODUCT_VERSION); }
_bstr_t CFileVersionReaderImpl::GetProductName() { return Value(QUILLON_PRODUCT_NAME); }

_bstr_t CFileVersionReaderImpl::Value(const wchar_t* value) const { return _bstr_t(opened_ ? value : L""); }

_bstr_t CFileVersionReaderImpl::GetServerPath(REFCLSID clsid)
{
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
