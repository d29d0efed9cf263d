// The set-up the end-to-end tests of the online control share: the real Quillon DTM reading its
// files from the test's folder, the built control library in a temporary class registry, the
// frame's HART channel to the simulated device. Kept in one place so that the tests cannot drift
// apart in how they bring the DTM up and let it go.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dtm/QuillonDTMCore.h"
#include "dtm/core/DTMCore.h"
#include "dtm/interfaces/IDTMBaseServices.h"
#include "frame/HartChannel.h"
#include "platform/com/OleInPlace.h"
#include "platform/xml/Xml.h"
#include "sim/DeviceState.h"
#include "tests/dtm/services/ServiceTestSupport.h"
#include "tests/frame/TempFolder.h"
#include "tests/platform/com/TempRegistry.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace realdtmcontrol {

inline constexpr wchar_t kOnline[] = L"QuillonOnline.UICtrl";
inline constexpr LONG kOnlineKind = 2;
inline constexpr DWORD kBound = 30000;
inline const std::wstring kOk = L"<MethodPage><Response clicked='ok'></Response></MethodPage>";
// The DTM's online parameterisation function.
inline constexpr wchar_t kOnlineFunction[] =
    L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' "
    L"xmlns:func='x-schema:DTMFunctionsSchema.xml'><FDTFunctionCall "
    L"func:functionId='3'/></FDT>";

inline std::wstring Text(BSTR text) { return text ? std::wstring(text) : std::wstring(); }

// The DTM as built, but reading its files from the test's folder and making its channel
// collection without the class registry.
class TestQuillonDTM : public CQuillonDTMCore {
public:
    static inline std::wstring folder;
    BOOL Initialize(HINSTANCE, IDtm* self) override;
    IFdtChannelCollection* OnCreateChannelCollection() override;
    // A test reaches into the device model, as the DTM's own content does.
    using CDTMCoreImpl::GetDeviceModel;

protected:
    _bstr_t FindModuleFolder(HINSTANCE) override { return folder.c_str(); }
};
using TestDTM = CDTMCoreT<TestQuillonDTM>;

class RealDtmControlFixture : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Run first in TearDown: a test that keeps a control open lets it go before the DTM goes.
    virtual void ReleaseControl() {}
    // Whether TearDown checks that no user objects are left; a test whose control leaves
    // windows to the toolkit's own clean-up opts out.
    virtual bool ChecksUserObjects() const { return true; }

    static std::string LogText();
    static std::string LeftWindows();
    // Calls an export of a built control library (the online one unless named).
    static HRESULT CallExport(const char* name, const char* library = "libQuillonOnline.so");
    // Registers the built offline control library too, as the frame's installation does.
    static HRESULT RegisterOffline();
    ComPtr<IDtm> CreateConfigured();
    static std::wstring DeviceType();
    static bool Call(const std::function<HRESULT(VARIANT_BOOL*)>& call);
    template <class I>
    ComPtr<I> As()
    {
        ComPtr<I> part;
        EXPECT_EQ(dtm.As(part), S_OK);
        return part;
    }
    // Serves messages, calls and the toolkit until the condition holds (bounded).
    static bool WaitUntil(const std::function<bool()>& condition);
    static void Pump();
    // Serves the control until its status bar tells that it has read the device's values, when
    // its views become the user's (bounded).
    static bool WaitForValuesRead(HWND controlWindow);
    TestQuillonDTM& Device() { return static_cast<TestDTM*>(dtm.get())->GetDevice(); }
    // The frame's channel to the simulated device; the DTM connects and checks the device.
    void GoOnline();
    // Opens the online control as a frame does: the class the DTM names for its online function,
    // created through the class registry, activated in place in the test's window, then
    // initialised with the function call. `created` runs as soon as the control exists. Answers
    // what Init said (false when the control could not be made).
    VARIANT_BOOL OpenOnlineControl(ComPtr<IOleObject>& control, const std::function<void()>& created = {});
    // The online control's whole layout as the DTM gives it, or the layout of one view.
    XmlDocument Layout(std::optional<LONG> viewId = std::nullopt);
    // Registers a stand-in control under the online control's ProgID ahead of the real one, so
    // that it hears the DTM's notices first; and lets it go again.
    bool RegisterObserver(IDtmActiveXControl* observer);
    bool UnregisterObserver();
    // Lets an open control go as a frame does: asks it to prepare, then closes and drops it.
    static void CloseControl(ComPtr<IOleObject>& control);
    // The window of a control that is active in place.
    static HWND WindowOf(const ComPtr<IOleObject>& control);

    frametest::TempFolder folder;
    TempRegistry registry;
    quillon::test::ApartmentScope apartment;
    ComPtr<servicetest::FakeFrame> frameObject;
    std::shared_ptr<sim::QuillonDevice> device = std::make_shared<sim::QuillonDevice>();
    frame::HartChannel::Settings channelSettings;  // the channel GoOnline makes
    ComPtr<frame::HartChannel> channel;
    ComPtr<IDtm> dtm;
    HWND window = nullptr;
    DWORD userObjects = 0;
};

}  // namespace realdtmcontrol
