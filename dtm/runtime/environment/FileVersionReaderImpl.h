#pragma once

#include <optional>

#include "dtm/runtime/environment/FileVersionReader.h"
#include "platform/base/VersionResource.h"

class CFileVersionReaderImpl : public CFileVersionReader {
public:
    bool OpenFromCLSID(REFCLSID clsid) override;
    bool OpenFromModule(const void* addressInModule) override;
    bool OpenFromFile(const _bstr_t& path) override;
    _bstr_t GetFileVersion() override;
    _bstr_t GetProductVersion() override;
    _bstr_t GetProductName() override;

    // The server path registered for the class, or "" when none is.
    static _bstr_t GetServerPath(REFCLSID clsid);

private:
    // The named text of the opened resource, commas turned into full stops for the versions.
    _bstr_t Value(const wchar_t* name, bool version = false) const;

    std::optional<quillon::VersionTexts> texts_;
};
