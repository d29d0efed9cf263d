// Icons and bitmaps by resource number from the folder beside the module (the test program's
// "test_platform_atl.res", copied there by the build), and from a folder loaded as a data file.
#include <string>
#include <vector>

#include "platform/com/Module.h"
#include "platform/module/DllModule.h"
#include "platform/win32/Library.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

// The size of an icon's or bitmap's picture and the colour of its top-left pixel.
struct Picture {
    LONG width = 0;
    LONG height = 0;
    // Stays at CLR_INVALID, with a size of 0 × 0, when the picture could not be read, which equals
    // none of the expected pictures.
    COLORREF corner = CLR_INVALID;
};

Picture OfBitmap(HBITMAP bitmap)
{
    Picture p;
    BITMAP info;
    // Fails for a null or foreign handle; the default Picture then makes the comparison in the
    // test fail instead of reading a bad bitmap.
    if (!GetObjectW(bitmap, sizeof info, &info)) return p;
    p.width = info.bmWidth;
    p.height = info.bmHeight;
    HDC dc = CreateCompatibleDC(nullptr);
    // A pixel can be read only through a device context, so the bitmap is selected into a memory
    // one for the moment.
    HGDIOBJ previous = SelectObject(dc, bitmap);
    p.corner = GetPixel(dc, 0, 0);
    // Put back before the context goes, because a bitmap still selected into a context cannot be
    // deleted by the caller.
    SelectObject(dc, previous);
    DeleteDC(dc);
    return p;
}

// GetIconInfo makes new bitmaps for the colour and the mask, and both belong to the caller, so
// they are deleted here. The icon itself stays with whoever passed it in.
Picture OfIcon(HICON icon)
{
    ICONINFO info;
    if (!GetIconInfo(icon, &info)) return {};
    Picture p = OfBitmap(info.hbmColor);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return p;
}

// Typed null pointer for the empty object map: with a length of 0 the span is valid and nothing is
// read through it.
const AtlObjectEntry* NoClasses = nullptr;

class ResourceTest : public CountedControls {
protected:
    CAtlDllModule module{std::span<const AtlObjectEntry>(NoClasses, 0)};
    // Initialised from the module, so it must stay declared after it.
    HINSTANCE instance = module.GetResourceInstance();
};

TEST_F(ResourceTest, IconsAndBitmapsComeByNumberFromTheFolderBesideTheModule)
{
    struct Case {
        WORD id;
        UINT type;
        // A size of 0 × 0 asks for the picture's own size, or for the first image of an icon file;
        // other sizes pick an image or scale the bitmap, as 20 × 10 becomes 16 × 15.
        int cx;
        int cy;
        Picture expected;
    };
    const std::vector<Case> cases = {
        {16, IMAGE_ICON, 16, 16, {16, 16, RGB(255, 0, 0)}},   // the icon file's 16 × 16 image
        {16, IMAGE_ICON, 32, 32, {32, 32, RGB(0, 0, 255)}},   // and its 32 × 32 image
        {16, IMAGE_ICON, 0, 0, {16, 16, RGB(255, 0, 0)}},     // the first image
        {7, IMAGE_ICON, 0, 0, {12, 12, RGB(255, 255, 0)}},    // no icon file: the PNG
        {102, IMAGE_BITMAP, 0, 0, {20, 10, RGB(0, 255, 0)}},  // the bitmap at its own size
        {102, IMAGE_BITMAP, 16, 15, {16, 15, RGB(0, 255, 0)}},
    };
    for (const Case& c : cases) {
        // Without LR_SHARED the caller owns the handle, which is why each round destroys what it
        // loaded.
        HANDLE image = LoadImageW(instance, MAKEINTRESOURCE(c.id), c.type, c.cx, c.cy, LR_DEFAULTCOLOR);
        // An assertion, as the lines below would otherwise measure and destroy a null handle.
        ASSERT_TRUE(image) << c.id;
        Picture p = c.type == IMAGE_ICON ? OfIcon(static_cast<HICON>(image)) : OfBitmap(static_cast<HBITMAP>(image));
        EXPECT_EQ(p.width, c.expected.width) << c.id;
        EXPECT_EQ(p.height, c.expected.height) << c.id;
        EXPECT_EQ(p.corner, c.expected.corner) << c.id;
        // Icons and bitmaps are freed by different calls.
        if (c.type == IMAGE_ICON)
            EXPECT_TRUE(DestroyIcon(static_cast<HICON>(image)));
        else
            EXPECT_TRUE(DeleteObject(image));
    }
    // This call takes no size, so the bitmap must come at its own width of 20.
    HBITMAP bitmap = LoadBitmapW(instance, MAKEINTRESOURCE(102));
    EXPECT_EQ(OfBitmap(bitmap).width, 20);
    DeleteObject(bitmap);
}

TEST_F(ResourceTest, AMissingNumberOrANameIsNoResource)
{
    // Cleared first so that an error left by an earlier call cannot satisfy the check.
    SetLastError(0);
    EXPECT_EQ(LoadImageW(instance, MAKEINTRESOURCE(999), IMAGE_ICON, 16, 16, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    EXPECT_EQ(LoadImageW(instance, L"../16.ico", IMAGE_ICON, 16, 16, 0), nullptr);  // names never reach files
    HANDLE png = LoadImageW(instance, MAKEINTRESOURCE(7), IMAGE_BITMAP, 0, 0, 0);   // no bitmap file: the PNG
    // The same PNG that serves as icon 7 above, recognised by its width of 12.
    EXPECT_EQ(OfBitmap(static_cast<HBITMAP>(png)).width, 12);
    DeleteObject(png);
}

TEST_F(ResourceTest, SharedIconIsOneHandleNeverDestroyed)
{
    HICON first = LoadIconW(instance, MAKEINTRESOURCE(16));
    ASSERT_TRUE(first);
    // LoadIconW shares its icons: asking twice gives the same handle, not a second copy.
    EXPECT_EQ(LoadIconW(instance, MAKEINTRESOURCE(16)), first);
    // A shared icon refuses to be destroyed, and the next line proves that it is still usable
    // after the attempt.
    EXPECT_FALSE(DestroyIcon(first));
    EXPECT_EQ(OfIcon(first).width, 16);
}

TEST_F(ResourceTest, AFolderLoadedAsADataFileGivesItsResources)
{
    // Path of the running program with ".res" added, the folder the build puts beside it.
    const std::wstring folder = ModulePathOf(nullptr) + L".res";
    HMODULE resources = LoadLibraryExW(folder.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(resources);
    EXPECT_EQ(DataFileFolder(resources), folder);
    HANDLE bitmap = LoadImageW(resources, MAKEINTRESOURCE(102), IMAGE_BITMAP, 0, 0, 0);
    EXPECT_EQ(OfBitmap(static_cast<HBITMAP>(bitmap)).height, 10);
    DeleteObject(bitmap);
    EXPECT_TRUE(FreeLibrary(resources));
    // After FreeLibrary the handle is used merely as a key to look up, and it no longer leads to a
    // folder.
    EXPECT_EQ(DataFileFolder(resources), L"");

    SetLastError(0);
    // A folder that does not exist gives no handle, and the error says that the module was not
    // found.
    EXPECT_EQ(LoadLibraryExW((folder + L".missing").c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
}

}  // namespace
}  // namespace quillon::test
