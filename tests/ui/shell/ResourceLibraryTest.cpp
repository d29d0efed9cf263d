#include <gtest/gtest.h>

#include "platform/ui/Gdi.h"
#include "tests/ui/shell/FakeControlDtm.h"
#include "ui/shell/ResourceLibrary.h"

namespace uishelltest {
namespace {

// The online library's icon map, loaded from the icons in the source tree.
ResourceSet OnlineSet()
{
    ResourceSet set{SourceResourceLibrary(), {}};
    for (int id = 1; id <= 42; ++id) set.icons.push_back({id, id, 16});
    set.icons.push_back({201, 201, 16});
    set.icons.push_back({44, 44, 16});
    set.icons.push_back({45, 45, 16});
    set.icons.push_back({46, 201, 32});
    return set;
}

int IconWidth(HICON icon)
{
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
    HICON copy = static_cast<HICON>(CopyImage(GetResourceIcon(5), IMAGE_ICON, 16, 16, 0));
    EXPECT_EQ(AddIcon(copy, 0), 202);
    EXPECT_EQ(LoadIconFromFile(L"/nonexistent.ico", 0), -1);
    ReleaseResources();
    EXPECT_NE(GetResourceIcon(5), nullptr);
    ReleaseResources();
    EXPECT_EQ(GetResourceIcon(5), nullptr);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), before);
}

TEST(ResourceLibrary, MissingFolderLeavesTheMapEmpty)
{
    AddRefResources({L"/nonexistent-resources", {{1, 1, 16}}});
    EXPECT_EQ(GetResourceIcon(1), nullptr);
    ReleaseResources();
}

}  // namespace
}  // namespace uishelltest
