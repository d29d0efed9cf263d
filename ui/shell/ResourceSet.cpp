/*
 * Builds two fixed lists that pair an icon id with the resource and size to load it at.
 */
#include "ui/shell/ResourceSet.h"

std::vector<ResourceIcon> OnlineLibraryIcons()
{
    std::vector<ResourceIcon> icons;
    for (int id = 1; id <= 42; ++id) icons.push_back({id, id, 16});
    icons.push_back({201, 201, 16});
    icons.push_back({44, 44, 16});
    icons.push_back({45, 45, 16});
    // Resource 201 is loaded twice, at 16 and at 32.
    icons.push_back({46, 201, 32});
    return icons;
}

std::vector<ResourceIcon> OfflineLibraryIcons()
{
    std::vector<ResourceIcon> icons;
    for (int id = 1; id <= 45; ++id) icons.push_back({id, id, 16});
    icons.push_back({46, 43, 32});
    return icons;
}
