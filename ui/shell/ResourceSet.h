// The icons a control library loads from its resource folder.
#pragma once

#include <string>
#include <vector>

// One icon of the map: the id it is kept under, the resource it is loaded from, its size.
struct ResourceIcon {
    int id = 0;
    int resource = 0;
    int size = 16;
};

// What a library loads: the name of its resource folder and the icons its first user loads.
struct ResourceSet {
    std::wstring folderName;
    std::vector<ResourceIcon> icons;
};
