// The areas of the real online control, created as a frame creates it and bound to the real
// Quillon DTM on the frame's HART channel to the simulated device: the identification area shows
// the DTM's device picture, name, category and manufacturer, the status bar its connection, data
// target and communication; a picture of the whole control is written into the build folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>

#include "dtm/QuillonDTMCore.h"
#include "dtm/core/DTMCore.h"
#include "dtm/interfaces/IUpdateUI.h"
#include "dtm/runtime/threading/MessageLoop.h"
#include "dtm/services/Ravelin/ChannelDictionary.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "frame/FdtDocuments.h"
#include "frame/HartChannel.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Guid.h"
#include "platform/com/OleInPlace.h"
#include "platform/ui/StatusBar.h"
#include "platform/win32/Library.h"
#include "sim/DeviceState.h"
#include "tests/dtm/runtime/RecordingLog.h"
#include "tests/dtm/services/ServiceTestSupport.h"
#include "tests/frame/TempFolder.h"
#include "tests/platform/com/TempRegistry.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace uiareasendtoend {
namespace {

using servicetest::FakeFrame;
using servicetest::Make;

constexpr wchar_t kOnline[] = L"QuillonOnline.UICtrl";
constexpr LONG kOnlineKind = 2;
constexpr DWORD kBound = 30000;
// The DTM's online parameterisation function.
const wchar_t kOnlineFunction[] =
    L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' "
    L"xmlns:func='x-schema:DTMFunctionsSchema.xml'><FDTFunctionCall "
    L"func:functionId='3'/></FDT>";

std::wstring Text(BSTR text) { return text ? std::wstring(text) : std::wstring(); }

class TestQuillonDTM : public CQuillonDTMCore {
public:
    static inline std::wstring folder;
    BOOL Initialize(HINSTANCE, IDtm* self) override { return CQuillonDTMCore::Initialize(nullptr, self); }
    IFdtChannelCollection* OnCreateChannelCollection() override
    {
        IFdtChannelCollection* collection = nullptr;
        CChannelDictionary::CreateInstance(&collection);
        return collection;
    }

protected:
    _bstr_t FindModuleFolder(HINSTANCE) override { return folder.c_str(); }
};
using TestDTM = CDTMCoreT<TestQuillonDTM>;

class AreasEndToEnd : public testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        const fs::path root(folder.Path());
        fs::copy(fs::path(QUILLON_SOURCE_DIR) / "XML", root / "XML", fs::copy_options::recursive);
        fs::copy(fs::path(QUILLON_SOURCE_DIR) / "NLS", root / "NLS", fs::copy_options::recursive);
        ::setenv("XDG_DATA_HOME", (root / "appdata").c_str(), 1);
        TestQuillonDTM::folder = Utf8ToWide(root.string());
        userObjects = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
        ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
        frameObject = Make<FakeFrame>();
        frameObject->schemaPath = Utf8ToWide(QUILLON_SOURCE_DIR "/frame/schemas/FDT1.2.1");
        frameObject->dialogAnswer = L"<FDT resultMessage='buttonOK'/>";
        dtm = CreateConfigured();
        ASSERT_TRUE(dtm);
        window = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 900, 700, nullptr, nullptr, nullptr,
                                 nullptr);
    }
    void TearDown() override
    {
        if (dtm) {
            // As a frame lets go of a DTM that is online: its communication first.
            if (channel) {
                EXPECT_TRUE(Call([&](VARIANT_BOOL* r) { return dtm->PrepareToReleaseCommunication(r); }));
                EXPECT_TRUE(
                    WaitUntil([&] { return !frameObject->CallsOf(L"OnPreparedToReleaseCommunication").empty(); }));
                EXPECT_TRUE(Call([&](VARIANT_BOOL* r) { return dtm->ReleaseCommunication(r); })) << LogText();
            }
            EXPECT_TRUE(Call([&](VARIANT_BOOL* r) { return dtm->PrepareToRelease(r); })) << LogText();
            EXPECT_TRUE(WaitUntil([&] { return !frameObject->CallsOf(L"OnPreparedToRelease").empty(); }));
            dtm = nullptr;
        }
        if (channel) channel->Close();
        DestroyWindow(window);
        // The DTM lets its last window go once its release has run through; nothing may be left.
        EXPECT_TRUE(WaitUntil([&] { return GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS) <= userObjects; }))
            << GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS) << " user objects, " << userObjects << " before"
            << LeftWindows();
        ::unsetenv("XDG_DATA_HOME");
    }

    static std::string LogText()
    {
        std::wstring text;
        for (const auto& entry : quillon::test::LoggedEntries())
            if (entry.level <= 2) text += entry.location + L" | " + entry.description + L" | " + entry.detail + L"\n";
        return WideToUtf8(text);
    }
    static std::string LeftWindows()
    {
        std::string names;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND hwnd, LPARAM all) {
                wchar_t name[64] = {};
                GetClassNameW(hwnd, name, 64);
                *reinterpret_cast<std::string*>(all) += " " + WideToUtf8(name);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&names));
        return names;
    }
    static HRESULT CallExport(const char* name)
    {
        const std::wstring path = Utf8ToWide(QUILLON_UI_LIBRARY_DIR "/libQuillonOnline.so");
        HMODULE module = LoadLibraryW(path.c_str());
        if (!module) return E_FAIL;
        auto call = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, name));
        // The library stays loaded, as the class registry keeps the libraries it loads.
        return call ? call() : E_FAIL;
    }
    ComPtr<IDtm> CreateConfigured()
    {
        ComPtr<IDtm> created;
        EXPECT_EQ(TestDTM::CreateInstance(&created), S_OK);
        if (!created) return nullptr;
        ComPtr<IPersistStreamInit> persist;
        EXPECT_EQ(created.As(persist), S_OK);
        EXPECT_EQ(persist->InitNew(), S_OK);
        EXPECT_TRUE(
            Call([&](VARIANT_BOOL* r) { return created->Environment(_bstr_t(L"PLANT/Q-1"), frameObject.get(), r); }));
        EXPECT_TRUE(Call([&](VARIANT_BOOL* r) { return created->InitNew(_bstr_t(DeviceType().c_str()), r); }));
        const std::wstring user = frame::UserInformationDocument(L"maintenance");
        EXPECT_TRUE(Call([&](VARIANT_BOOL* r) { return created->Config(_bstr_t(user.c_str()), r); }));
        return created;
    }
    static std::wstring DeviceType()
    {
        const XmlDocument branding = GetXMLLoader()->LoadFromFile(_bstr_t(QUILLON_SOURCE_DIR "/XML/DTMInfo.xml"), false,
                                                                  GetNullNamespaceManager());
        const XmlNode type = branding.selectSingleNode(
            L"//SupportedDeviceTypes/DeviceType[@name='Quillon']/DeviceTypeInfoXML/fdt:DtmDeviceType");
        return type ? type.xml() : L"";
    }
    static bool Call(const std::function<HRESULT(VARIANT_BOOL*)>& call)
    {
        VARIANT_BOOL result = 1;
        EXPECT_EQ(call(&result), S_OK);
        return result == VARIANT_TRUE;
    }
    template <class I>
    ComPtr<I> As()
    {
        ComPtr<I> part;
        EXPECT_EQ(dtm.As(part), S_OK);
        return part;
    }
    // Serves messages, calls and the toolkit until the condition holds (bounded).
    static bool WaitUntil(const std::function<bool()>& condition)
    {
        HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBound);
        bool met = condition();
        while (!met && std::chrono::steady_clock::now() < end) {
            WaitForObjectWithMessageLoop(never, 20);
            met = condition();
        }
        CloseHandle(never);
        return met;
    }
    static void Pump()
    {
        WaitUntil([] { return true; }), quillon::test::PumpPending();
    }
    TestQuillonDTM& Device() { return static_cast<TestDTM*>(dtm.get())->GetDevice(); }

    // The frame's channel to the simulated device; the DTM connects and checks the device.
    void GoOnline()
    {
        frame::HartChannel::Settings settings;
        ComPtr<IFdtCommunication> created;
        ASSERT_EQ(frame::HartChannel::CreateInstance(&created, device, settings), S_OK);
        channel = ComPtr<frame::HartChannel>(static_cast<frame::HartChannel*>(created.get()));
        ASSERT_TRUE(Call([&](VARIANT_BOOL* r) { return dtm->SetCommunication(channel.get(), r); }));
        auto access = As<IParameterAccess>();
        ASSERT_TRUE(Call([&](VARIANT_BOOL* r) { return access->ManageEditSession(kOnlineKind, 0, _bstr_t(L""), r); }));
        ASSERT_TRUE(
            WaitUntil([&] { return !Device().IsOnlineRequestPending() && Device().GetState() == DTMState::Online; }));
    }

    frametest::TempFolder folder;
    TempRegistry registry;
    quillon::test::ApartmentScope apartment;
    ComPtr<FakeFrame> frameObject;
    std::shared_ptr<sim::QuillonDevice> device = std::make_shared<sim::QuillonDevice>();
    ComPtr<frame::HartChannel> channel;
    ComPtr<IDtm> dtm;
    HWND window = nullptr;
    DWORD userObjects = 0;
};

// The control window's children by what they are.
struct AreaWindows {
    HWND identification = nullptr;
    HWND status = nullptr;
    HWND toolbar = nullptr;
};

AreaWindows FindAreas(HWND control)
{
    AreaWindows areas;
    for (HWND child = GetWindow(control, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        const std::wstring kind = name;
        if (kind == STATUSCLASSNAMEW) areas.status = child;
        if (kind == L"ToolbarWindow32") areas.toolbar = child;
        if (kind == L"#32770" && GetDlgItem(child, 108)) areas.identification = child;
    }
    return areas;
}

std::wstring ItemText(HWND dialog, int id)
{
    wchar_t text[256] = {};
    GetDlgItemTextW(dialog, id, text, 256);
    return text;
}

std::wstring PaneText(HWND bar, int pane)
{
    wchar_t text[256] = {};
    SendMessageW(bar, SB_GETTEXTW, static_cast<WPARAM>(pane), reinterpret_cast<LPARAM>(text));
    return text;
}

TEST_F(AreasEndToEnd, AreasShowTheDtmsIdentificationStatusAndCommunication)
{
    BSTR classId = nullptr;
    ASSERT_EQ(As<IDtmActiveXInformation>()->GetActiveXGuid(_bstr_t(kOnlineFunction), &classId), S_OK);
    CLSID clsid{};
    ASSERT_TRUE(GuidFromString(Text(_bstr_t(classId, false)), clsid));
    ComPtr<IOleObject> control;
    ASSERT_EQ(CoCreateInstance(clsid, control), S_OK);
    const RECT position{0, 0, 900, 700};
    ASSERT_EQ(control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, window, &position), S_OK);
    ComPtr<IDtmActiveXControl> fdt;
    ASSERT_EQ(control.As(fdt), S_OK);
    VARIANT_BOOL initialised = VARIANT_FALSE;
    ASSERT_EQ(fdt->Init(_bstr_t(L"online-1"), _bstr_t(kOnlineFunction), dtm.get(), &initialised), S_OK);
    ASSERT_EQ(initialised, VARIANT_TRUE);
    // Registered, the control hears the DTM go online.
    GoOnline();
    Pump();
    HWND controlWindow = nullptr;
    ComPtr<IOleInPlaceObject> inPlace;
    ASSERT_EQ(control.As(inPlace), S_OK);
    ASSERT_EQ(inPlace->GetWindow(&controlWindow), S_OK);
    const AreaWindows areas = FindAreas(controlWindow);
    ASSERT_NE(areas.identification, nullptr);
    ASSERT_NE(areas.status, nullptr);

    // Identification: the device's name, its category and manufacturer, its picture.
    EXPECT_EQ(ItemText(areas.identification, 108), L"Quillon");
    EXPECT_EQ(ItemText(areas.identification, 110), L"Gas detector");
    EXPECT_EQ(ItemText(areas.identification, 109), L"Dorwick");
    HWND picture = GetWindow(areas.identification, GW_CHILD);
    while (picture && !(GetWindowLongPtrW(picture, GWL_STYLE) & SS_BITMAP)) picture = GetWindow(picture, GW_HWNDNEXT);
    ASSERT_NE(picture, nullptr);
    EXPECT_NE(SendMessageW(picture, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    RECT area{};
    RECT shown{};
    GetWindowRect(areas.identification, &area);
    GetWindowRect(picture, &shown);
    EXPECT_LE(shown.bottom - shown.top, area.bottom - area.top - 6);  // scaled into its place
    EXPECT_GT(shown.bottom - shown.top, 0);

    // Status: online, working on the device; a read of the device shows the communication.
    EXPECT_EQ(PaneText(areas.status, 0), L"Connected");
    EXPECT_EQ(PaneText(areas.status, 2), L"Device");
    auto access = As<IParameterAccess>();
    const auto communicating = [&] { return SendMessageW(areas.status, SB_GETICON, 1, 0) != 0; };
    for (int attempt = 0; attempt < 20 && !communicating(); ++attempt) {
        VARIANT_BOOL queued = VARIANT_FALSE;
        access->RequestParameterRead(kOnlineKind, _bstr_t(kOnline), 4, VARIANT_TRUE, &queued);
        WaitUntil(communicating);
    }
    EXPECT_TRUE(communicating());
    EXPECT_TRUE(WaitUntil([&] { return !communicating(); })) << "cleared after the end";

    RECT client{};
    GetClientRect(controlWindow, &client);
    EXPECT_TRUE(quillon::ui::SaveWindowImage(window, QUILLON_UI_PICTURE_DIR "/online-control-areas.png"));
    EXPECT_EQ(control->Close(OLECLOSE_NOSAVE), S_OK);
}

}  // namespace
}  // namespace uiareasendtoend
