// The state machine's listeners and the threads that wait to change the state: the connection's
// states change on the DTM's own threads, and a listener that calls into the frame's thread must
// not be blocked by that thread waiting for the machine.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "dtm/core/DTMStateMachine.h"
#include "dtm/runtime/apartments/GIT.h"
#include "dtm/runtime/threading/Event.h"
#include "platform/com/Com.h"
#include "platform/com/ComObject.h"
#include "platform/fdt/IFdtCommunication.h"

namespace {

// An object of the frame's apartment; each call runs on the frame's thread.
class FrameSide : public quillon::com::ComObject<FrameSide, IFdtCommunicationEvents> {
public:
    HRESULT OnAbort(BSTR) override
    {
        ++calls;
        return S_OK;
    }
    HRESULT OnConnectResponse(BSTR, BSTR) override { return S_OK; }
    HRESULT OnDisconnectResponse(BSTR, BSTR) override { return S_OK; }
    HRESULT OnTransactionResponse(BSTR, BSTR) override { return S_OK; }
    std::atomic<int> calls{0};
};

// Tells the frame of the change, as the online-state observer does.
class CallingListener : public IStateObserver {
public:
    explicit CallingListener(DWORD cookie) : cookie_(cookie) {}
    void OnStateChanged(LONG, LONG, const _bstr_t&) override
    {
        entered.Set();
        ComPtr<IFdtCommunicationEvents> frame = GetGIT().GetInterface<IFdtCommunicationEvents>(cookie_);
        if (frame) result = frame->OnAbort(_bstr_t(L"changed").GetBSTR());
    }
    Threading::CEvent entered{true, false};
    std::atomic<HRESULT> result{E_FAIL};

private:
    DWORD cookie_;
};

TEST(StateListeners, AListenerCallsIntoAThreadThatWaitsToChangeTheState)
{
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    {
        ComPtr<IFdtCommunicationEvents> frame;
        ASSERT_EQ(FrameSide::CreateInstance(&frame), S_OK);
        const DWORD cookie = GetGIT().RegisterInterface(frame.get(), IFdtCommunicationEvents::iid);
        CDTMStateMachine machine;
        machine.SetState(DTMState::CommunicationSet, true, L"");
        CallingListener listener(cookie);
        machine.GetStateTracker().AddTrigger(DTMState::GoingOnline, &listener);

        // Holds the machine while its listener waits for this thread.
        Threading::CEvent go(true, false);
        std::thread connecting([&] {
            CoInitialize(nullptr);
            go.Wait(30000);
            machine.SetState(DTMState::GoingOnline, false, L"");
            CoUninitialize();
        });
        go.Set();
        ASSERT_TRUE(listener.entered.Wait(30000));
        // This thread now waits for the machine; the listener's call is served meanwhile.
        machine.SetState(DTMState::Online, false, L"");
        connecting.join();
        EXPECT_EQ(listener.result.load(), S_OK);
        EXPECT_EQ(static_cast<FrameSide*>(frame.get())->calls.load(), 1);
        EXPECT_EQ(machine.GetState(), DTMState::Online);
        GetGIT().RevokeInterface(cookie);
    }
    CoUninitialize();
}

}  // namespace
