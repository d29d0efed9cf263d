// Doubles around the function and user-interface managers: the DTM services' outlets towards
// the frame, the device DTM's hooks, and user-interface controls living on a thread of their own
// (the frame's apartment), reached by the managers only through the global interface table.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dtm/interfaces/IContainerServices.h"
#include "dtm/interfaces/IDTMBaseCallback.h"
#include "dtm/interfaces/IDTMNotification.h"
#include "dtm/interfaces/IUpdateUI.h"
#include "platform/com/ComObject.h"
#include "platform/fdt/IDtmActiveXControl.h"
#include "tests/platform/win32/ThreadTestSupport.h"
#include "tests/support/NullContainerServices.h"
#include "tests/support/NullNotification.h"

class CUIManager;

namespace fntest {

// True when another thread can take the manager's list lock within the generous limit: it
// asks HasRegisteredControls. Called from inside a callback, it shows whether the manager
// made that callback while holding its lock.
bool ListLockIsFree(CUIManager& manager);

// One thing the frame was told or asked, with its texts.
struct FrameEvent {
    std::wstring name;
    std::wstring text;
    bool flag = false;
    bool lockFree = true;  // the manager's list lock was free during the call
};

// The DTM services' outlets as the managers use them: every call is recorded (from any thread).
class FrameDouble : public quillon::test::NullNotification, public quillon::test::NullContainerServices {
public:
    // The manager whose lock the recorded calls probe; none: no probe.
    CUIManager* probed = nullptr;
    bool openAnswer = true;
    // Run inside CloseActiveXRequest (the frame releasing the control) with the invoke id.
    std::function<void(const _bstr_t&)> onClose;

    std::vector<FrameEvent> Events() const;
    // The names of the recorded events, in order.
    std::vector<std::wstring> Names() const;
    // The events of one name.
    std::vector<FrameEvent> Named(const std::wstring& name) const;
    void Clear();
    // Waits (generously) until an event of the name was recorded.
    bool WaitFor(const std::wstring& name) const;

    // IDTMNotification (the events the managers raise)
    void SignalFunctionChanged() override { Record(L"SignalFunctionChanged", L"", false); }
    void SignalFunctionFinished(const _bstr_t& invokeId, bool success) override
    {
        Record(L"SignalFunctionFinished", invokeId, success);
    }
    void SingalApplicationClosed(const _bstr_t& invokeId) override
    {
        Record(L"SingalApplicationClosed", invokeId, false);
    }

    // IContainerServices
    bool OpenActiveXRequest(const _bstr_t& functionCall) override
    {
        Record(L"OpenActiveXRequest", functionCall, false);
        return openAnswer;
    }
    bool CloseActiveXRequest(const _bstr_t& invokeId, bool decoupled) override;

private:
    // Records the call; returns the close behaviour as it is at that moment.
    std::function<void(const _bstr_t&)> Record(const wchar_t* name, const _bstr_t& text, bool flag);

    mutable std::mutex m_lock;
    std::vector<FrameEvent> m_events;
};

// How the device DTM's function hook behaves.
enum class HookAnswer { False, True, TrueSignalledLater, Throws };

// The device DTM's hooks as the function manager calls them.
class DeviceHooks : public IDTMBaseCallback {
public:
    HookAnswer executeAnswer = HookAnswer::False;
    // Run inside Callback_UpdateFunctions with the document the hook received.
    std::function<void(IUnknown*)> onUpdateFunctions;

    std::vector<LONG> executedIds;
    std::vector<LONG> updatePhases;
    ULONG referencesLeft = 0;  // references on the function list after the hook released its own

    bool Callback_ExecuteFunction(LONG functionId, const _bstr_t& invokeId, _bstr_t& resultText,
                                  bool& signalLater) override;
    void Callback_UpdateFunctions(IUnknown* functionList, LONG operationPhase) override;

    void Callback_SetLanguage(const _bstr_t&) override {}
    bool Callback_IsDeviceTypeSupported(CDeviceType&) override { return true; }
    _bstr_t Callback_GetVersionInfo() override { return _bstr_t(); }
    void Callback_FillDTMInformation(CDTMInformationDocument&) override {}
    _bstr_t Callback_GetDTMInformation() override { return _bstr_t(); }
    CLSID Callback_GetClassID() override { return CLSID{}; }
    void Callback_ConfigureLogger() override {}
    void Callback_SetDeviceType(CDeviceType&) override {}
    _bstr_t Callback_GetTag() override { return _bstr_t(); }
    bool Callback_SetCommunication() override { return true; }
    bool Callback_PrepareToReleaseCommunication(bool&) override { return true; }
    bool Callback_ReleaseCommunication() override { return true; }
    bool Callback_PrepareToRelease() override { return true; }
    bool Callback_PrepareToDelete() override { return true; }
    void Callback_FillParameterDocument(CDTMParameterDocument&) override {}
    bool Callback_SetParameterDocument(CDTMParameterDocument&) override { return false; }
    void Callback_Reserved18(LONG, LONG, LONG) override {}
    void Callback_StatusEvent(LONG) override {}
    void Callback_GetItem(const _bstr_t&, VARIANT&) override {}
    bool Callback_SetItem(const _bstr_t&, const VARIANT&) override { return true; }
    void Callback_OnChildParameterChanged(const _bstr_t&) override {}
    bool Callback_Reserved24(LONG) override { return true; }
    bool Callback_Reserved25(LONG) override { return true; }
    _bstr_t Callback_GetDeviceIdentificationInformation(CDeviceType&, const _bstr_t&) override { return _bstr_t(); }
};

// One notification as a control received it.
struct Delivery {
    LONG id;
    std::wstring text;
    VARTYPE type;
    DWORD thread;
    bool lockFree;
};

// A user-interface control: it records each notification, on whichever thread it runs.
class TestControl : public ComObject<TestControl, IDtmActiveXControl, IUpdateUI> {
public:
    HRESULT Init(BSTR, BSTR, IDtm*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT PrepareToRelease(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT UpdateUI(LONG notificationId, VARIANT data) override;

    // The manager whose lock each delivery probes; none: no probe.
    CUIManager* probed = nullptr;
    // Run inside each delivery (after it is recorded).
    std::function<void()> onUpdate;
    HRESULT answer = S_OK;

    std::vector<Delivery> Deliveries() const;
    std::vector<LONG> Ids() const;

private:
    mutable std::mutex m_lock;
    std::vector<Delivery> m_deliveries;
};

// A control that has no notification interface.
class SilentControl : public ComObject<SilentControl, IDtmActiveXControl> {
public:
    HRESULT Init(BSTR, BSTR, IDtm*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT PrepareToRelease(VARIANT_BOOL*) override { return E_NOTIMPL; }
};

// A control whose query for its notification interface fails with an error.
class BrokenControl : public ComObject<BrokenControl, IDtmActiveXControl> {
public:
    HRESULT Init(BSTR, BSTR, IDtm*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT PrepareToRelease(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT QueryInterface(REFIID riid, void** object) override;
};

// The frame's thread: a single-threaded apartment with a message loop, where the controls live
// and register, as they do under a frame.
class FrameThread {
public:
    FrameThread() = default;

    // A new control of the frame's thread (one reference for the caller).
    ComPtr<TestControl> NewControl();
    // Runs the work on the frame's thread and waits for it.
    void Run(std::function<void()> work) { m_loop.Run(std::move(work)); }
    // Starts work there without waiting; the event (closed by the caller) is set when it ends.
    HANDLE Start(std::function<void()> work) { return m_loop.Start(std::move(work)); }
    DWORD Id() const { return m_loop.Id(); }

private:
    quillon::test::LoopThread m_loop;
};

}  // namespace fntest
