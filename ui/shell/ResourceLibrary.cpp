#include "ui/shell/ResourceLibrary.h"

#include <map>

#include "platform/win32/Library.h"
#include "ui/shell/UIUtilities.h"

namespace {

// Each control library has its own copy of this state (the code is linked into it with hidden
// visibility); only the library's window thread touches it.
struct Resources {
    HMODULE library = nullptr;
    int users = 0;
    std::map<int, HICON> icons;
};

Resources& State()
{
    static Resources state;
    return state;
}

const char g_anchor = 0;

// The resource library beside the control library, else wherever the name alone finds it.
bool LoadResourceLibrary(const std::wstring& name)
{
    Resources& state = State();
    if (state.library) return true;
    const std::wstring besideUs = CombinePath(GetModuleDirectory(&g_anchor), L"/", name);
    state.library = LoadLibraryExW(besideUs.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!state.library) state.library = LoadLibraryExW(name.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    return state.library != nullptr;
}

void LoadIcons(const std::vector<ResourceIcon>& icons)
{
    Resources& state = State();
    for (const ResourceIcon& icon : icons) {
        HANDLE loaded = LoadImageW(state.library, MAKEINTRESOURCEW(static_cast<WORD>(icon.resource)), IMAGE_ICON,
                                   icon.size, icon.size, LR_DEFAULTCOLOR);
        if (loaded) state.icons[icon.id] = static_cast<HICON>(loaded);
    }
}

}  // namespace

void AddRefResources(const ResourceSet& resources)
{
    if (++State().users != 1) return;
    if (LoadResourceLibrary(resources.libraryName)) LoadIcons(resources.icons);
}

void ReleaseResources()
{
    Resources& state = State();
    if (state.users-- > 1) return;
    for (const auto& [id, icon] : state.icons) DestroyIcon(icon);
    state.icons.clear();
    if (state.library) FreeLibrary(state.library);
    state.library = nullptr;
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

HINSTANCE GetControlModuleInstance()
{
    // Any address inside the library names it; this code is linked into each library.
    static const char anchor = 0;
    return reinterpret_cast<HINSTANCE>(const_cast<char*>(&anchor));
}
