#include "ui/shell/ResourceLibrary.h"

#include <map>
#include <memory>

#include "ui/shell/ResourceFolder.h"
#include "ui/shell/UIUtilities.h"

namespace {

// Each control library has its own copy of this state (the code is linked into it with hidden
// visibility); only the library's window thread touches it.
struct Resources {
    std::unique_ptr<ResourceFolder> folder;
    int users = 0;
    std::map<int, HICON> icons;
};

Resources& State()
{
    static Resources state;
    return state;
}

const char g_anchor = 0;

bool LoadResourceFolder(const std::wstring& folderName)
{
    Resources& state = State();
    if (state.folder) return true;
    auto folder = std::make_unique<ResourceFolder>(CombinePath(GetModuleDirectory(&g_anchor), L"/", folderName));
    if (!folder->IsLoaded()) folder = std::make_unique<ResourceFolder>(folderName);
    if (folder->IsLoaded()) state.folder = std::move(folder);
    return state.folder != nullptr;
}

void LoadIcons(const std::vector<ResourceIcon>& icons)
{
    Resources& state = State();
    for (const ResourceIcon& icon : icons)
        if (HICON loaded = state.folder->LoadIcon(icon.resource, icon.size)) state.icons[icon.id] = loaded;
}

}  // namespace

void AddRefResources(const ResourceSet& resources)
{
    if (++State().users != 1) return;
    if (LoadResourceFolder(resources.folderName)) LoadIcons(resources.icons);
}

void ReleaseResources()
{
    Resources& state = State();
    if (state.users-- > 1) return;
    for (const auto& [id, icon] : state.icons) DestroyIcon(icon);
    state.icons.clear();
    state.folder.reset();
}

HICON GetResourceIcon(int id)
{
    const auto& icons = State().icons;
    const auto it = icons.find(id);
    return it != icons.end() ? it->second : nullptr;
}

int AddIcon(HICON icon, int id)
{
    auto& icons = State().icons;
    if (id != 0 && icons.contains(id)) return 0;
    if (id == 0) id = icons.empty() ? 1 : icons.rbegin()->first + 1;
    icons[id] = icon;
    return id;
}

int LoadIconFromFile(const std::wstring& path, int id)
{
    HICON icon = static_cast<HICON>(LoadImageW(nullptr, path.c_str(), IMAGE_ICON, 16, 16, LR_LOADFROMFILE));
    if (!icon) return -1;
    return AddIcon(icon, id);
}

std::wstring GetResourceFolder() { return State().folder ? State().folder->GetPath() : std::wstring(); }
