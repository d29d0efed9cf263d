// The built control libraries as COM servers: registration into a temporary class registry with
// the library's type library and proxy/stub, creation by ProgID, the control object's interfaces
// as a container uses them, and one online and one offline control open in one process.
#include <gtest/gtest.h>

#include <filesystem>
#include <type_traits>

#include "dtm/interfaces/IUpdateUI.h"
#include "platform/atl/CompositeControl.h"
#include "platform/atl/OleControl.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Guid.h"
#include "platform/com/OleInPlace.h"
#include "platform/fdt/IDtm.h"
#include "platform/fdt/IDtmActiveXControl.h"
#include "platform/ui/Gdi.h"
#include "platform/win32/Library.h"
#include "tests/platform/com/TempRegistry.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/shell/FakeControlDtm.h"
#include "ui/shell/IUICtrl.h"

namespace uishelltest {
namespace {

namespace reg = quillon::com::registry;

// Each library numbers IUICtrl itself: the type names no id a query could take for IDispatch's.
static_assert(!std::is_convertible_v<decltype(IUICtrl::iid), IID>, "IUICtrl::iid is no IID");
using quillon::test::Pixels;
using quillon::test::PixelsOf;

using ServerCall = HRESULT (*)();

// The name passed in is the bare base name: "QuillonOnline" becomes libQuillonOnline.so in the
// build's library folder. The registration tests compare this exact text with what the library
// writes under InprocServer32 and win32, so both must spell the path alike.
std::wstring LibraryPath(const char* name)
{
    // Appended in place: GCC 12 warns falsely about the temporaries of a chain of operator+.
    std::string path = QUILLON_UI_LIBRARY_DIR "/lib";
    path.append(name).append(".so");
    return Utf8ToWide(path);
}

// Calls a parameterless export such as DllRegisterServer straight from the library file, without
// going through the class registry. A library that does not load and an export that is not found
// both come back as E_FAIL.
HRESULT CallExport(const std::wstring& path, const char* name)
{
    HMODULE module = LoadLibraryW(path.c_str());
    if (!module) return E_FAIL;
    auto call = reinterpret_cast<ServerCall>(GetProcAddress(module, name));
    // The library stays loaded, as the class registry keeps the libraries it loads: unloading one
    // that has thread-local data leaves the sanitizer's leak check stale records at exit.
    return call ? call() : E_FAIL;
}

// Reads a registry value as text, the key's default value when no name is given. A value that
// cannot be read gives the marker "<missing>" instead of an empty string, so an absent key shows
// up plainly in a failed comparison.
std::wstring Value(const std::wstring& key, const std::wstring& name = L"")
{
    std::wstring value;
    return SUCCEEDED(reg::GetValue(key, name, value)) ? value : L"<missing>";
}

class ControlModuleTest : public testing::Test {
protected:
    // gtest builds a new fixture for each test, so a test starts with its own registry object and
    // has to register the libraries it uses itself.
    TempRegistry registry;
};

TEST_F(ControlModuleTest, RegistersTheControlKeysAndRemovesThem)
{
    const std::wstring path = LibraryPath("QuillonOnline");
    ASSERT_EQ(CallExport(path, "DllRegisterServer"), S_OK);
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(L"QuillonOnline.UICtrl", &clsid), S_OK);
    // The class id is looked up through the ProgID instead of being written into the test. The key
    // is kept as text because the checks after unregistering still need it, when the ProgID no
    // longer leads to it.
    const std::wstring key = L"CLSID\\" + GuidToString(clsid);
    EXPECT_EQ(Value(key), L"QuillonOnline.UICtrl Class");
    EXPECT_EQ(Value(key + L"\\ProgID"), L"QuillonOnline.UICtrl.1");
    EXPECT_EQ(Value(key + L"\\VersionIndependentProgID"), L"QuillonOnline.UICtrl");
    EXPECT_EQ(Value(key + L"\\InprocServer32"), path);
    EXPECT_EQ(Value(key + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
    EXPECT_TRUE(reg::KeyExists(key + L"\\Control"));
    // The number after the comma is the resource id of the toolbox picture; the same 102 is looked
    // for below as a .bmp file beside the library.
    EXPECT_EQ(Value(key + L"\\ToolboxBitmap32"), path + L", 102");
    EXPECT_EQ(Value(key + L"\\MiscStatus"), L"0");
    // The subkey 1 is the content aspect, DVASPECT_CONTENT. The same number must come back from
    // GetMiscStatus and QuickActivate of a live control, so a change to it has to be made in all
    // these places.
    EXPECT_EQ(Value(key + L"\\MiscStatus\\1"), L"131473");
    EXPECT_EQ(Value(key + L"\\Version"), L"1.0");
    // The application id is checked in both directions: the class names the AppID key, and the key
    // with the module's file name leads back to the same id.
    const std::wstring appId = Value(key, L"AppID");
    EXPECT_EQ(Value(L"AppID\\" + appId), L"QuillonOnline");
    EXPECT_EQ(Value(L"AppID\\QuillonOnline.DLL", L"AppID"), appId);
    EXPECT_EQ(Value(L"QuillonOnline.UICtrl\\CurVer"), L"QuillonOnline.UICtrl.1");

    // The library's own resources are beside it, and the resource library beside both.
    for (const char* file : {".res/102.bmp", ".res/201.ico", ".res/202.ico"})
        EXPECT_TRUE(std::filesystem::exists(WideToUtf8(path) + file)) << file;
    // Loaded as a data file, the library serves only its resources and none of its code is run.
    HMODULE resources = LoadLibraryExW(Utf8ToWide(QUILLON_UI_LIBRARY_DIR "/RavelinResources_1.2.1.dll").c_str(),
                                       nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(resources, nullptr);
    HANDLE help = LoadImageW(resources, MAKEINTRESOURCEW(201), IMAGE_ICON, 32, 32, LR_DEFAULTCOLOR);
    EXPECT_NE(help, nullptr);
    // The icon was loaded without LR_SHARED, so it belongs to the test and has to be destroyed
    // here.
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

    // Both counts are taken before the frame exists and compared for equality after it is
    // destroyed, so a single window or icon left behind by a control fails the test.
    const DWORD user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    const std::size_t widgets = quillon::ui::WidgetCount();
    HWND frame =
        CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    {
        // The vector holds the controls open side by side. The block around it ends their
        // references before the frame is destroyed and the counts are compared.
        std::vector<ComPtr<IOleObject>> controls;
        for (const CLSID& clsid : {online, offline}) {
            ComPtr<IOleObject> control;
            ASSERT_EQ(CoCreateInstance(clsid, control), S_OK);
            const RECT position{0, 0, 400, 600};
            // The control is activated without a client site; the frame window and the rectangle
            // are all it gets to place itself.
            ASSERT_EQ(control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, frame, &position), S_OK);
            ComPtr<IDtmActiveXControl> fdt;
            EXPECT_EQ(control.As(fdt), S_OK);
            ComPtr<IUpdateUI> notices;
            EXPECT_EQ(control.As(notices), S_OK);
            CLSID own{};
            // The object must report the class it was created from, which shows that the two
            // libraries in one process do not answer for each other.
            EXPECT_EQ(control->GetUserClassID(&own), S_OK);
            EXPECT_EQ(own, clsid);
            controls.push_back(control);
        }
        quillon::test::PumpPending();
        // The print request is the online control's own message; the offline control ignores it.
        std::vector<LRESULT> printAnswers;
        // The controls are visited in the order of their creation, online first, which is what
        // gives the expected answers 1 and 0 their order.
        for (ComPtr<IOleObject>& control : controls) {
            ComPtr<IOleInPlaceObject> inPlace;
            ASSERT_EQ(control.As(inPlace), S_OK);
            HWND controlWindow = nullptr;
            ASSERT_EQ(inPlace->GetWindow(&controlWindow), S_OK);
            printAnswers.push_back(SendMessageW(controlWindow, 0x9020, 0, 0));
            // Each library's splitter works with its own copy of the window classes: the tree is laid out.
            HWND splitter = GetWindow(controlWindow, GW_CHILD);
            // The splitter is taken to be the control window's first child and the tree the
            // splitter's first child, so another window placed in front of either would break this
            // lookup.
            HWND tree = splitter ? GetWindow(splitter, GW_CHILD) : nullptr;
            RECT treeRect{};
            ASSERT_TRUE(tree && GetWindowRect(tree, &treeRect));
            EXPECT_GT(treeRect.right - treeRect.left, 50);
        }
        EXPECT_EQ(printAnswers, (std::vector<LRESULT>{1, 0}));
        // Each library loaded its own icons from the folder beside it: more user objects now.
        EXPECT_GT(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), user + 2);
        // Each control is closed before its last reference goes, so its windows are gone by the
        // time the vector releases it.
        for (ComPtr<IOleObject>& control : controls) EXPECT_EQ(control->Close(OLECLOSE_NOSAVE), S_OK);
    }
    DestroyWindow(frame);
    quillon::test::PumpPending();
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), user);
    EXPECT_EQ(quillon::ui::WidgetCount(), widgets);
    // This can hold only after the block above has released the controls, since a living object
    // keeps its library in use.
    EXPECT_TRUE(CoAllLibrariesUnloadable());
}

// One control library, as its own cases name it.
struct LibraryCase {
    const char* name;  // the library file's base name
    const wchar_t* progId;
    // The text expected as the default value of the type library's 1.0 key.
    const wchar_t* typeLibrary;
    // Registered next to the library under test, to show that removing one leaves the other's keys
    // alone.
    const char* other;  // the other control library
};

const LibraryCase kLibraries[] = {
    {"QuillonOnline", L"QuillonOnline.UICtrl", L"QuillonOnline 1.0 Type Library", "QuillonOffline"},
    {"QuillonOffline", L"QuillonOffline.UICtrl", L"QuillonOffline 1.0 Type Library", "QuillonOnline"},
};

// The interfaces registered as described in the type library libid.
std::vector<std::wstring> InterfacesOf(const std::wstring& libid)
{
    // The link runs from the interface to its library, so all the keys under Interface are
    // searched for those whose TypeLib value is this libid. An interface without that value reads
    // as "<missing>" and does not match a real libid.
    std::vector<std::wstring> found;
    for (const std::wstring& iid : reg::SubKeys(L"Interface"))
        if (Value(L"Interface\\" + iid + L"\\TypeLib") == libid) found.push_back(iid);
    return found;
}

class ControlLibraryTest : public ControlModuleTest, public testing::WithParamInterface<LibraryCase> {
protected:
    std::wstring Path() const { return LibraryPath(GetParam().name); }
    // Works only while the library is registered, because it goes through the ProgID; callers keep
    // the result for checks made after unregistering. The check inside is an EXPECT, as a gtest
    // ASSERT cannot be used in a function that returns a value.
    std::wstring ClassKey() const
    {
        CLSID clsid{};
        EXPECT_EQ(CLSIDFromProgID(GetParam().progId, &clsid), S_OK);
        return L"CLSID\\" + GuidToString(clsid);
    }
};

TEST_P(ControlLibraryTest, RegistrationWritesTheTypeLibraryAndProxyStubAndRemovesThemLast)
{
    ASSERT_EQ(CallExport(Path(), "DllRegisterServer"), S_OK);
    // With both libraries registered, the removal below has something of the other's that it could
    // wrongly take along.
    ASSERT_EQ(CallExport(LibraryPath(GetParam().other), "DllRegisterServer"), S_OK);
    const std::wstring classKey = ClassKey();
    const std::wstring libid = Value(classKey + L"\\TypeLib");
    EXPECT_EQ(Value(classKey + L"\\Version"), L"1.0");
    EXPECT_EQ(Value(L"TypeLib\\" + libid + L"\\1.0"), GetParam().typeLibrary);
    EXPECT_EQ(Value(L"TypeLib\\" + libid + L"\\1.0\\0\\win32"), Path());
    const std::vector<std::wstring> interfaces = InterfacesOf(libid);
    // Fatal on purpose, because the next line uses the first element.
    ASSERT_EQ(interfaces.size(), 1u) << "the dual IUICtrl alone";
    const std::wstring key = L"Interface\\" + interfaces[0];
    EXPECT_EQ(Value(key), L"IUICtrl");
    // This is the class id of the system's automation marshaler, which works from the type
    // library. That is why the interface key also needs its TypeLib subkey with the version
    // checked next.
    EXPECT_EQ(Value(key + L"\\ProxyStubClsid32"), L"{00020424-0000-0000-C000-000000000046}");
    EXPECT_EQ(Value(key + L"\\TypeLib", L"Version"), L"1.0");

    // The other library's ids are read before this one is unregistered, so the later checks do not
    // depend on what the removal did to the registry.
    const std::wstring otherClassKey = L"CLSID\\" + Value(Utf8ToWide(GetParam().other) + L".UICtrl\\CLSID");
    const std::wstring otherLibid = Value(otherClassKey + L"\\TypeLib");
    // Were the two libids equal, unregistering one library would remove the type library entry of
    // both.
    EXPECT_NE(otherLibid, libid);
    ASSERT_EQ(CallExport(Path(), "DllUnregisterServer"), S_OK);
    EXPECT_FALSE(reg::KeyExists(L"TypeLib\\" + libid));
    EXPECT_FALSE(reg::KeyExists(key));
    EXPECT_FALSE(reg::KeyExists(classKey));
    // The other library's own type library and interface stay registered.
    EXPECT_TRUE(reg::KeyExists(L"TypeLib\\" + otherLibid + L"\\1.0\\0\\win32"));
    EXPECT_EQ(InterfacesOf(otherLibid).size(), 1u);
}

// A container's sink: how often it heard of a new picture and of new data.
class RecordingSink : public ComObject<RecordingSink, IAdviseSink> {
public:
    // Only the call is counted; the format and the medium are not looked at.
    void OnDataChange(FORMATETC*, STGMEDIUM*) override { ++dataChanges; }
    void OnViewChange(DWORD, LONG) override { ++viewChanges; }
    int dataChanges = 0;
    int viewChanges = 0;
};

// A marker for pixels nobody painted: a point that still has this colour was not reached by the
// drawing. The check relies on the control not using the colour itself at the tested points.
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// The control drawn through its view object into bounds of a bitmap that is magenta around them.
Pixels DrawnPixels(IViewObject* view, const RECT& bounds, HRESULT& hr)
{
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made compatible with the screen and not with the new memory DC, which starts out with a
    // monochrome bitmap and would give a bitmap without colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 300, 200);
    ReleaseDC(nullptr, screen);
    HGDIOBJ former = SelectObject(dc, bitmap);
    const RECT all{0, 0, 300, 200};
    HBRUSH magenta = CreateSolidBrush(kMagenta);
    FillRect(dc, &all, magenta);
    DeleteObject(magenta);
    hr = view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, nullptr, dc, &bounds, nullptr, nullptr, 0);
    // The bitmap is taken out of the DC before the DC is deleted and before its pixels are read,
    // and it is deleted only once they have been read.
    SelectObject(dc, former);
    DeleteDC(dc);
    Pixels pixels = PixelsOf(bitmap);
    DeleteObject(bitmap);
    return pixels;
}

// Asks for one interface by id, as a container does.
template <class I>
ComPtr<I> Ask(IUnknown* control, REFIID iid = I::iid)
{
    // The pointer owns the reference that QueryInterface hands out, so in a call such as
    // Ask<IOleWindow>(control)->GetWindow the interface is released at the end of the statement.
    // The id can differ from I's own, which lets an interface known only at run time be held as
    // IUnknown.
    ComPtr<I> answer;
    EXPECT_EQ(control->QueryInterface(iid, reinterpret_cast<void**>(&answer)), S_OK) << WideToUtf8(GuidToString(iid));
    return answer;
}

// Extents are in HIMETRIC units, hundredths of a millimetre, not pixels: 9000 is 9 cm.
SIZEL ExtentOf(IOleObject* ole)
{
    SIZEL size{};
    EXPECT_EQ(ole->GetExtent(DVASPECT_CONTENT, &size), S_OK);
    return size;
}

TEST_P(ControlLibraryTest, AnswersEachInterfaceInTurnAndEachDoesItsWork)
{
    ASSERT_EQ(CallExport(Path(), "DllRegisterServer"), S_OK);
    CLSID clsid{};
    ASSERT_EQ(CLSIDFromProgID(GetParam().progId, &clsid), S_OK);
    const std::vector<std::wstring> interfaces = InterfacesOf(Value(L"CLSID\\" + GuidToString(clsid) + L"\\TypeLib"));
    ASSERT_EQ(interfaces.size(), 1u);
    // The id of the library's own IUICtrl is read from the registry, because the type carries no
    // IID that could be used in a query.
    IID ownInterface{};
    ASSERT_TRUE(GuidFromString(interfaces[0], ownInterface));

    const DWORD gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    const DWORD user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    HWND frame =
        CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    {
        ComPtr<IUnknown> control;
        ASSERT_EQ(CoCreateInstance(clsid, control), S_OK);
        ComPtr<IOleObject> placing;
        ASSERT_EQ(control.As(placing), S_OK);
        // Taken before activation and compared with the view object's extent afterwards, so
        // placing the control at 600 by 450 pixels must not alter its natural extent.
        const SIZEL natural = ExtentOf(placing);
        const RECT position{0, 0, 600, 450};
        ASSERT_EQ(placing->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, frame, &position), S_OK);
        // The control's window is the only child of the frame so far, so the first child is the
        // one.
        HWND window = GetWindow(frame, GW_CHILD);
        ComPtr<FakeControlDtm> dtm = MakeFakeDtm();
        ComPtr<IDtmActiveXControl> binding;
        ASSERT_EQ(control.As(binding), S_OK);
        VARIANT_BOOL bound = VARIANT_FALSE;
        ASSERT_EQ(binding->Init(_bstr_t(L"invoke-1"), _bstr_t(kFunctionCall), dtm.get(), &bound), S_OK);
        // The HRESULT alone does not say that the binding worked; the control's answer is in the
        // out parameter.
        ASSERT_EQ(bound, VARIANT_TRUE);
        quillon::test::PumpPending();

        // IUICtrl, the library's own dual interface, is the object's identity.
        ComPtr<IUnknown> own = Ask<IUnknown>(control, ownInterface);
        // COM identity is compared by the IUnknown pointer, so equal addresses mean that this
        // interface is the one the object answers IUnknown with.
        EXPECT_EQ(own.get(), control.get());
        // IDispatch is the notification interface's (checked with IUpdateUI below).
        ComPtr<IDispatch> dispatch = Ask<IDispatch>(control);

        ComPtr<IViewObjectEx> viewEx = Ask<IViewObjectEx>(control);
        DWORD status = 0;
        EXPECT_EQ(viewEx->GetViewStatus(&status), S_OK);
        EXPECT_EQ(status, VIEWSTATUS_OPAQUE | VIEWSTATUS_SOLIDBKGND);
        const RECT hitBounds{0, 0, 100, 100};
        // The start value 7 is neither of the expected results, so a call that left the variable
        // unwritten would fail the check.
        DWORD hit = 7;
        EXPECT_EQ(viewEx->QueryHitPoint(DVASPECT_CONTENT, &hitBounds, POINT{50, 50}, 0, &hit), S_OK);
        EXPECT_EQ(hit, HITRESULT_HIT);
        EXPECT_EQ(viewEx->QueryHitPoint(DVASPECT_CONTENT, &hitBounds, POINT{150, 50}, 0, &hit), S_OK);
        EXPECT_EQ(hit, HITRESULT_OUTSIDE);

        SIZEL viewExtent{};
        EXPECT_EQ(Ask<IViewObject2>(control)->GetExtent(DVASPECT_CONTENT, -1, nullptr, &viewExtent), S_OK);
        EXPECT_EQ(viewExtent.cx, natural.cx);
        EXPECT_EQ(viewExtent.cy, natural.cy);

        // The view object draws the control into the bounds and nowhere else.
        HRESULT drawn = E_FAIL;
        // The bounds leave a margin in the 300 by 200 bitmap. The points (10,5) and (290,195) lie
        // in that margin and must stay magenta, while (21,11) and (278,188) lie just inside two
        // opposite corners and must be painted.
        const Pixels pixels = DrawnPixels(Ask<IViewObject>(control), RECT{20, 10, 280, 190}, drawn);
        EXPECT_EQ(drawn, S_OK);
        ASSERT_EQ(pixels.width, 300);
        EXPECT_EQ(pixels.At(10, 5), kMagenta);
        EXPECT_EQ(pixels.At(290, 195), kMagenta);
        for (const POINT p : {POINT{21, 11}, POINT{150, 100}, POINT{278, 188}})
            EXPECT_NE(pixels.At(p.x, p.y), kMagenta) << p.x << "," << p.y;

        // A message the container hands over goes through the control's message map.
        ComPtr<IOleInPlaceObjectWindowless> windowless = Ask<IOleInPlaceObjectWindowless>(control);
        LRESULT answer = 0;
        EXPECT_EQ(windowless->OnWindowMessage(WM_ERASEBKGND, 0, 0, &answer), S_OK);
        EXPECT_EQ(answer, 1);
        // A message without a handler must come back as S_FALSE, which tells the container that it
        // was not dealt with.
        EXPECT_EQ(windowless->OnWindowMessage(WM_USER + 77, 0, 0, &answer), S_FALSE);

        // From 5 to 505 and from 5 to 405 makes 500 by 400. The client area must have exactly that
        // size, so the control's window may have no border of its own.
        const RECT moved{5, 5, 505, 405};
        EXPECT_EQ(Ask<IOleInPlaceObject>(control)->SetObjectRects(&moved, &moved), S_OK);
        RECT client{};
        GetClientRect(window, &client);
        EXPECT_EQ(client.right, 500);
        EXPECT_EQ(client.bottom, 400);

        HWND reported = nullptr;
        EXPECT_EQ(Ask<IOleWindow>(control)->GetWindow(&reported), S_OK);
        EXPECT_EQ(reported, window);

        // The tab key offered by the container reaches the panes' keyboard navigation; a key for
        // another window is left to the container.
        ComPtr<IOleInPlaceActiveObject> active = Ask<IOleInPlaceActiveObject>(control);
        MSG foreign{frame, WM_KEYDOWN, VK_TAB, 0, 0, {}};
        EXPECT_EQ(active->TranslateAccelerator(&foreign), S_FALSE);
        int taken = 0;
        for (HWND pane = GetWindow(window, GW_CHILD); pane; pane = GetWindow(pane, GW_HWNDNEXT)) {
            // Passing null asks for the pane's first tab stop. Panes without one, or where the
            // answer is not a window inside the pane, are skipped, and a pane may also decline the
            // key; one that takes it is enough.
            HWND stop = GetNextDlgTabItem(pane, nullptr, FALSE);
            if (!stop || !IsChild(pane, stop)) continue;
            MSG tab{stop, WM_KEYDOWN, VK_TAB, 0, 0, {}};
            if (active->TranslateAccelerator(&tab) != S_OK) continue;
            ++taken;
            // A message number of 0 is WM_NULL, so a container that dispatched the message all the
            // same would cause nothing.
            EXPECT_EQ(tab.message, 0u) << "a taken message is blanked";
        }
        EXPECT_GT(taken, 0);

        ComPtr<IOleControl> oleControl = Ask<IOleControl>(control);
        CONTROLINFO info;
        // Set to a value other than the expected 0, to prove that the control fills in the field.
        info.cAccel = 9;
        EXPECT_EQ(oleControl->GetControlInfo(&info), S_OK);
        EXPECT_EQ(info.cAccel, 0);
        EXPECT_EQ(oleControl->FreezeEvents(TRUE), S_OK);
        EXPECT_EQ(oleControl->FreezeEvents(FALSE), S_OK);

        ComPtr<IOleObject> ole = Ask<IOleObject>(control);
        DWORD misc = 0;
        EXPECT_EQ(ole->GetMiscStatus(DVASPECT_CONTENT, &misc), S_OK);
        EXPECT_EQ(misc, 131473u);

        // The property map round trip: the extent saved is the extent loaded; a cut stream
        // changes nothing.
        ComPtr<IPersistStreamInit> persist = Ask<IPersistStreamInit>(control);
        // Gives the dirty flag a known clean start, so that the change seen below can come only
        // from SetExtent.
        EXPECT_EQ(persist->InitNew(), S_OK);
        EXPECT_EQ(persist->IsDirty(), S_FALSE);
        SIZEL saved{9000, 7000};
        EXPECT_EQ(ole->SetExtent(DVASPECT_CONTENT, &saved), S_OK);
        EXPECT_EQ(persist->IsDirty(), S_OK);
        ComPtr<IStream> stream;
        ASSERT_EQ(CreateMemoryStream(&stream), S_OK);
        // TRUE asks the control to clear its dirty flag after saving, which the next line checks.
        EXPECT_EQ(persist->Save(stream, TRUE), S_OK);
        EXPECT_EQ(persist->IsDirty(), S_FALSE);
        ULARGE_INTEGER size{}, end{};
        EXPECT_EQ(persist->GetSizeMax(&size), S_OK);
        EXPECT_EQ(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_CUR, &end), S_OK);
        // The stream was empty before the save, so its position is the number of bytes written.
        // The announced size must match it exactly, not just be large enough.
        EXPECT_EQ(size.QuadPart, end.QuadPart);
        SIZEL other{1000, 1000};
        // Moves the extent away from the saved one first; otherwise the 9000 by 7000 read back
        // could be left over instead of loaded.
        EXPECT_EQ(ole->SetExtent(DVASPECT_CONTENT, &other), S_OK);
        EXPECT_EQ(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr), S_OK);
        EXPECT_EQ(persist->Load(stream), S_OK);
        EXPECT_EQ(ExtentOf(ole).cx, 9000);
        EXPECT_EQ(ExtentOf(ole).cy, 7000);
        ComPtr<IStream> cut;
        ASSERT_EQ(CreateMemoryStream(&cut), S_OK);
        EXPECT_EQ(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr), S_OK);
        // Copies all but the last two bytes, so the load runs out of data near the end. The extent
        // was set to 1000 just before and must still be 1000, so nothing read up to that point may
        // be applied.
        EXPECT_EQ(stream->CopyTo(cut, ULARGE_INTEGER{end.QuadPart - 2}, nullptr, nullptr), S_OK);
        EXPECT_EQ(cut->Seek(LARGE_INTEGER{0}, STREAM_SEEK_SET, nullptr), S_OK);
        EXPECT_EQ(ole->SetExtent(DVASPECT_CONTENT, &other), S_OK);
        EXPECT_EQ(persist->Load(cut), STG_E_READFAULT);
        EXPECT_EQ(ExtentOf(ole).cx, 1000);

        CLSID persisted{};
        EXPECT_EQ(Ask<IPersist>(control)->GetClassID(&persisted), S_OK);
        EXPECT_EQ(persisted, clsid);

        ComPtr<ISupportErrorInfo> errors = Ask<ISupportErrorInfo>(control);
        EXPECT_EQ(errors->InterfaceSupportsErrorInfo(ownInterface), S_OK);
        EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IOleObject::iid), S_FALSE);

        // Filled with a wrong count and a non-null pointer so that the expected 0 and null must
        // have been written by the call. The pointer is never followed.
        CAUUID pages{5, reinterpret_cast<GUID*>(&pages)};
        EXPECT_EQ(Ask<ISpecifyPropertyPages>(control)->GetPages(&pages), S_OK);
        EXPECT_EQ(pages.cElems, 0u);
        EXPECT_EQ(pages.pElems, nullptr);

        // Quick activation hands over the view sink, which hears of the next new extent.
        ComPtr<RecordingSink> viewSink;
        RecordingSink::CreateInstance(IAdviseSink::iid, reinterpret_cast<void**>(&viewSink));
        ComPtr<IQuickActivate> quick = Ask<IQuickActivate>(control);
        QACONTAINER container;
        container.pAdviseSink = viewSink.get();
        QACONTROL answered;
        EXPECT_EQ(quick->QuickActivate(&container, &answered), S_OK);
        EXPECT_EQ(answered.dwMiscStatus, 131473u);
        EXPECT_EQ(answered.dwViewStatus, VIEWSTATUS_OPAQUE | VIEWSTATUS_SOLIDBKGND);
        SIZEL content{6000, 5000};
        // This extent of 6000 by 5000 stays in force for the storage and the picture checks below,
        // so changing it here means changing them too.
        EXPECT_EQ(quick->SetContentExtent(&content), S_OK);
        // The sink was handed over after the earlier extent changes, so it hears of this one
        // alone.
        EXPECT_EQ(viewSink->viewChanges, 1);
        SIZEL contentBack{};
        EXPECT_EQ(quick->GetContentExtent(&contentBack), S_OK);
        EXPECT_EQ(contentBack.cx, 6000);

        // The storage keeps the same map: a second control loads this one's extent from it.
        ComPtr<IStorage> storage;
        ASSERT_EQ(CreateMemoryStorage(&storage), S_OK);
        EXPECT_EQ(Ask<IPersistStorage>(control)->Save(storage, TRUE), S_OK);
        {
            ComPtr<IPersistStorage> second;
            ASSERT_EQ(CoCreateInstance(clsid, second), S_OK);
            // The second control is never activated; loading the storage is enough to give it the
            // extent.
            EXPECT_EQ(second->Load(storage), S_OK);
            ComPtr<IOleObject> secondOle;
            ASSERT_EQ(second.As(secondOle), S_OK);
            EXPECT_EQ(ExtentOf(secondOle).cx, 6000);
            EXPECT_EQ(ExtentOf(secondOle).cy, 5000);
        }

        // The data object hands out the control's picture at its extent and tells its sinks.
        ComPtr<IDataObject> data = Ask<IDataObject>(control);
        ComPtr<RecordingSink> dataSink;
        RecordingSink::CreateInstance(IAdviseSink::iid, reinterpret_cast<void**>(&dataSink));
        FORMATETC bitmapFormat{CF_BITMAP, nullptr, DVASPECT_CONTENT, -1, TYMED_GDI};
        DWORD connection = 0;
        // Nothing has changed yet, so neither this call nor GetData may notify the sink: the count
        // of 1 further down belongs to the SetExtent before it.
        EXPECT_EQ(data->DAdvise(&bitmapFormat, 0, dataSink.get(), &connection), S_OK);
        STGMEDIUM medium;
        ASSERT_EQ(data->GetData(&bitmapFormat, &medium), S_OK);
        SIZE himetric{6000, 5000}, expected{};
        // The expected size is computed with the screen's resolution instead of being fixed: at 96
        // dots per inch, 6000 by 5000 is about 227 by 189 pixels.
        AtlHiMetricToPixel(&himetric, &expected);
        const Pixels picture = PixelsOf(medium.hBitmap);
        EXPECT_EQ(picture.width, expected.cx);
        EXPECT_EQ(picture.height, expected.cy);
        // Frees the bitmap in the medium, so the pixels have to be read before this.
        ReleaseStgMedium(&medium);
        FORMATETC textFormat{1, nullptr, DVASPECT_CONTENT, -1, TYMED_GDI};
        EXPECT_EQ(data->QueryGetData(&textFormat), DV_E_FORMATETC);
        EXPECT_EQ(ole->SetExtent(DVASPECT_CONTENT, &saved), S_OK);
        EXPECT_EQ(dataSink->dataChanges, 1);
        EXPECT_EQ(data->DUnadvise(connection), S_OK);
        // The same connection number given a second time must be refused, which shows that the
        // first call really removed it.
        EXPECT_EQ(data->DUnadvise(connection), OLE_E_NOCONNECTION);

        // The class information comes from the library's type library.
        ComPtr<ITypeInfo> classInfo;
        ASSERT_EQ(Ask<IProvideClassInfo>(control)->GetClassInfo(&classInfo), S_OK);
        _bstr_t className, classHelp;
        EXPECT_EQ(
            classInfo->GetDocumentation(MEMBERID_NIL, className.GetAddress(), classHelp.GetAddress(), nullptr, nullptr),
            S_OK);
        EXPECT_EQ(std::wstring(className), L"UICtrl");
        EXPECT_EQ(std::wstring(classHelp), std::wstring(GetParam().progId) + L" Class");
        HREFTYPE reference = 0;
        // The class description lists its interfaces by index; number 0 is the first, and the
        // reference it yields has to be resolved into a type description of its own.
        ASSERT_EQ(classInfo->GetRefTypeOfImplType(0, &reference), S_OK);
        ComPtr<ITypeInfo> defaultInterface;
        ASSERT_EQ(classInfo->GetRefTypeInfo(reference, &defaultInterface), S_OK);
        _bstr_t interfaceName;
        EXPECT_EQ(
            defaultInterface->GetDocumentation(MEMBERID_NIL, interfaceName.GetAddress(), nullptr, nullptr, nullptr),
            S_OK);
        EXPECT_EQ(std::wstring(interfaceName), L"IUICtrl");
        TYPEATTR* attributes = nullptr;
        ASSERT_EQ(defaultInterface->GetTypeAttr(&attributes), S_OK);
        EXPECT_EQ(attributes->guid, ownInterface);
        EXPECT_EQ(attributes->wTypeFlags & TYPEFLAG_FDUAL, TYPEFLAG_FDUAL);
        // The attributes belong to the type description and must go back to it, after the last use
        // of the pointer.
        defaultInterface->ReleaseTypeAttr(attributes);

        // Starts as a real id, so the GUID_NULL checked next must have been written although the
        // call fails.
        GUID source = ownInterface;
        EXPECT_EQ(Ask<IProvideClassInfo2>(control)->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &source), E_FAIL);
        EXPECT_EQ(source, GUID_NULL) << "the control fires no events";

        ComPtr<IUpdateUI> notices = Ask<IUpdateUI>(control);
        // Both the dual IUICtrl and IUpdateUI contain an IDispatch. A query for IDispatch must
        // give the one of IUpdateUI, and the cast picks that base for the comparison.
        EXPECT_EQ(static_cast<IDispatch*>(notices.get()), dispatch.get());
        EXPECT_EQ(notices->UpdateUI(1, _variant_t(L"<DTMInfo state='Online' name='DEVICE_NAME'/>")), S_OK);

        VARIANT_BOOL released = VARIANT_FALSE;
        EXPECT_EQ(Ask<IDtmActiveXControl>(control)->PrepareToRelease(&released), S_OK);
        EXPECT_EQ(released, VARIANT_TRUE);
        // rfind with position 0 tests only the start of the text, so 0 means that the last call
        // the DTM recorded begins with "Unregister".
        EXPECT_EQ(dtm->calls.back().rfind(L"Unregister", 0), 0u);
        EXPECT_EQ(placing->Close(OLECLOSE_NOSAVE), S_OK);
    }
    DestroyWindow(frame);
    quillon::test::PumpPending();
    // By now the block has released the interfaces, sinks and pictures, and the frame is gone, so
    // both counts must be back at their starting values.
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gdi);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), user);
}

// Runs each case once per library and ends the test's name with the library's, for example
// "/QuillonOffline". gtest needs these names to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(BothLibraries, ControlLibraryTest, testing::ValuesIn(kLibraries),
                         [](const testing::TestParamInfo<LibraryCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace uishelltest
