/*
 * Maps a resource number to a picture file in one folder and loads it on request, checking once,
 * at construction, that the folder exists.
 */
#include "ui/shell/ResourceFolder.h"

#include <filesystem>
#include <utility>

#include "platform/base/Utf8.h"
#include "ui/shell/UIUtilities.h"

ResourceFolder::ResourceFolder(std::wstring path) : path_(std::move(path))
{
    std::error_code error;
    // With the error code passed in, an unreadable path yields false instead of an exception.
    loaded_ = !path_.empty() && std::filesystem::is_directory(std::filesystem::path(WideToUtf8(path_)), error);
}

std::wstring ResourceFolder::FileOf(int id, const wchar_t* extension) const
{
    return CombinePath(path_, L"/", std::to_wstring(id) + extension);
}

HICON ResourceFolder::LoadIcon(int id, int size) const
{
    if (!loaded_) return nullptr;
    const std::wstring file = FileOf(id, L".ico");
    return static_cast<HICON>(LoadImageW(nullptr, file.c_str(), IMAGE_ICON, size, size, LR_LOADFROMFILE));
}

HBITMAP ResourceFolder::LoadBitmap(int id) const
{
    if (!loaded_) return nullptr;
    const std::wstring file = FileOf(id, L".bmp");
    // Sizes of 0 without LR_DEFAULTSIZE keep the bitmap's own dimensions.
    return static_cast<HBITMAP>(LoadImageW(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
}
