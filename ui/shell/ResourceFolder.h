// A folder of resources standing for a resource library loaded as a data file: its pictures
// are files named by their resource number ("<id>.ico", "<id>.bmp").
#pragma once

#include <string>

#include "platform/ui/Gdi.h"

class ResourceFolder {
public:
    explicit ResourceFolder(std::wstring path);

    bool IsLoaded() const { return loaded_; }
    const std::wstring& GetPath() const { return path_; }
    // The icon of that number at the size asked for (the nearest picture of its file); null
    // when the folder has no such icon.
    HICON LoadIcon(int id, int size) const;
    HBITMAP LoadBitmap(int id) const;
    std::wstring FileOf(int id, const wchar_t* extension) const;

private:
    std::wstring path_;
    bool loaded_ = false;
};
