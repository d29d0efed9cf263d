/*
 * Records what the managers do to the frame, the device hooks and the controls, so that tests can
 * look at it afterwards. The frame and control doubles may be called from several threads: they
 * first probe the manager's list lock if asked to, then take their own mutex just long enough to
 * store the call, and run the test's callback after letting it go. Readers get copies, so a test
 * never holds a reference into a list that is still growing.
 */
#include "tests/dtm/functions/FunctionTestDoubles.h"

#include "dtm/functions/UIManager.h"
#include "dtm/runtime/errors/BaseException.h"
#include "tests/dtm/runtime/ThreadTestSupport.h"

namespace fntest {

// The question has to come from a second thread, because the calling thread may itself be inside
// the manager and hold the lock. Join reports whether the probe ended in time.
bool ListLockIsFree(CUIManager& manager)
{
    runtime_test::TestThread probe([&manager] { manager.HasRegisteredControls(); });
    return probe.Join();
}

// ---- frame

std::vector<FrameEvent> FrameDouble::Events() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_events;
}

std::vector<std::wstring> FrameDouble::Names() const
{
    std::vector<std::wstring> names;
    for (const FrameEvent& event : Events()) names.push_back(event.name);
    return names;
}

std::vector<FrameEvent> FrameDouble::Named(const std::wstring& name) const
{
    std::vector<FrameEvent> named;
    for (const FrameEvent& event : Events())
        if (event.name == name) named.push_back(event);
    return named;
}

void FrameDouble::Clear()
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_events.clear();
}

bool FrameDouble::WaitFor(const std::wstring& name) const
{
    return runtime_test::Eventually([&] { return !Named(name).empty(); });
}

bool FrameDouble::CloseActiveXRequest(const _bstr_t& invokeId, bool decoupled)
{
    // Taken with the record, so that a test that has seen the request may change it.
    const std::function<void(const _bstr_t&)> close = Record(L"CloseActiveXRequest", invokeId, decoupled);
    // Called without m_lock held, so the callback may read the events or cause further recorded
    // calls; std::mutex cannot be locked twice by one thread.
    if (close) close(invokeId);
    return true;
}

std::function<void(const _bstr_t&)> FrameDouble::Record(const wchar_t* name, const _bstr_t& text, bool flag)
{
    // Probed before m_lock is taken, so that other threads can go on recording while the probe
    // waits.
    const bool lockFree = probed ? ListLockIsFree(*probed) : true;
    std::lock_guard<std::mutex> guard(m_lock);
    m_events.push_back({name, text.str(), flag, lockFree});
    return onClose;
}

// ---- device hooks

bool DeviceHooks::Callback_ExecuteFunction(LONG functionId, const _bstr_t&, _bstr_t& resultText, bool& signalLater)
{
    // Recorded before the answer is chosen, so a call that ends in the exception is counted too.
    executedIds.push_back(functionId);
    resultText = L"done";
    switch (executeAnswer) {
    case HookAnswer::False:
        return false;
    case HookAnswer::True:
        return true;
    case HookAnswer::TrueSignalledLater:
        signalLater = true;
        return true;
    case HookAnswer::Throws:
        throw CBaseException(FormatLocation(L"DeviceHooks::Callback_ExecuteFunction"), 517, L"device failed");
    }
    return false;
}

void DeviceHooks::Callback_UpdateFunctions(IUnknown* functionList, LONG operationPhase)
{
    updatePhases.push_back(operationPhase);
    if (onUpdateFunctions) onUpdateFunctions(functionList);
    // The hook owns the reference it was passed and must release it, after the callback has
    // finished with the list.
    if (functionList) referencesLeft = functionList->Release();
}

// ---- controls

HRESULT TestControl::UpdateUI(LONG notificationId, VARIANT data)
{
    const bool lockFree = probed ? ListLockIsFree(*probed) : true;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Data that is not a string, or a null string, is recorded as empty text; the stored vt
        // still tells these apart.
        const std::wstring text = data.vt == VT_BSTR && data.bstrVal ? std::wstring(data.bstrVal) : std::wstring();
        m_deliveries.push_back({notificationId, text, data.vt, ::GetCurrentThreadId(), lockFree});
    }
    if (onUpdate) onUpdate();
    return answer;
}

std::vector<Delivery> TestControl::Deliveries() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_deliveries;
}

std::vector<LONG> TestControl::Ids() const
{
    std::vector<LONG> ids;
    for (const Delivery& delivery : Deliveries()) ids.push_back(delivery.id);
    return ids;
}

HRESULT BrokenControl::QueryInterface(REFIID riid, void** object)
{
    // E_UNEXPECTED, unlike E_NOINTERFACE, reports a real failure rather than a control without the
    // interface.
    if (riid == IUpdateUI::iid) {
        if (object) *object = nullptr;
        return E_UNEXPECTED;
    }
    return ComObject::QueryInterface(riid, object);
}

ComPtr<TestControl> FrameThread::NewControl()
{
    ComPtr<TestControl> control;
    // Run waits for the work, so capturing the local by reference is sound and the control is
    // created on the frame's thread.
    Run([&] { control = new TestControl; });
    return control;
}

}  // namespace fntest
