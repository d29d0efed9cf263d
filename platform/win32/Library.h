// Shared libraries loaded by path, their exported functions, and the process's environment
// variables.
#pragma once

#include <string>

#include "platform/win32/Win32Types.h"

using FARPROC = void (*)();

constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
constexpr DWORD ERROR_ENVVAR_NOT_FOUND = 203;

// Loads the library (UTF-8 path on disk) with its symbols resolved at once; a library loaded
// already is counted again. A path is walked and loaded as LibraryFile does, a name without a
// folder looked for as the loader looks; either way what the loader would map with it is judged
// first (LibraryFile). Null on failure, with GetLastError ERROR_MOD_NOT_FOUND.
HMODULE LoadLibraryW(LPCWSTR path);
// With LOAD_LIBRARY_AS_DATAFILE the path names a library's resources, which are a folder of
// files here (a module's own resources are the folder "<module file>.res" beside it): the
// handle stands for that folder, for the resource calls (LoadImage), until FreeLibrary. Null
// with ERROR_MOD_NOT_FOUND when there is no such folder. Without the flag, as LoadLibraryW.
constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x00000002;
HMODULE LoadLibraryExW(LPCWSTR path, HANDLE file, DWORD flags);
// The folder of a module loaded as a data file; empty for any other handle.
std::wstring DataFileFolder(HMODULE module);
// The loader's reason for the calling thread's last failed LoadLibraryW ("...: cannot open
// shared object file: No such file or directory"); empty when none failed.
std::wstring LibraryLoadError();
// The exported function of that name; null with ERROR_PROC_NOT_FOUND.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
// Drops one count of the library (a data file's handle is gone then).
BOOL FreeLibrary(HMODULE module);

// The value's length in characters without the terminator when it fits `size` (it is copied
// then), else the size needed with the terminator; 0 with ERROR_ENVVAR_NOT_FOUND when unset.
DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size);
// Sets the variable for this process and what it starts later; a null value removes it.
BOOL SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value);
