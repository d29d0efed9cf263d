// Product name and version of a library or program file, as its version resource gives them; a
// file without one (the program of another maker, a missing file) cannot be opened.
#pragma once

#include "platform/com/Bstr.h"

class CFileVersionReader {
public:
    virtual bool OpenFromCLSID(REFCLSID clsid) = 0;            // the class's registered server
    virtual bool OpenFromModule(const void* addressInModule) = 0;  // null: the running program
    virtual bool OpenFromFile(const _bstr_t& path) = 0;
    virtual _bstr_t GetFileVersion() = 0;     // empty when not opened
    virtual _bstr_t GetProductVersion() = 0;  // empty when not opened
    virtual _bstr_t GetProductName() = 0;     // empty when not opened
    virtual ~CFileVersionReader() = default;
};

// A new reader that the caller owns and deletes.
CFileVersionReader* CreateFileVersionReader();
