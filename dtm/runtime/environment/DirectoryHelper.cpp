/*
 * Joins paths as plain text and asks std::filesystem only about existence and creation. Relative
 * paths are resolved against the folder of the module holding this code, not the working
 * directory. File system errors land in an error_code and come back as false.
 */
#include "dtm/runtime/environment/DirectoryHelper.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "dtm/runtime/text/StringUtilities.h"
#include "platform/com/Module.h"

namespace {

std::filesystem::path ToPath(const _bstr_t& path) { return std::filesystem::path(path.utf8()); }

bool IsAbsolute(const _bstr_t& path) { return CStringUtilities::StartsWith(path, L"/"); }

// An environment folder that the user has set to an absolute path.
const char* AbsoluteEnvironmentFolder(const char* name)
{
    const char* value = std::getenv(name);
    return value && value[0] == '/' ? value : nullptr;
}

}  // namespace

_bstr_t GetModuleDirectory(const void* addressInModule)
{
    std::wstring path = ModulePathOf(addressInModule);
    std::size_t slash = path.find_last_of(L'/');
    if (slash == std::wstring::npos) return _bstr_t(L"");
    // Keeps the slash: in "/opt/dtm/libdtm.so" the last one is at 8, so nine characters remain,
    // "/opt/dtm/".
    return _bstr_t(std::wstring_view(path).substr(0, slash + 1));
}

bool FileExists(const _bstr_t& path)
{
    std::error_code error;
    return path.length() > 0 && std::filesystem::exists(ToPath(path), error);
}

_bstr_t CombinePath(const _bstr_t& folder, const _bstr_t& name)
{
    // CombineUrlPath would put a bare "/" before the name and so move a relative name to the root.
    if (folder.length() == 0) return _bstr_t(L"./") + name;
    return CombineUrlPath(folder, name);
}

_bstr_t CombineUrlPath(const _bstr_t& first, const _bstr_t& second)
{
    // "a/" and "b" give "a/b", as do "a" and "b"; "a" and "/b" give "a//b".
    if (CStringUtilities::EndsWith(first, L"/")) return first + second;
    return first + L"/" + second;
}

_bstr_t CDirectoryHelper::GetModuleFolder()
{
    // Static data lies in the library's own image; a local variable would be on the stack, in no
    // module.
    static const char anchor = 0;  // any address inside this library
    return GetModuleDirectory(&anchor);
}

_bstr_t CDirectoryHelper::GetAbsolutePath(const _bstr_t& path)
{
    if (IsAbsolute(path)) return path;
    return CombinePath(GetModuleFolder(), path);
}

bool CDirectoryHelper::CreateDirectory(const _bstr_t& path)
{
    std::error_code error;
    return path.length() > 0 && std::filesystem::create_directories(ToPath(path), error) && !error;
}

_bstr_t CDirectoryHelper::GetAppDataFolder()
{
    if (const char* dataHome = AbsoluteEnvironmentFolder("XDG_DATA_HOME")) return _bstr_t(dataHome);
    if (const char* home = AbsoluteEnvironmentFolder("HOME"))
        return CombinePath(_bstr_t(home), L".local/share");
    return _bstr_t(L"");
}
