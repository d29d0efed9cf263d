// Folders and paths of the DTM library: its own folder, absolute paths, path joining, the
// user's application-data folder and folder creation. "/" separates the parts of a path, and
// a path is absolute when it starts with "/".
#pragma once

#include "platform/com/Bstr.h"

// The folder of the module (shared library or program) that holds the given address (null: the
// running program), ending with "/"; empty when the module cannot be found.
_bstr_t GetModuleDirectory(const void* addressInModule);
// True when a file or folder is present at the path.
bool FileExists(const _bstr_t& path);
// The folder ("./" when empty) and the name with one "/" between them, unless the folder
// already ends with one. The name is taken as it is.
_bstr_t CombinePath(const _bstr_t& folder, const _bstr_t& name);
// The first part and the second with one "/" between them, unless the first already ends with
// one ("/" and the second for an empty first part).
_bstr_t CombineUrlPath(const _bstr_t& first, const _bstr_t& second);

class CDirectoryHelper {
public:
    virtual ~CDirectoryHelper() = default;

    // The folder of the DTM library, ending with "/".
    static _bstr_t GetModuleFolder();
    // An absolute path unchanged; any other joined to the library's folder.
    static _bstr_t GetAbsolutePath(const _bstr_t& path);
    // Creates the folder and its missing parents; true only when it was created, so an
    // existing folder answers false.
    static bool CreateDirectory(const _bstr_t& path);
    // $XDG_DATA_HOME (when absolute), else ~/.local/share; empty when neither is known.
    static _bstr_t GetAppDataFolder();
};
