/*
 * Brings a real DTM up on copied program files with a fake frame, takes it online, opens its
 * control and lets everything go again. SetUp registers the control library and leaves a
 * configured DTM behind; GoOnline and OpenOnlineControl both work on that DTM. TearDown goes in a
 * fixed order: control, communication, DTM, channel, window. Calls with a VARIANT_BOOL answer
 * mostly run through Call, while results that arrive later are awaited with WaitUntil, which keeps
 * the thread's messages moving.
 */
#include "RealDtmControlFixture.h"

#include <chrono>
#include <filesystem>

#include "dtm/interfaces/IParameterAccess.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/runtime/threading/MessageLoop.h"
#include "dtm/services/Ravelin/ChannelDictionary.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "frame/FdtDocuments.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Guid.h"
#include "platform/win32/Library.h"
#include "tests/dtm/runtime/RecordingLog.h"
#include "tests/ui/shell/ControlDriving.h"

namespace realdtmcontrol {

using servicetest::FakeFrame;
using servicetest::Make;

// The incoming handle is dropped for null. The module folder doesn't depend on it, since
// FindModuleFolder ignores its handle and answers with the static folder.
BOOL TestQuillonDTM::Initialize(HINSTANCE, IDtm* self) { return CQuillonDTMCore::Initialize(nullptr, self); }

IFdtChannelCollection* TestQuillonDTM::OnCreateChannelCollection()
{
    // Returned without a Release here, so the reference CreateInstance hands out passes to the
    // caller.
    IFdtChannelCollection* collection = nullptr;
    CChannelDictionary::CreateInstance(&collection);
    return collection;
}

void RealDtmControlFixture::SetUp()
{
    namespace fs = std::filesystem;
    const fs::path root(folder.Path());
    fs::copy(fs::path(QUILLON_SOURCE_DIR) / "XML", root / "XML", fs::copy_options::recursive);
    fs::copy(fs::path(QUILLON_SOURCE_DIR) / "NLS", root / "NLS", fs::copy_options::recursive);
    ::setenv("XDG_DATA_HOME", (root / "appdata").c_str(), 1);
    // Must be set before CreateConfigured: TestDTM::CreateInstance takes no path, so the DTM can
    // only find its files through this static.
    TestQuillonDTM::folder = Utf8ToWide(root.string());
    // Counted before the library, the DTM and the window exist, so that whatever they leave behind
    // shows up in TearDown.
    userObjects = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    // A failed ASSERT leaves SetUp at once. googletest then skips the test body but still runs
    // TearDown, which is why TearDown checks dtm and channel before using them.
    ASSERT_EQ(CallExport("DllRegisterServer"), S_OK);
    frameObject = Make<FakeFrame>();
    frameObject->schemaPath = Utf8ToWide(QUILLON_SOURCE_DIR "/frame/schemas/FDT1.2.1");
    frameObject->dialogAnswer = L"<FDT resultMessage='buttonOK'/>";
    dtm = CreateConfigured();
    ASSERT_TRUE(dtm);
    // The same 900 by 700 as the rectangle in OpenOnlineControl, so the control fills its parent.
    window = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 900, 700, nullptr, nullptr, nullptr,
                             nullptr);
}

void RealDtmControlFixture::TearDown()
{
    ReleaseControl();
    if (dtm) {
        // As a frame lets go of a DTM that is online: its communication first.
        if (channel) {
            EXPECT_TRUE(Call([&](VARIANT_BOOL* r) { return dtm->PrepareToReleaseCommunication(r); }));
            // The DTM reports that it is ready through the frame, so ReleaseCommunication has to
            // wait until the fake frame has recorded that notice.
            EXPECT_TRUE(WaitUntil([&] { return !frameObject->CallsOf(L"OnPreparedToReleaseCommunication").empty(); }));
            EXPECT_TRUE(Call([&](VARIANT_BOOL* r) { return dtm->ReleaseCommunication(r); })) << LogText();
        }
        EXPECT_TRUE(Call([&](VARIANT_BOOL* r) { return dtm->PrepareToRelease(r); })) << LogText();
        // The same two steps for the DTM itself: the last reference held here goes only after the
        // notice, or after the bound has run out. EXPECT instead of ASSERT lets the rest of the
        // clean-up run either way.
        EXPECT_TRUE(WaitUntil([&] { return !frameObject->CallsOf(L"OnPreparedToRelease").empty(); }));
        dtm = nullptr;
    }
    if (channel) channel->Close();
    DestroyWindow(window);
    // The DTM lets its last window go once its release has run through; nothing may be left.
    if (ChecksUserObjects()) {
        // Windows may go late, so the count is polled. With 12 objects before and 14 now, the wait
        // goes on until 12 or fewer are left or the bound is reached.
        EXPECT_TRUE(WaitUntil([&] { return GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS) <= userObjects; }))
            << GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS) << " user objects, " << userObjects << " before"
            << LeftWindows();
    }
    ::unsetenv("XDG_DATA_HOME");
}

// Keeps entries of level 2 and below, one per line. Streamed into an EXPECT, it is only built when
// that check fails.
std::string RealDtmControlFixture::LogText()
{
    std::wstring text;
    for (const auto& entry : quillon::test::LoggedEntries())
        if (entry.level <= 2) text += entry.location + L" | " + entry.description + L" | " + entry.detail + L"\n";
    return WideToUtf8(text);
}

std::string RealDtmControlFixture::LeftWindows()
{
    std::string names;
    // Visits the thread's top-level windows, not their children. The callback can't capture, so
    // the string's address travels in the LPARAM; that is sound because the enumeration ends
    // before names goes out of scope.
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

// A library that doesn't load and an export that isn't found both give E_FAIL. The cast fixes the
// signature, so only exports that take no arguments and return an HRESULT may be named.
HRESULT RealDtmControlFixture::CallExport(const char* name, const char* library)
{
    const std::wstring path = Utf8ToWide(std::string(QUILLON_UI_LIBRARY_DIR "/") + library);
    HMODULE module = LoadLibraryW(path.c_str());
    if (!module) return E_FAIL;
    auto call = reinterpret_cast<HRESULT (*)()>(GetProcAddress(module, name));
    // The library stays loaded, as the class registry keeps the libraries it loads.
    return call ? call() : E_FAIL;
}

HRESULT RealDtmControlFixture::RegisterOffline() { return CallExport("DllRegisterServer", "libQuillonOffline.so"); }

// ASSERT needs a function returning void, so the steps use EXPECT: a failed step is reported and
// the next one still runs. Only a failed creation gives null, which SetUp then stops on.
ComPtr<IDtm> RealDtmControlFixture::CreateConfigured()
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

std::wstring RealDtmControlFixture::DeviceType()
{
    const XmlDocument branding = GetXMLLoader()->LoadFromFile(_bstr_t(QUILLON_SOURCE_DIR "/XML/DTMInfo.xml"), false,
                                                              GetNullNamespaceManager());
    // Without a match the answer is an empty string and no failure is reported here.
    const XmlNode type = branding.selectSingleNode(
        L"//SupportedDeviceTypes/DeviceType[@name='Quillon']/DeviceTypeInfoXML/fdt:DtmDeviceType");
    return type ? type.xml() : L"";
}

bool RealDtmControlFixture::Call(const std::function<HRESULT(VARIANT_BOOL*)>& call)
{
    // Starts as 1, which is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0). A call that returns
    // S_OK but never writes its answer therefore counts as false.
    VARIANT_BOOL result = 1;
    EXPECT_EQ(call(&result), S_OK);
    return result == VARIANT_TRUE;
}

bool RealDtmControlFixture::WaitUntil(const std::function<bool()>& condition)
{
    // Nothing signals this event, so each wait below just serves messages for one short slice.
    HANDLE never = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBound);
    // Tested before the first wait, so a condition that already holds returns without serving any
    // messages. Inside the loop it is tested after each slice, so one that comes true during the
    // last slice still counts.
    bool met = condition();
    while (!met && std::chrono::steady_clock::now() < end) {
        WaitForObjectWithMessageLoop(never, 20);
        met = condition();
    }
    CloseHandle(never);
    return met;
}

void RealDtmControlFixture::Pump()
{
    WaitUntil([] { return true; });
    quillon::test::PumpPending();
}

void RealDtmControlFixture::GoOnline()
{
    ComPtr<IFdtCommunication> created;
    ASSERT_EQ(frame::HartChannel::CreateInstance(&created, device, channelSettings), S_OK);
    // Kept as the concrete class because TearDown calls Close on it. It is set before
    // SetCommunication, so TearDown goes through the communication release even if that call
    // fails.
    channel = ComPtr<frame::HartChannel>(static_cast<frame::HartChannel*>(created.get()));
    ASSERT_TRUE(Call([&](VARIANT_BOOL* r) { return dtm->SetCommunication(channel.get(), r); }));
    auto access = As<IParameterAccess>();
    ASSERT_TRUE(Call([&](VARIANT_BOOL* r) { return access->ManageEditSession(kOnlineKind, 0, _bstr_t(L""), r); }));
    // Going online continues after ManageEditSession has answered, so both are awaited: no request
    // pending and the state Online. A failed ASSERT only leaves GoOnline, not the test that called
    // it.
    ASSERT_TRUE(
        WaitUntil([&] { return !Device().IsOnlineRequestPending() && Device().GetState() == DTMState::Online; }));
}

VARIANT_BOOL RealDtmControlFixture::OpenOnlineControl(ComPtr<IOleObject>& control, const std::function<void()>& created)
{
    BSTR classId = nullptr;
    EXPECT_EQ(As<IDtmActiveXInformation>()->GetActiveXGuid(_bstr_t(kOnlineFunction), &classId), S_OK);
    CLSID clsid{};
    // The false makes the _bstr_t take over the BSTR and free it at the end of the statement,
    // after Text has copied it.
    EXPECT_TRUE(GuidFromString(Text(_bstr_t(classId, false)), clsid));
    EXPECT_EQ(CoCreateInstance(clsid, control), S_OK);
    if (!control) return VARIANT_FALSE;
    // Runs ahead of both activation and Init, so a test can prepare for what those two set off.
    if (created) created();
    const RECT position{0, 0, 900, 700};
    EXPECT_EQ(control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, window, &position), S_OK);
    ComPtr<IDtmActiveXControl> fdt;
    EXPECT_EQ(control.As(fdt), S_OK);
    VARIANT_BOOL initialised = VARIANT_FALSE;
    if (fdt) {
        EXPECT_EQ(fdt->Init(_bstr_t(L"online-1"), _bstr_t(kOnlineFunction), dtm.get(), &initialised), S_OK);
    }
    return initialised;
}

bool RealDtmControlFixture::WaitForValuesRead(HWND controlWindow)
{
    // Looked up by key, so the comparison follows the language in use; only an exact match ends
    // the wait.
    const std::wstring read = GetLanguageText(L"ONLINE_CONSISTENCY_SUCCESS").str();
    return WaitUntil([&] { return controldriving::StatusText(controlWindow) == read; });
}

XmlDocument RealDtmControlFixture::Layout(std::optional<LONG> viewId)
{
    auto access = As<IParameterAccess>();
    BSTR text = nullptr;
    // Tests whether a number was given, not its value: Layout(0) asks for view 0, Layout() for the
    // whole layout.
    if (viewId)
        EXPECT_EQ(access->GetControlLayoutDescription(_bstr_t(kOnline), kOnlineKind, *viewId, &text), S_OK);
    else
        EXPECT_EQ(access->GetLayoutDescription(_bstr_t(kOnline), kOnlineKind, &text), S_OK);
    const _bstr_t layout(text, false);
    return GetXMLLoader()->LoadFromString(layout, false, GetNullNamespaceManager());
}

bool RealDtmControlFixture::RegisterObserver(IDtmActiveXControl* observer)
{
    auto services = As<IDTMBaseServices>();
    return services && Call([&](VARIANT_BOOL* r) {
               return services->RegisterActiveXControl(_bstr_t(kOnline), _bstr_t(L"observer"), observer, VARIANT_FALSE, r);
           });
}

bool RealDtmControlFixture::UnregisterObserver()
{
    // The name passed below must match the one in RegisterObserver, as it is what picks the
    // registration to drop.
    auto services = As<IDTMBaseServices>();
    return services && Call([&](VARIANT_BOOL* r) {
               return services->UnregisterActiveXControl(_bstr_t(L"observer"), VARIANT_FALSE, r);
           });
}

void RealDtmControlFixture::CloseControl(ComPtr<IOleObject>& control)
{
    // A null control is left alone and the pointer is null afterwards, so closing twice does
    // nothing more. Close follows whatever PrepareToRelease answers.
    if (!control) return;
    ComPtr<IDtmActiveXControl> fdt;
    control.As(fdt);
    VARIANT_BOOL released = VARIANT_FALSE;
    if (fdt) fdt->PrepareToRelease(&released);
    control->Close(OLECLOSE_NOSAVE);
    control = nullptr;
}

HWND RealDtmControlFixture::WindowOf(const ComPtr<IOleObject>& control)
{
    // Stays null for a null control, without failing the test.
    HWND controlWindow = nullptr;
    ComPtr<IOleInPlaceObject> inPlace;
    if (control) {
        EXPECT_EQ(control.As(inPlace), S_OK);
    }
    if (inPlace) {
        EXPECT_EQ(inPlace->GetWindow(&controlWindow), S_OK);
    }
    return controlWindow;
}

}  // namespace realdtmcontrol
