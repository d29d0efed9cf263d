// Resources by number: files in a folder of the module (see LoadImageW in Gdi.h).
#include <array>
#include <filesystem>

#include "platform/base/Utf8.h"
#include "platform/com/Module.h"
#include "platform/ui/Backing.h"
#include "platform/win32/Library.h"

namespace quillon::ui::detail {

namespace {

// The folder from DataFileFolder wins; otherwise it is the module's path with ".res" appended, as
// in "app.so.res". Empty when neither is known.
std::filesystem::path FolderOf(HINSTANCE instance)
{
    if (std::wstring folder = DataFileFolder(instance); !folder.empty()) return WideToUtf8(folder);
    const std::wstring module = ModulePathOf(instance);
    if (module.empty()) return {};
    return WideToUtf8(module + L".res");
}

}  // namespace

std::wstring ResourceFile(HINSTANCE instance, LPCWSTR name, UINT type)
{
    // Only a number disguised as a pointer is accepted; a real string pointer must not reach the
    // conversion to digits below.
    if (!name || !IS_INTRESOURCE(name)) return {};
    const std::filesystem::path folder = FolderOf(instance);
    if (folder.empty()) return {};
    const std::string id = std::to_string(reinterpret_cast<UINT_PTR>(name));
    // The order is the preference: bitmap 101 with both 101.png and 101.ico present gives 101.png.
    static constexpr std::array<const char*, 3> kIconKinds{".ico", ".png", ".bmp"};
    static constexpr std::array<const char*, 3> kBitmapKinds{".bmp", ".png", ".ico"};
    // With an error code, a failed lookup counts as no file instead of throwing.
    std::error_code error;
    for (const char* extension : type == IMAGE_BITMAP ? kBitmapKinds : kIconKinds) {
        const std::filesystem::path file = folder / (id + extension);
        if (std::filesystem::is_regular_file(file, error)) return Utf8ToWide(file.string());
    }
    return {};
}

}  // namespace quillon::ui::detail
