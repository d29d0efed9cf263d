// The frame as the DTM's online control: it starts no method on a device the DTM refuses, waits
// for no check the DTM does not make, and keeps the pages of a method it cuts off, serving it to
// its end before it lets go of the DTM.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "dtm/interfaces/IMethodInteraction.h"
#include "dtm/interfaces/IUpdateUI.h"
#include "dtm/interfaces/NotificationIds.h"
#include "frame/DtmControl.h"
#include "frame/MethodStep.h"
#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "tests/support/NullControlDtm.h"

namespace {
using frame::DtmControl;
using namespace std::chrono_literals;

// A DTM that answers the control's session with its check of the device and sends a method's
// pages one at a time, each after the answer to the one before; after the last it says nothing.
// A cancel starts the abort path: its pages the same way, then the end, if the method has one.
class MethodDtm : public quillon::test::NullControlDtm<MethodDtm, IMethodInteraction> {
public:
    std::wstring checkNeeded = L"1";  // the item "IsIdentityCheckNeeded"
    std::wstring checkResult = L"1";  // sent at the session's opening; empty: no check
    std::vector<std::wstring> pages;
    std::vector<std::wstring> abortPages;
    std::wstring endAfterCancel;  // empty: the cancelled method never ends
    // The last page of the path comes again after each answer, for ever.
    bool pagesRepeat = false;
    bool abortRepeats = false;
    bool refusesStart = false;  // every start is answered "not started"
    bool started = false;
    bool cancelled = false;
    std::vector<std::string> calls;  // the control's answers, cancels and its unregistration

    // IDTMBaseServices
    HRESULT RegisterActiveXControl(BSTR, BSTR, IDtmActiveXControl* control, VARIANT_BOOL, VARIANT_BOOL* done) override
    {
        const HRESULT hr = control->QueryInterface(IUpdateUI::iid, reinterpret_cast<void**>(&control_));
        *done = SUCCEEDED(hr) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT UnregisterActiveXControl(BSTR, VARIANT_BOOL, VARIANT_BOOL* done) override
    {
        calls.push_back("unregister");
        control_ = nullptr;
        *done = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT GetItem(BSTR name, VARIANT* value) override
    {
        if (std::wstring(name) != L"IsIdentityCheckNeeded") return E_INVALIDARG;
        value->vt = VT_BSTR;
        value->bstrVal = SysAllocString(checkNeeded.c_str());
        return S_OK;
    }
    // IParameterAccess
    HRESULT ManageEditSession(LONG, LONG, BSTR, VARIANT_BOOL* answer) override
    {
        *answer = VARIANT_TRUE;
        if (!checkResult.empty()) {
            Notify(NotificationId::IdentityCheckStarted, L"");
            Notify(NotificationId::IdentityCheckResult, checkResult);
        }
        return S_OK;
    }
    // IMethodInteraction
    HRESULT StartMethod(BSTR, BSTR, VARIANT_BOOL* done) override
    {
        if (refusesStart) {
            *done = VARIANT_FALSE;
            return S_OK;
        }
        started = true;
        *done = VARIANT_TRUE;
        NextPage();
        return S_OK;
    }
    HRESULT CancelMethod(BSTR, VARIANT_BOOL* done) override
    {
        calls.push_back("cancel");
        cancelled = true;
        *done = VARIANT_TRUE;
        NextPage();
        return S_OK;
    }
    HRESULT SendMethodResponse(BSTR, VARIANT_BOOL* done) override
    {
        calls.push_back("answer");
        *done = VARIANT_TRUE;
        NextPage();
        return S_OK;
    }

private:
    void Notify(LONG id, const std::wstring& text)
    {
        if (!control_) return;
        _variant_t data(text.c_str());
        control_->UpdateUI(id, data);
    }
    void NextPage()
    {
        const std::vector<std::wstring>& path = cancelled ? abortPages : pages;
        std::size_t& sent = cancelled ? abortSent_ : sent_;
        if (sent < path.size())
            Notify(NotificationId::MethodPage, path[sent++]);
        else if ((cancelled ? abortRepeats : pagesRepeat) && !path.empty())
            Notify(NotificationId::MethodPage, path.back());
        else if (cancelled && !endAfterCancel.empty())
            Notify(NotificationId::MethodEnded, endAfterCancel);
    }

    ComPtr<IUpdateUI> control_;
    std::size_t sent_ = 0;
    std::size_t abortSent_ = 0;
};

class OnlineControl : public ::testing::Test {
protected:
    OnlineControl()
    {
        EXPECT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        EXPECT_EQ(MethodDtm::CreateInstance(&dtm), S_OK);
        fake = static_cast<MethodDtm*>(dtm.get());
    }
    ~OnlineControl() override
    {
        dtm = nullptr;
        CoUninitialize();
    }
    DtmControl Control() { return DtmControl(dtm.get(), L"QuillonOnline.UICtrl", L"frame-test"); }

    ComPtr<IDtm> dtm;
    MethodDtm* fake = nullptr;
};

TEST_F(OnlineControl, NoMethodStartsOnADeviceTheDtmRefuses)
{
    fake->checkResult = L"2";
    fake->pages = {L"start screen"};
    EXPECT_THROW(Control().RunMethod(L"clear_config_chg_flag", 10000ms), frame::DeviceNotConfirmed);
    EXPECT_FALSE(fake->started);
}

TEST_F(OnlineControl, ADeviceTheDtmHasConfirmedIsNotCheckedAgain)
{
    fake->checkNeeded = L"0";
    fake->checkResult.clear();
    // Nothing comes to wait for: the answer is the DTM's item, at once.
    EXPECT_EQ(Control().OpenOnline(1ms), DtmControl::DeviceCheck::Confirmed);
    fake->checkNeeded = L"1";
    EXPECT_EQ(Control().OpenOnline(1ms), DtmControl::DeviceCheck::Unanswered);
}

TEST_F(OnlineControl, AMethodCutOffByTheTimeOutKeepsThePagesItShowed)
{
    struct Case {
        const char* name;
        std::vector<std::wstring> abortPages;
        std::wstring end;
        std::vector<std::string> calls;
    };
    // Each answer to the two pages, then the cancel; the control lets go of the DTM only once the
    // cancelled method has ended or stayed silent for the time-out.
    const Case cases[] = {
        {"its abort path shows a page, then it ends",
         {L"abort page"},
         L"cancelled",
         {"answer", "answer", "cancel", "answer", "unregister"}},
        {"it ends at the cancel", {}, L"cancelled", {"answer", "answer", "cancel", "unregister"}},
        {"it never ends", {}, L"", {"answer", "answer", "cancel", "unregister"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(MethodDtm::CreateInstance(&dtm), S_OK);
        fake = static_cast<MethodDtm*>(dtm.get());
        fake->pages = {L"start screen", L"second page"};
        fake->abortPages = c.abortPages;
        fake->endAfterCancel = c.end;
        // The pages come with the start and the answers; after them the method says nothing.
        const DtmControl::MethodRun run = Control().RunMethod(L"AlarmAck", 200ms);
        EXPECT_TRUE(run.timedOut);
        std::vector<std::wstring> shown = fake->pages;
        shown.insert(shown.end(), c.abortPages.begin(), c.abortPages.end());
        EXPECT_EQ(run.pages, shown);
        EXPECT_EQ(run.end, c.end);
        EXPECT_TRUE(fake->cancelled) << "a method cut off is cancelled";
        EXPECT_EQ(fake->calls, c.calls);
    }
}

TEST_F(OnlineControl, NoMethodStartsBeforeTheDtmConfirmsTheDevice)
{
    // The DTM checks the device for the session, but its answer does not come.
    fake->checkResult.clear();
    fake->pages = {L"start screen"};
    try {
        Control().RunMethod(L"AlarmAck", 50ms);
        ADD_FAILURE() << "the method ran";
    } catch (const frame::DeviceNotConfirmed&) {
        ADD_FAILURE() << "the DTM refused nothing";
    } catch (const frame::FrameError& e) {
        EXPECT_NE(std::string(e.what()).find(
                      "did not confirm its device within the time-out of 50 ms: no method was started"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_FALSE(fake->started);
}

// A method whose start failed was never the DTM's to run: nothing of it is served, and serving it
// to its end returns at once.
TEST_F(OnlineControl, AStartTheDtmNeverTookLeavesNoMethodToServe)
{
    struct Case {
        const char* name;
        std::wstring checkResult;
        bool refusesStart;
    };
    const Case cases[] = {
        {"the DTM refuses the device", L"2", false},
        {"the DTM does not answer its check of the device", L"", false},
        {"the DTM refuses the start", L"1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(MethodDtm::CreateInstance(&dtm), S_OK);
        fake = static_cast<MethodDtm*>(dtm.get());
        fake->checkResult = c.checkResult;
        fake->refusesStart = c.refusesStart;
        fake->pages = {L"start screen"};
        DtmControl control = Control();
        EXPECT_THROW(control.RunMethod(L"AlarmAck", 50ms), frame::FrameError);
        EXPECT_FALSE(control.MethodStarted());
        EXPECT_EQ(control.ServeToItsEnd(), L"");
        EXPECT_FALSE(fake->started);
        EXPECT_EQ(std::count(fake->calls.begin(), fake->calls.end(), "answer"), 0) << "no page was answered";
    }
}

TEST_F(OnlineControl, AMethodThatKeepsShowingPagesIsLeftAtTheDeadline)
{
    struct Case {
        const char* name;
        std::vector<std::wstring> pages;  // the last one again and again
        std::vector<std::wstring> abortPages;
        bool timedOut;  // cut off by a silence first
    };
    // The first is cancelled at the deadline and falls silent on its abort path; the second, cut off
    // by its silence, shows the abort page again and again until it is abandoned.
    const Case cases[] = {
        {"it never falls silent", {L"start screen", L"again"}, {}, false},
        {"its abort path never ends", {L"start screen"}, {L"abort page"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(MethodDtm::CreateInstance(&dtm), S_OK);
        fake = static_cast<MethodDtm*>(dtm.get());
        fake->pages = c.pages;
        fake->abortPages = c.abortPages;
        // Silent after its first page if it is cut off, its abort path then without end.
        fake->pagesRepeat = !c.timedOut;
        fake->abortRepeats = c.timedOut;
        unsigned busy = 0;
        const auto now = std::chrono::steady_clock::now();
        const DtmControl::MethodLimits limits{c.timedOut ? 50ms : 10000ms, now + 300ms, now + 600ms,
                                              [&busy] { return busy += 2; }};
        const DtmControl::MethodRun run = Control().RunMethod(L"AlarmAck", limits);
        EXPECT_TRUE(run.outOfTime) << "cancelled at the deadline, or still served when abandoned";
        EXPECT_EQ(run.timedOut, c.timedOut);
        EXPECT_TRUE(run.end.empty());
        EXPECT_TRUE(fake->cancelled) << "a method the frame leaves is cancelled";
        EXPECT_EQ(std::count(fake->calls.begin(), fake->calls.end(), "cancel"), 1);
        EXPECT_EQ(fake->calls.back(), "unregister");
        EXPECT_EQ(run.busyAnswers, c.timedOut ? 2u : 0u) << "the busy answers up to the cut-off";
        const std::string said = frame::MethodCutOff("AlarmAck", run, limits.timeout, 4000ms);
        EXPECT_NE(said.find(c.timedOut ? "the frame cancelled it, and it had not ended when the job's time "
                                         "(--job-timeout 4000 ms) was nearly out"
                                       : "was still running when the job's time (--job-timeout 4000 ms) was nearly "
                                         "out; the frame cancelled it, and it did not end after that"),
                  std::string::npos)
            << said;
    }
}

TEST(MethodCutOff, SaysABusyDeviceAsTheReasonOfTheSilence)
{
    DtmControl::MethodRun run;
    run.timedOut = true;
    run.busyAnswers = 12;
    run.end = L"cancelled";
    EXPECT_EQ(frame::MethodCutOff("AlarmAck", run, 10000ms, 300000ms),
              "method AlarmAck neither showed a page nor ended within the time-out (--timeout 10000 ms) while the "
              "device answered busy (12 times, and the method waits out a busy device; a longer --timeout gives it "
              "that time); the frame cancelled it");
    run.busyAnswers = 0;
    run.end.clear();
    EXPECT_EQ(frame::MethodCutOff("AlarmAck", run, 1000ms, 300000ms),
              "method AlarmAck neither showed a page nor ended within the time-out (--timeout 1000 ms); the frame "
              "cancelled it, and it did not end within the time-out after that either");
}

// A method is cut off only when the job's time left is what its end and the DTM's release need,
// not at a share of the job's time taken twice: a 6 s job serves a method for 3.5 s, not 3.
TEST(MethodCutOff, LeavesTheTimeTheEndAndTheReleaseNeed)
{
    struct Case {
        std::chrono::milliseconds timeout, jobTimeout, end, release;
    };
    const Case cases[] = {
        {10000ms, 6000ms, 1500ms, 1000ms},   // a short job keeps half its time for the method
        {20000ms, 24000ms, 2500ms, 1000ms},  // a busy device's step, however long the time-out
        {300ms, 60000ms, 300ms, 1000ms},     // a step ends within the time-out
        {10000ms, 1600ms, 400ms, 400ms},
    };
    for (const Case& c : cases) {
        const frame::MethodRoom room = frame::MethodRoomOf(c.timeout, c.jobTimeout);
        EXPECT_EQ(room.end, c.end) << c.jobTimeout.count();
        EXPECT_EQ(room.release, c.release) << c.jobTimeout.count();
    }
}

}  // namespace
