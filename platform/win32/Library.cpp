/*
 * Serves Win32-shaped module and environment calls through the POSIX loader and the C environment.
 * A module handle is of one of two kinds: what LibraryFile's Load returned, or the address of a
 * DataFile record standing for a folder. FreeLibrary looks among the records first and only then
 * gives the handle to the loader. Records and environment have separate locks, and the text of a
 * failed load is kept per thread.
 */
#include "platform/win32/Library.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

#include "platform/base/ProcessLifetime.h"
#include "platform/base/Utf8.h"
#include "platform/win32/LibraryFile.h"
#include "platform/win32/Threads.h"

namespace {
// The environment is one table of the process; getenv and setenv are not safe against each other.
std::mutex& EnvironmentLock()
{
    static std::mutex lock;
    return lock;
}

// A later successful load does not clear it, so it is meaningful only right after a failed one.
std::wstring& LoadError()
{
    thread_local std::wstring reason;
    return reason;
}
// Modules loaded as data files: a record each, its address the handle.
struct DataFile {
    std::wstring folder;
};
struct DataFiles {
    std::mutex lock;
    // The unique_ptr keeps a record's address fixed while the map changes, which lets that address
    // serve as the handle.
    std::map<const DataFile*, std::unique_ptr<DataFile>> files;
};
DataFiles& TheDataFiles()
{
    static auto& files =
        quillon::ProcessLifetime<DataFiles>("a library's static objects may still free a data file at exit");
    return files;
}

}  // namespace

HMODULE LoadLibraryExW(LPCWSTR path, HANDLE, DWORD flags)
{
    if (!(flags & LOAD_LIBRARY_AS_DATAFILE)) return LoadLibraryW(path);
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::error_code error;
    const std::filesystem::path folder(WideToUtf8(path));
    if (!std::filesystem::is_directory(folder, error)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    auto file = std::make_unique<DataFile>();
    // Made absolute so that a later change of the working directory does not alter what the handle
    // refers to.
    file->folder = Utf8ToWide(std::filesystem::absolute(folder, error).string());
    DataFiles& files = TheDataFiles();
    std::lock_guard lock(files.lock);
    // Taken before the move below empties file. Loading one folder twice gives two records, each
    // to be freed.
    const DataFile* handle = file.get();
    files.files.emplace(handle, std::move(file));
    return reinterpret_cast<HMODULE>(const_cast<DataFile*>(handle));
}

std::wstring DataFileFolder(HMODULE module)
{
    DataFiles& files = TheDataFiles();
    std::lock_guard lock(files.lock);
    // The handle is only compared, not dereferenced, so null or a loader's handle simply gives an
    // empty string.
    auto it = files.files.find(reinterpret_cast<const DataFile*>(module));
    return it == files.files.end() ? std::wstring() : it->second->folder;
}

HMODULE LoadLibraryW(LPCWSTR path)
{
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::string name = WideToUtf8(path);
    std::string why;
    // A path is walked and its file judged; a name without a folder is the loader's to look for.
    // Either way what the loader would map with it is judged before any of it is loaded.
    void* handle = LibraryFile(name).Load(why);
    if (!handle) {
        LoadError() = Utf8ToWide(why.empty() ? std::string("the loader gives no reason") : why);
        SetLastError(ERROR_MOD_NOT_FOUND);
    }
    return static_cast<HMODULE>(handle);
}

std::wstring LibraryLoadError() { return LoadError(); }

FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    if (!module || !name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    void* symbol = ::dlsym(module, name);
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE module)
{
    {
        // The inner block lets go of the lock before dlclose, which can run the library's static
        // destructors; one that frees a data file would otherwise block on this same lock.
        DataFiles& files = TheDataFiles();
        std::lock_guard lock(files.lock);
        if (files.files.erase(reinterpret_cast<const DataFile*>(module)) > 0) return TRUE;
    }
    if (!module || ::dlclose(module) != 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size)
{
    std::wstring value;
    {
        std::lock_guard lock(EnvironmentLock());
        const char* text = name ? std::getenv(WideToUtf8(name).c_str()) : nullptr;
        if (!text) {
            SetLastError(ERROR_ENVVAR_NOT_FOUND);
            return 0;
        }
        // Copied while the lock is held, as a later setenv may invalidate the text getenv points
        // to.
        value = Utf8ToWide(text);
    }
    const DWORD length = static_cast<DWORD>(value.size());
    // The size needed counts the terminator, the length returned on success does not. For "ABC" a
    // size of 3 copies nothing and returns 4; a size of 4 copies all and returns 3.
    if (!buffer || size <= length) return length + 1;
    std::wmemcpy(buffer, value.c_str(), length + 1);
    return length;
}

BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value)
{
    // An "=" ends the name in an environment entry, so a name can't contain one.
    if (!name || !*name || std::wcschr(name, L'=')) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::lock_guard lock(EnvironmentLock());
    const std::string key = WideToUtf8(name);
    // A null value removes the variable, and removing one that isn't set succeeds too.
    const int result = value ? ::setenv(key.c_str(), WideToUtf8(value).c_str(), 1) : ::unsetenv(key.c_str());
    if (result != 0) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return result == 0;
}
