// The real online control, created as a frame creates it (the DTM's GetActiveXGuid, the class
// registry, in-place activation), bound to the real Quillon DTM on the frame's HART channel to
// the simulated device: it registers, stays open while a device method runs, and unregisters
// when the method is over and the frame releases it.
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
#include "platform/win32/Library.h"
#include "sim/DeviceState.h"
#include "tests/dtm/runtime/RecordingLog.h"
#include "tests/dtm/services/ServiceTestSupport.h"
#include "tests/frame/TempFolder.h"
#include "tests/platform/com/TempRegistry.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace uishellendtoend {
namespace {

using servicetest::FakeFrame;
using servicetest::Make;

constexpr wchar_t kOnline[] = L"QuillonOnline.UICtrl";
constexpr LONG kOnlineKind = 2;
constexpr DWORD kBound = 30000;
const std::wstring kOk = L"<MethodPage><Response clicked='ok'></Response></MethodPage>";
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

// The DTM sends a device method's pages to the first control registered under the ProgID that
// started it. The observer is registered first: the test reads the notices through it and answers
// the pages as the user would, and it hands the method's pages and end on to the real control,
// whose edit model follows them.
class Observer : public ComObject<Observer, IDtmActiveXControl, IUpdateUI> {
public:
    HRESULT Init(BSTR, BSTR, IDtm*, VARIANT_BOOL* result) override
    {
        *result = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override
    {
        *result = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT UpdateUI(LONG id, VARIANT data) override
    {
        ids.push_back(id);
        if (control && (id == 5000 || id == 5001)) return control->UpdateUI(id, data);
        return S_OK;
    }
    std::vector<LONG> ids;
    ComPtr<IUpdateUI> control;
};

class ControlEndToEnd : public testing::Test {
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
    bool Seen(LONG id, std::size_t from) const
    {
        return std::find(observer->ids.begin() + static_cast<std::ptrdiff_t>(from), observer->ids.end(), id) !=
               observer->ids.end();
    }
    // Whether the frame heard that the control's application is closed.
    bool Closed() const
    {
        const auto calls = frameObject->CallsOf(L"OnApplicationClosed");
        return std::find(calls.begin(), calls.end(), L"OnApplicationClosed(online-1)") != calls.end();
    }
    VARIANT_BOOL PrepareToRelease(const ComPtr<IOleObject>& control)
    {
        ComPtr<IDtmActiveXControl> fdt;
        EXPECT_EQ(control.As(fdt), S_OK);
        VARIANT_BOOL result = 7;
        EXPECT_EQ(fdt->PrepareToRelease(&result), S_OK);
        return result;
    }

    frametest::TempFolder folder;
    TempRegistry registry;
    quillon::test::ApartmentScope apartment;
    ComPtr<FakeFrame> frameObject;
    std::shared_ptr<sim::QuillonDevice> device = std::make_shared<sim::QuillonDevice>();
    ComPtr<frame::HartChannel> channel;
    ComPtr<Observer> observer = Make<Observer>();
    ComPtr<IDtm> dtm;
    HWND window = nullptr;
    DWORD userObjects = 0;
};

TEST_F(ControlEndToEnd, TheFrameOpensTheOnlineControlAndReleasesItAfterTheMethod)
{
    auto services = As<IDTMBaseServices>();
    ASSERT_TRUE(Call([&](VARIANT_BOOL* r) {
        return services->RegisterActiveXControl(_bstr_t(kOnline), _bstr_t(L"observer"), observer.get(), VARIANT_FALSE,
                                                r);
    }));
    GoOnline();

    // What a frame does: the class of the function's control, created through the registry,
    // placed into the frame's window, then initialised with the function call.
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
    ASSERT_EQ(control.As(observer->control), S_OK);
    VARIANT_BOOL initialised = VARIANT_FALSE;
    ASSERT_EQ(fdt->Init(_bstr_t(L"online-1"), _bstr_t(kOnlineFunction), dtm.get(), &initialised), S_OK);
    EXPECT_EQ(initialised, VARIANT_TRUE);
    // The control registered with the lock of the data set, which the DTM takes from the frame.
    EXPECT_EQ(frameObject->CallsOf(L"LockDataSet").size(), 1u);
    Pump();
    HWND controlWindow = nullptr;
    ComPtr<IOleInPlaceObject> inPlace;
    ASSERT_EQ(control.As(inPlace), S_OK);
    ASSERT_EQ(inPlace->GetWindow(&controlWindow), S_OK);
    EXPECT_EQ(GetParent(controlWindow), window);
    quillon::ui::SaveWindowImage(window, QUILLON_UI_PICTURE_DIR "/online-control-shell.png");

    // A device method runs: the control refuses to close and stays registered.
    const std::size_t mark = observer->ids.size();
    auto methods = As<IMethodInteraction>();
    ASSERT_TRUE(
        Call([&](VARIANT_BOOL* r) { return methods->StartMethod(_bstr_t(kOnline), _bstr_t(L"warning_message"), r); }));
    ASSERT_TRUE(WaitUntil([&] { return Seen(5000, mark); }));
    Pump();
    EXPECT_EQ(PrepareToRelease(control), VARIANT_FALSE);
    EXPECT_EQ(frameObject->CallsOf(L"UserDialog").size(), 1u) << "the control says why, through the DTM";
    EXPECT_FALSE(Closed());

    // The user answers the method's pages until it ends; then the control may go.
    for (std::size_t from = mark; !Seen(5001, mark);) {
        ASSERT_TRUE(WaitUntil([&] { return observer->ids.size() > from; }));
        for (; from < observer->ids.size(); ++from) {
            if (observer->ids[from] != 5000) continue;
            EXPECT_TRUE(Call([&](VARIANT_BOOL* r) { return methods->SendMethodResponse(_bstr_t(kOk.c_str()), r); }));
        }
    }
    ASSERT_TRUE(Call(
        [&](VARIANT_BOOL* r) { return services->UnregisterActiveXControl(_bstr_t(L"observer"), VARIANT_FALSE, r); }));
    EXPECT_TRUE(WaitUntil([&] { return PrepareToRelease(control) == VARIANT_TRUE; }));
    // Unregistered: the DTM tells the frame the application is closed, and gives back the data
    // set's lock (changed by the upload, it asks the frame to save it first).
    EXPECT_TRUE(WaitUntil([&] { return Closed(); }));
    EXPECT_EQ(frameObject->CallsOf(L"SaveRequest").size(), 1u);
    observer->control = nullptr;
    EXPECT_EQ(control->Close(OLECLOSE_NOSAVE), S_OK);
    EXPECT_FALSE(IsWindow(controlWindow));
}

}  // namespace
}  // namespace uishellendtoend
