// The built control libraries as COM servers: registration into a temporary class registry,
// creation by ProgID, and one online and one offline control open in one process.
#include <gtest/gtest.h>

#include <filesystem>

#include "dtm/interfaces/IUpdateUI.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Guid.h"
#include "platform/com/OleInPlace.h"
#include "platform/fdt/IDtmActiveXControl.h"
#include "platform/ui/Gdi.h"
#include "platform/win32/Library.h"
#include "tests/platform/com/TempRegistry.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace uishelltest {
namespace {

namespace reg = quillon::com::registry;

using ServerCall = HRESULT (*)();

std::wstring LibraryPath(const char* name)
{
    // Appended in place: GCC 12 warns falsely about the temporaries of a chain of operator+.
    std::string path = QUILLON_UI_LIBRARY_DIR "/lib";
    path.append(name).append(".so");
    return Utf8ToWide(path);
}

HRESULT CallExport(const std::wstring& path, const char* name)
{
    HMODULE module = LoadLibraryW(path.c_str());
    if (!module) return E_FAIL;
    auto call = reinterpret_cast<ServerCall>(GetProcAddress(module, name));
    // The library stays loaded, as the class registry keeps the libraries it loads: unloading one
    // that has thread-local data leaves the sanitizer's leak check stale records at exit.
    return call ? call() : E_FAIL;
}

std::wstring Value(const std::wstring& key, const std::wstring& name = L"")
{
    std::wstring value;
    return SUCCEEDED(reg::GetValue(key, name, value)) ? value : L"<missing>";
}

class ControlModuleTest : public testing::Test {
protected:
    TempRegistry registry;
};

TEST_F(ControlModuleTest, RegistersTheControlKeysAndRemovesThem)
{
    const std::wstring path = LibraryPath("QuillonOnline");
    ASSERT_EQ(CallExport(path, "DllRegisterServer"), S_OK);
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(L"QuillonOnline.UICtrl", &clsid), S_OK);
    const std::wstring key = L"CLSID\\" + GuidToString(clsid);
    EXPECT_EQ(Value(key), L"QuillonOnline.UICtrl Class");
    EXPECT_EQ(Value(key + L"\\ProgID"), L"QuillonOnline.UICtrl.1");
    EXPECT_EQ(Value(key + L"\\VersionIndependentProgID"), L"QuillonOnline.UICtrl");
    EXPECT_EQ(Value(key + L"\\InprocServer32"), path);
    EXPECT_EQ(Value(key + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
    EXPECT_TRUE(reg::KeyExists(key + L"\\Control"));
    EXPECT_EQ(Value(key + L"\\ToolboxBitmap32"), path + L", 102");
    EXPECT_EQ(Value(key + L"\\MiscStatus"), L"0");
    EXPECT_EQ(Value(key + L"\\MiscStatus\\1"), L"131473");
    EXPECT_EQ(Value(key + L"\\Version"), L"1.0");
    const std::wstring appId = Value(key, L"AppID");
    EXPECT_EQ(Value(L"AppID\\" + appId), L"QuillonOnline");
    EXPECT_EQ(Value(L"AppID\\QuillonOnline.DLL", L"AppID"), appId);
    EXPECT_EQ(Value(L"QuillonOnline.UICtrl\\CurVer"), L"QuillonOnline.UICtrl.1");

    // The library's own resources are beside it, and the resource library beside both.
    for (const char* file : {".res/102.bmp", ".res/201.ico", ".res/202.ico"})
        EXPECT_TRUE(std::filesystem::exists(WideToUtf8(path) + file)) << file;
    HMODULE resources = LoadLibraryExW(Utf8ToWide(QUILLON_UI_LIBRARY_DIR "/RavelinResources_1.2.1.dll").c_str(),
                                       nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(resources, nullptr);
    HANDLE help = LoadImageW(resources, MAKEINTRESOURCEW(201), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR);
    EXPECT_NE(help, nullptr);
    DestroyIcon(static_cast<HICON>(help));
    FreeLibrary(resources);

    ASSERT_EQ(CallExport(path, "DllUnregisterServer"), S_OK);
    EXPECT_FALSE(reg::KeyExists(key));
    EXPECT_FALSE(reg::KeyExists(L"QuillonOnline.UICtrl"));
    EXPECT_FALSE(reg::KeyExists(L"AppID\\QuillonOnline.DLL"));
}

TEST_F(ControlModuleTest, OnlineAndOfflineAreTwoClassesOpenTogether)
{
    ASSERT_EQ(CallExport(LibraryPath("QuillonOnline"), "DllRegisterServer"), S_OK);
    ASSERT_EQ(CallExport(LibraryPath("QuillonOffline"), "DllRegisterServer"), S_OK);
    CLSID online{}, offline{};
    ASSERT_EQ(CLSIDFromProgID(L"QuillonOnline.UICtrl", &online), S_OK);
    ASSERT_EQ(CLSIDFromProgID(L"QuillonOffline.UICtrl", &offline), S_OK);
    EXPECT_NE(online, offline);
    EXPECT_NE(Value(L"CLSID\\" + GuidToString(online), L"AppID"), Value(L"CLSID\\" + GuidToString(offline), L"AppID"));

    const DWORD user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    const std::size_t widgets = quillon::ui::WidgetCount();
    HWND frame =
        CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    {
        std::vector<ComPtr<IOleObject>> controls;
        for (const CLSID& clsid : {online, offline}) {
            ComPtr<IOleObject> control;
            ASSERT_EQ(CoCreateInstance(clsid, control), S_OK);
            const RECT position{0, 0, 400, 600};
            ASSERT_EQ(control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, frame, &position), S_OK);
            ComPtr<IDtmActiveXControl> fdt;
            EXPECT_EQ(control.As(fdt), S_OK);
            ComPtr<IUpdateUI> notices;
            EXPECT_EQ(control.As(notices), S_OK);
            CLSID own{};
            EXPECT_EQ(control->GetUserClassID(&own), S_OK);
            EXPECT_EQ(own, clsid);
            controls.push_back(control);
        }
        quillon::test::PumpPending();
        // The print request is the online control's own message; the offline control ignores it.
        std::vector<LRESULT> printAnswers;
        for (ComPtr<IOleObject>& control : controls) {
            ComPtr<IOleInPlaceObject> inPlace;
            ASSERT_EQ(control.As(inPlace), S_OK);
            HWND controlWindow = nullptr;
            ASSERT_EQ(inPlace->GetWindow(&controlWindow), S_OK);
            printAnswers.push_back(SendMessageW(controlWindow, 0x9020, 0, 0));
            // Each library's splitter works with its own copy of the window classes: the tree is laid out.
            HWND splitter = GetWindow(controlWindow, GW_CHILD);
            HWND tree = splitter ? GetWindow(splitter, GW_CHILD) : nullptr;
            RECT treeRect{};
            ASSERT_TRUE(tree && GetWindowRect(tree, &treeRect));
            EXPECT_GT(treeRect.right - treeRect.left, 50);
        }
        EXPECT_EQ(printAnswers, (std::vector<LRESULT>{1, 0}));
        // Each library loaded its own icons from the folder beside it: more user objects now.
        EXPECT_GT(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), user + 2);
        for (ComPtr<IOleObject>& control : controls) EXPECT_EQ(control->Close(OLECLOSE_NOSAVE), S_OK);
    }
    DestroyWindow(frame);
    quillon::test::PumpPending();
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), user);
    EXPECT_EQ(quillon::ui::WidgetCount(), widgets);
    EXPECT_TRUE(CoAllLibrariesUnloadable());
}

}  // namespace
}  // namespace uishelltest
