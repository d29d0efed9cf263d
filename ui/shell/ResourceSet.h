// The icons a control library loads from the resource library.
#pragma once

#include <string>
#include <vector>

// One icon of the map: the id it is kept under, the resource it is loaded from, its size.
struct ResourceIcon {
    int id = 0;
    int resource = 0;
    int size = 16;
};

// What a control library loads: the resource library's name (looked for beside the control
// library first) and the icons its first user loads from it.
struct ResourceSet {
    std::wstring libraryName;
    std::vector<ResourceIcon> icons;
};

// The icon maps of the two control libraries: ids 1 to 42 and the print icon for the online
// control, ids 1 to 45 for the offline one; id 46 is each library's large picture.
std::vector<ResourceIcon> OnlineLibraryIcons();
std::vector<ResourceIcon> OfflineLibraryIcons();
