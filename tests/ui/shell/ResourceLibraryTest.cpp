/*
 * Checks the icon map that controls share: it is filled through AddRefResources, read by number,
 * and emptied when the last user calls ReleaseResources. The map outlives a single test, so each
 * test has to pair its AddRefResources and ReleaseResources calls.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/ui/Gdi.h"
#include "tests/ui/shell/FakeControlDtm.h"
#include "ui/shell/ResourceLibrary.h"
#include "ui/shell/ResourceSet.h"

namespace uishelltest {
namespace {

// A library's own icon map, loaded from the icons in the source tree.
ResourceSet SourceSet(std::vector<ResourceIcon> icons) { return {SourceResourceLibrary(), std::move(icons)}; }
ResourceSet OnlineSet() { return SourceSet(OnlineLibraryIcons()); }

int IconWidth(HICON icon)
{
    // GetIconInfo creates a colour and a mask bitmap that the caller owns, so both are deleted
    // after measuring. A width of 0 means the handle could not be read.
    ICONINFO info;
    if (!GetIconInfo(icon, &info)) return 0;
    BITMAP bitmap{};
    GetObjectW(info.hbmColor, sizeof bitmap, &bitmap);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return bitmap.bmWidth;
}

TEST(ResourceLibrary, IconsAreLoadedByNumberAndFreedByTheLastUser)
{
    const DWORD before = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    AddRefResources(OnlineSet());
    AddRefResources(OnlineSet());  // a second control shares the first one's load
    for (int id : {1, 5, 16, 29, 30, 31, 34, 42, 44, 45, 201}) {
        ASSERT_NE(GetResourceIcon(id), nullptr) << id;
        EXPECT_EQ(IconWidth(GetResourceIcon(id)), 16) << id;
    }
    EXPECT_EQ(IconWidth(GetResourceIcon(46)), 32);
    EXPECT_EQ(GetResourceIcon(43), nullptr);
    EXPECT_EQ(AddIcon(GetResourceIcon(5), 5), 0);
    // Passing 0 lets the map choose the number: 202, one above the 201 checked earlier. The test
    // never destroys the copy, so the final object count only matches if the map frees it.
    HICON copy = static_cast<HICON>(CopyImage(GetResourceIcon(5), IMAGE_ICON, 16, 16, 0));
    EXPECT_EQ(AddIcon(copy, 0), 202);
    EXPECT_EQ(LoadIconFromFile(L"/nonexistent.ico", 0), -1);
    ReleaseResources();
    EXPECT_NE(GetResourceIcon(5), nullptr);
    ReleaseResources();
    EXPECT_EQ(GetResourceIcon(5), nullptr);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), before);
}

TEST(ResourceLibrary, TheOfflineMapHoldsItsOwnIconsAndLargePicture)
{
    AddRefResources(SourceSet(OfflineLibraryIcons()));
    for (int id = 1; id <= 45; ++id) {
        ASSERT_NE(GetResourceIcon(id), nullptr) << id;
        EXPECT_EQ(IconWidth(GetResourceIcon(id)), 16) << id;
    }
    EXPECT_EQ(IconWidth(GetResourceIcon(46)), 32);
    EXPECT_EQ(GetResourceIcon(201), nullptr) << "the print icon is the online control's";
    ReleaseResources();
}

TEST(ResourceLibrary, MissingFolderLeavesTheMapEmpty)
{
    AddRefResources({L"/nonexistent-resources", {{1, 1, 16}}});
    EXPECT_EQ(GetResourceIcon(1), nullptr);
    // Needed although no icon was loaded, to pair the call above.
    ReleaseResources();
}

}  // namespace
}  // namespace uishelltest
