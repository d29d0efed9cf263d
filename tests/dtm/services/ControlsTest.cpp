// The real DTM with its user-interface controls: registration with and without the data-set
// lock, the notices the controls receive, a DTM that cannot be deleted while a view is open, and
// the frame's close requests.
#include "dtm/interfaces/IUpdateUI.h"
#include "platform/com/Stream.h"
#include "tests/dtm/services/RealDTMSupport.h"

namespace servicetest {
namespace {

// A control as the frame opens it: it records the notices it receives.
class FakeControl : public ComObject<FakeControl, IDtmActiveXControl, IUpdateUI> {
public:
    // One entry for each notice in order of arrival, written as the id, a colon and the text, for
    // example 1:<DTMInfo state='Configured' />.
    std::vector<std::wstring> notices;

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
    HRESULT UpdateUI(LONG notificationId, VARIANT data) override
    {
        // bstrVal may be read only when the variant holds a BSTR. Another type is recorded as a
        // marker, which matches no expected notice and so makes the waiting test fail.
        notices.push_back(std::to_wstring(notificationId) + L":" +
                          (data.vt == VT_BSTR ? Text(data.bstrVal) : std::wstring(L"<not a text>")));
        return S_OK;
    }
};

class DTMWithControls : public RealDTMTest {
protected:
    void SetUp() override
    {
        RealDTMTest::SetUp();
        dtm = CreateDTM();
        ASSERT_TRUE(dtm);
        // The calls build on each other and bring the DTM to the state Configured, from which the
        // tests start. Each is asserted, because the later ones mean nothing after a failure.
        ASSERT_EQ(PersistOf(dtm)->InitNew(), S_OK);
        ASSERT_TRUE(Environment(dtm));
        ASSERT_TRUE(InitNew(dtm, QuillonDeviceType()));
        ASSERT_TRUE(Config(dtm));
        ComPtr<IStream> stream;
        ASSERT_EQ(CreateMemoryStream(&stream), S_OK);
        // The stream is never read back; what matters is the TRUE, which clears the mark of
        // unsaved changes.
        ASSERT_EQ(PersistOf(dtm)->Save(stream, TRUE), S_OK);  // the data set counts as saved
        services = ServicesOf(dtm);
        // The setup has called the frame too. Forgetting those calls lets the tests count from
        // zero.
        frame->calls.clear();
    }
    void TearDown() override
    {
        // This pointer also refers to the DTM, so it is dropped before the DTM is released.
        services = nullptr;
        // A test that released the DTM itself has moved the pointer out, and then nothing is left
        // to release.
        if (dtm) Release(std::move(dtm));
        RealDTMTest::TearDown();
    }

    bool Register(const ComPtr<FakeControl>& control, const wchar_t* invokeId, VARIANT_BOOL takeLock)
    {
        return Boolean([&](VARIANT_BOOL* r) {
            return services->RegisterActiveXControl(_bstr_t(L"QuillonOnline.UICtrl"), _bstr_t(invokeId), control.get(),
                                                    takeLock, r);
        });
    }
    bool Unregister(const wchar_t* invokeId, VARIANT_BOOL releaseLock)
    {
        return Boolean([&](VARIANT_BOOL* r) { return services->UnregisterActiveXControl(_bstr_t(invokeId), releaseLock, r); });
    }
    // Pumps until the control has received the notice (bounded).
    bool WaitForNotice(const FakeControl& control, const std::wstring& notice)
    {
        // At most 2000 rounds of 5 ms, about ten seconds plus the time spent pumping. The search
        // covers all notices so far, so one that came before the call also counts.
        for (int waited = 0; waited < 10000; waited += 5) {
            PumpMessages();
            for (const std::wstring& received : control.notices)
                if (received == notice) return true;
            Sleep(5);
        }
        return false;
    }

    ComPtr<IDtm> dtm;
    ComPtr<IDTMBaseServices> services;
};

TEST_F(DTMWithControls, AControlThatTakesTheLockGivesItBackWhenItGoes)
{
    const ComPtr<FakeControl> control = Make<FakeControl>();
    EXPECT_TRUE(Register(control, L"view-1", VARIANT_TRUE));
    EXPECT_EQ(frame->CallsOf(L"LockDataSet").size(), 1u);
    EXPECT_EQ(frame->CallsOf(L"OnFunctionChanged").size(), 1u) << "the frame's function list shows the open view";
    EXPECT_TRUE(Unregister(L"view-1", VARIANT_TRUE));
    EXPECT_EQ(frame->CallsOf(L"UnlockDataSet").size(), 1u);
}

TEST_F(DTMWithControls, OnlyARegistrationThatTookTheLockReleasesIt)
{
    const ComPtr<FakeControl> control = Make<FakeControl>();
    EXPECT_TRUE(Register(control, L"view-1", VARIANT_FALSE));
    EXPECT_TRUE(frame->CallsOf(L"LockDataSet").empty());
    // The caller asks for the lock to be released, but the registration remembers that it took
    // none, and that decides.
    EXPECT_TRUE(Unregister(L"view-1", VARIANT_TRUE));
    EXPECT_TRUE(frame->CallsOf(L"UnlockDataSet").empty()) << "a lock it never took";
    // An unknown invoke id is not an error: there is nothing to remove and the answer is still
    // true.
    EXPECT_TRUE(Unregister(L"not-registered", VARIANT_TRUE));
}

// Each registration that took the lock gives one back, also when a control registers twice
// under one invoke id (letter case aside).
TEST_F(DTMWithControls, EveryLockingRegistrationOfOneInvokeIdGivesItsLockBack)
{
    const ComPtr<FakeControl> control = Make<FakeControl>();
    EXPECT_TRUE(Register(control, L"view-1", VARIANT_TRUE));
    EXPECT_TRUE(Register(control, L"VIEW-1", VARIANT_TRUE));
    // The frame is asked for the lock once although two registrations hold it. Invoke ids match
    // without regard to case, so both entries go under view-1 and each Unregister removes one of
    // them.
    EXPECT_EQ(frame->CallsOf(L"LockDataSet").size(), 1u);
    EXPECT_TRUE(Unregister(L"view-1", VARIANT_TRUE));
    EXPECT_TRUE(frame->CallsOf(L"UnlockDataSet").empty()) << "the other registration holds a lock";
    EXPECT_TRUE(Unregister(L"view-1", VARIANT_TRUE));
    EXPECT_EQ(frame->CallsOf(L"UnlockDataSet").size(), 1u) << "the frame's data set is not left locked";
    // Nothing is registered any more, so this call succeeds without a second unlock. The holders
    // went from 2 to 1 to 0, and only the step to 0 reached the frame.
    EXPECT_TRUE(Unregister(L"view-1", VARIANT_TRUE));
    EXPECT_EQ(frame->CallsOf(L"UnlockDataSet").size(), 1u);
}

TEST_F(DTMWithControls, ARefusedLockLeavesTheControlRegistered)
{
    frame->answers[L"LockDataSet"] = VARIANT_FALSE;
    const ComPtr<FakeControl> control = Make<FakeControl>();
    // False here means that the lock was refused, not that the control is unknown. The control
    // stays in the list and blocks deletion, so the caller has to unregister it even after this
    // answer.
    EXPECT_FALSE(Register(control, L"view-1", VARIANT_TRUE));
    EXPECT_FALSE(Boolean([&](VARIANT_BOOL* r) { return dtm->PrepareToDelete(r); })) << "a view is open";
    EXPECT_TRUE(Unregister(L"view-1", VARIANT_TRUE));
    EXPECT_TRUE(frame->CallsOf(L"UnlockDataSet").empty());
}

TEST_F(DTMWithControls, AnOpenViewKeepsTheDTMFromBeingDeleted)
{
    const ComPtr<FakeControl> control = Make<FakeControl>();
    ASSERT_TRUE(Register(control, L"view-1", VARIANT_FALSE));
    // The log already has text from the setup. Remembering its length limits the later search to
    // what PrepareToDelete adds.
    const size_t logged = LogText().size();
    EXPECT_FALSE(Boolean([&](VARIANT_BOOL* r) { return dtm->PrepareToDelete(r); }));
    EXPECT_EQ(State(dtm), L"Configured");
    EXPECT_NE(LogText().substr(logged).find("DTM has open view(s)"), std::string::npos);
    ASSERT_TRUE(Unregister(L"view-1", VARIANT_FALSE));
    // The earlier refusal left the state as it was, so the same call goes through once the last
    // view is gone.
    EXPECT_TRUE(Boolean([&](VARIANT_BOOL* r) { return dtm->PrepareToDelete(r); }));
    EXPECT_EQ(State(dtm), L"Destroyed");
}

TEST_F(DTMWithControls, ControlsHearOfTheDTMsStatus)
{
    const ComPtr<FakeControl> control = Make<FakeControl>();
    ASSERT_TRUE(Register(control, L"view-1", VARIANT_FALSE));
    EXPECT_TRUE(Boolean([&](VARIANT_BOOL* r) { return dtm->PrivateDialogEnabled(VARIANT_TRUE, r); }));
    // Notices arrive through the message loop and not within the call, so each step waits for its
    // own before the next one starts. The notice names just the attribute that changed.
    EXPECT_TRUE(WaitForNotice(*control, L"1:<DTMInfo isPrivateDialogEnabled='1' />"));
    EXPECT_TRUE(SetCommunication(dtm));
    EXPECT_TRUE(WaitForNotice(*control, L"1:<DTMInfo state='CommunicationSet' />"));
    EXPECT_TRUE(Boolean([&](VARIANT_BOOL* r) { return dtm->PrepareToReleaseCommunication(r); }));
    // PrepareToReleaseCommunication only starts the work; the DTM reports the end of it to the
    // frame. ReleaseCommunication has to come after that report.
    EXPECT_TRUE(WaitForFrameCall(L"OnPreparedToReleaseCommunication"));
    EXPECT_TRUE(Boolean([&](VARIANT_BOOL* r) { return dtm->ReleaseCommunication(r); }));
    // The control registered when the DTM was already configured, so this notice can only come
    // from giving the channel back.
    EXPECT_TRUE(WaitForNotice(*control, L"1:<DTMInfo state='Configured' />"));
    EXPECT_TRUE(Unregister(L"view-1", VARIANT_FALSE));
}

TEST_F(DTMWithControls, AControlsCloseRequestReachesTheFrame)
{
    const ComPtr<FakeControl> control = Make<FakeControl>();
    ASSERT_TRUE(Register(control, L"view-1", VARIANT_FALSE));
    EXPECT_EQ(services->CloseRequest(_bstr_t(L"view-1")), S_OK);
    // CloseRequest may return before the frame has been asked, hence the wait before the recorded
    // call is compared.
    EXPECT_TRUE(WaitForFrameCall(L"CloseActiveXControlRequest"));
    EXPECT_EQ(frame->CallsOf(L"CloseActiveXControlRequest"),
              std::vector<std::wstring>{L"CloseActiveXControlRequest(view-1)"});
    EXPECT_TRUE(Unregister(L"view-1", VARIANT_FALSE));
}

TEST_F(DTMWithControls, TheReleaseAsksTheFrameToCloseTheViewsStillOpen)
{
    const ComPtr<FakeControl> control = Make<FakeControl>();
    ASSERT_TRUE(Register(control, L"view-9", VARIANT_FALSE));
    services = nullptr;
    // The view is deliberately left registered. The release has to ask for its closing by itself,
    // and must have done so on return, since the check below does not wait.
    Release(std::move(dtm));
    EXPECT_EQ(frame->CallsOf(L"CloseActiveXControlRequest"),
              std::vector<std::wstring>{L"CloseActiveXControlRequest(view-9)"});
}

}  // namespace
}  // namespace servicetest
