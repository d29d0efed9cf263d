// A method's run through the method layer: start screen, pages and their answers, cancel, abort
// methods, the end notice, refused runs, and the cancel that belongs to one run only.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "DeviceModel/methods/HARTBuiltInLibrary.h"
#include "DeviceModel/methods/MethodStore.h"
#include "DeviceModel/parameters/MethodVariableVM.h"
#include "DeviceModel/parameters/NumericParameters.h"
#include "dtm/runtime/threading/CriticalSection.h"
#include "DeviceModel/model/MethodExceptions.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "tests/DeviceModel/methods/MethodTestSupport.h"

namespace {

using namespace methodtest;

// Drives whole method runs through the operations with a scripted control and checks what the
// control was told, how often bodies and abort methods ran, and what was logged. Method bodies are
// lambdas; a page they show blocks the run until an answer, a cancel or a close. Tests that run a
// method on their own thread therefore queue the answers first, while those that act on an open
// page start the run on a second thread and wait for the page. In the notifications 5000 stands
// for a page and 5001 for the end of a run.
constexpr std::int32_t kMethod = 20000;
constexpr std::int32_t kAbortMethod = 20013;
const std::wstring kKey = L"QuillonOnline.UICtrl";

// Reduces notifications to their ids, in order, so a whole run can be compared with one list.
std::vector<std::int32_t> Ids(const std::vector<Notification>& notifications)
{
    std::vector<std::int32_t> ids;
    for (const Notification& n : notifications) ids.push_back(n.id);
    return ids;
}

class MethodRun : public testing::Test {
protected:
    void SetUp() override
    {
        // Fixed texts for the two keys, so the start screen's label can be compared word for word.
        GetLanguageSupport()->SetText(L"METHOD_START_SCREEN_NOTE", L"Press OK to start.");
        GetLanguageSupport()->SetText(L"ZERO_TRIM_HELP", L"Trims the zero.");
    }
    TestContent content;
    // Built from content, so it must stay declared after it.
    MethodRig rig{content};
};

TEST_F(MethodRun, LifecycleTable)
{
    struct Case {
        const char* name;
        std::wstring key;
        bool startScreen;
        std::vector<std::wstring> answers;
        // One 5000 for each page, then 5001 if the run has an end notice. A cancelled start screen
        // still gives both, although the body never runs.
        std::vector<std::int32_t> expectedIds;  // notifications to the control, in order
        int bodyRuns;
        // Compared with the key of every notification of the case, the end notice included; an
        // empty caller key turns into "*".
        std::wstring startScreenKey;             // where the pages went
    } cases[] = {
        {"with key: start screen, message, end", kKey, true, {AnswerText(L"ok"), AnswerText(L"ok")},
         {5000, 5000, 5001}, 1, kKey},
        {"start screen off", kKey, false, {AnswerText(L"ok")}, {5000, 5001}, 1, kKey},
        {"action without key: no start screen, no end notice, pages to all", L"", true, {AnswerText(L"ok")},
         {5000}, 1, L"*"},
        {"start screen cancelled", kKey, true, {AnswerText(L"cancel")}, {5000, 5001}, 0, kKey},
    };
    std::int32_t id = kMethod;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new id for each case, 20001 to 20004, keeps a case from overwriting the method of the
        // one before.
        ++id;
        TestMethod* method = rig.AddMethod(id, L"m" + std::to_wstring(id), [](TestMethod& m) {
            m.Library().PutMessage(L"Hello");
            return std::wstring(L"done");
        }, L"ZERO_TRIM_HELP");
        method->SetShowStartScreen(c.startScreen);
        // The control collects notifications over all cases. After the first case there are three,
        // so the second case's own start at index 3.
        const std::size_t before = rig.control.Notifications().size();
        // Queued before the run because RunMethod blocks this thread. There is one answer for each
        // page: two with start screen and message, one where either is missing.
        rig.control.Answer(c.answers);
        // True means the run was accepted, not that the body ran: the cancelled start screen
        // returns true as well.
        EXPECT_TRUE(rig.operations->RunMethod(id, c.key));
        EXPECT_FALSE(rig.operations->IsMethodRunning());
        auto all = rig.control.Notifications();
        std::vector<Notification> mine(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        EXPECT_EQ(Ids(mine), c.expectedIds);
        // A control that acts on the end (prints, starts the next method) is not refused.
        if (!mine.empty() && mine.back().id == 5001) {
            EXPECT_FALSE(rig.control.RunningAtEnd());
        }
        EXPECT_EQ(method->runs, c.bodyRuns);
        for (const Notification& n : mine) EXPECT_EQ(n.key, c.startScreenKey);
    }
}

TEST_F(MethodRun, StartScreenShowsHelpAndNote)
{
    // With no body the start screen is the only page, so one answer is enough.
    rig.AddMethod(kMethod, L"zero_trim", nullptr, L"ZERO_TRIM_HELP");
    rig.control.Answer({AnswerText(L"ok")});
    rig.operations->RunMethod(kMethod, kKey);
    const auto pages = rig.control.Pages();
    ASSERT_EQ(pages.size(), 1u);
    // Help and note are joined by an empty line. The breaks stand as &#10; because an XML parser
    // would turn raw line breaks in an attribute into spaces.
    EXPECT_NE(pages[0].find(L"label=\"Trims the zero.&#10;&#10;Press OK to start.\""), std::wstring::npos)
        << pages[0];
}

TEST_F(MethodRun, CancelAtAPageRunsTheAbortMethodOnceWithTheCallersKey)
{
    // Shows a page of its own, to prove that an abort method can still talk to the user after the
    // cancel.
    TestMethod* abort = rig.AddMethod(kAbortMethod, L"user_abort_cal", [](TestMethod& m) {
        m.Library().PutMessage(L"Aborted");
        return std::wstring();
    });
    rig.AddMethod(kMethod, L"zero_trim", [&](TestMethod& m) {
        EXPECT_EQ(m.AddAbortMethod(abort), 0);
        m.Library().PutMessage(L"Waiting");
        return std::wstring(L"never");
    });
    // Without the start screen the first page is the body's, so the abort method is already
    // registered when WaitForPages(1) returns.
    rig.operations->GetMethod(kMethod)->SetShowStartScreen(false);
    // PutMessage blocks until it is answered, so the run needs its own thread while this one
    // cancels.
    std::thread runner([&] { rig.operations->RunMethod(kMethod, kKey); });
    ASSERT_TRUE(rig.control.WaitForPages(1));
    EXPECT_FALSE(rig.operations->HasNoAbortMethods());
    EXPECT_TRUE(rig.operations->Cancel());
    // The abort method's page reaches the same control, and the answer reaches the abort method.
    ASSERT_TRUE(rig.control.WaitForPages(2));
    rig.control.Answer({AnswerText(L"ok")});
    runner.join();
    EXPECT_EQ(abort->runs, 1);
    EXPECT_EQ(abort->GetControlKey(), kKey);
    // The list lasts for one run: the entry seen while the page was open is gone afterwards.
    EXPECT_TRUE(rig.operations->HasNoAbortMethods());
    EXPECT_FALSE(rig.operations->GetMethod(kMethod)->HasAbortMethods());
    const auto notifications = rig.control.Notifications();
    // Two pages but one end notice: the abort method's run does not announce an end of its own.
    EXPECT_EQ(Ids(notifications), (std::vector<std::int32_t>{5000, 5000, 5001}));
}

// The ending decides on the abort methods and on what the end notice tells the control.
TEST_F(MethodRun, EndingsOfTheBodyDecideOnTheAbortMethods)
{
    TestMethod* abort = rig.AddMethod(kAbortMethod, L"abort", nullptr);
    struct Case {
        const char* name;
        // Called as the last step of the body; returning, calling an exit or throwing is what sets
        // the cases apart.
        std::function<void(TestMethod&)> end;
        // 0 or 1, whether the abort list is run; the check doubles it because the body registers
        // the same method twice.
        int abortRuns;
        // The state word, followed after a line break by the reason where there is one, as in
        // "failed" and "no link".
        std::wstring endText;
    } cases[] = {
        {"normal end", [](TestMethod&) {}, 0, L"completed"},
        {"method_abort", [](TestMethod& m) { m.MethodAbort(); }, 1, L"aborted"},
        {"done, through the abort list", [](TestMethod& m) { m.EndThroughAbortList(); }, 1, L"completed"},
        {"failure exit", [](TestMethod& m) { m.MethodFail(L"refused\ntry again"); }, 1, L"failed\nrefused\ntry again"},
        {"built-in abort", [](TestMethod&) { throw CBuiltInAbortException(5, L"no link"); }, 1, L"failed\nno link"},
        {"failure", [](TestMethod&) { throw std::runtime_error("x"); }, 1, L"failed\nx"},
        {"message that cannot be expanded", [](TestMethod& m) { m.Library().PutMessage(L"%{3}", {kByte}); }, 1,
         L"failed\nInput message is invalid!"},
        {"cancel", [](TestMethod&) { throw cancel_exception(); }, 1, L"cancelled"},
    };
    std::int32_t id = kMethod;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same abort method serves all cases, so its count must start at 0 each time.
        abort->runs = 0;
        ++id;
        rig.AddMethod(id, L"m" + std::to_wstring(id), [&](TestMethod& m) {
            m.AddAbortMethod(abort);
            m.AddAbortMethod(abort);
            c.end(m);
            return std::wstring(L"done");
        })->SetShowStartScreen(false);
        // Exceptions from the body, even a plain runtime_error, do not reach the caller; they show
        // in the end notice only.
        EXPECT_TRUE(rig.operations->RunMethod(id, kKey));
        EXPECT_EQ(abort->runs, 2 * c.abortRuns);
        const auto notifications = rig.control.Notifications();
        ASSERT_FALSE(notifications.empty());
        EXPECT_EQ(notifications.back().id, 5001);
        EXPECT_EQ(notifications.back().text, c.endText);
    }
}

TEST_F(MethodRun, AbortMethodListHoldsTwenty)
{
    TestMethod* abort = rig.AddMethod(kAbortMethod, L"abort", nullptr);
    TestMethod* method = rig.AddMethod(kMethod, L"m", [&](TestMethod& m) {
        for (int i = 0; i < 20; ++i) EXPECT_EQ(m.AddAbortMethod(abort), 0);
        // The twenty-first entry is refused with code 3 and leaves the list as it was.
        EXPECT_EQ(m.AddAbortMethod(abort), 3);
        // Removes one entry although all twenty carry this id, which leaves the 19 runs expected
        // below.
        m.RemoveAbortMethod(kAbortMethod);
        m.MethodAbort();
        return std::wstring();
    });
    // The empty key means no start screen, so nothing has to be answered.
    rig.operations->RunMethod(kMethod, L"");
    EXPECT_EQ(abort->runs, 19);
    EXPECT_FALSE(method->HasAbortMethods());
}

TEST_F(MethodRun, SecondRunIsRefusedAndLogged)
{
    rig.AddMethod(kMethod, L"first", [](TestMethod& m) {
        m.Library().PutMessage(L"Waiting");
        return std::wstring();
    })->SetShowStartScreen(false);
    TestMethod* second = rig.AddMethod(kMethod + 1, L"second", nullptr);
    std::thread runner([&] { rig.operations->RunMethod(kMethod, kKey); });
    // The first run is now held at its page, so both attempts below surely meet a running method.
    ASSERT_TRUE(rig.control.WaitForPages(1));
    EXPECT_TRUE(rig.operations->IsMethodRunning());
    // Drops earlier entries so that exactly the two refusals are counted.
    rig.services.logger.entries.clear();
    EXPECT_FALSE(rig.operations->RunMethod(kMethod + 1, kKey));
    // Refused just like the call with a key, but logged with severity 1 instead of 0.
    EXPECT_FALSE(rig.operations->RunMethod(kMethod + 1, L""));
    ASSERT_EQ(rig.services.logger.entries.size(), 2u);
    EXPECT_EQ(rig.services.logger.entries[0].severity, 0);
    EXPECT_EQ(rig.services.logger.entries[0].description, L"Possible Corruption in Method Layer.");
    EXPECT_EQ(rig.services.logger.entries[1].severity, 1);
    // The refusals left the first run waiting; it needs this answer before join can return.
    rig.control.Answer({AnswerText(L"ok")});
    runner.join();
    EXPECT_EQ(second->runs, 0);
    EXPECT_FALSE(rig.operations->IsMethodRunning());
}

TEST_F(MethodRun, CallsWithoutARunningMethod)
{
    // An unknown id is logged and gives false, while an unknown name, tested last, raises.
    EXPECT_FALSE(rig.operations->RunMethod(4711, kKey));
    EXPECT_EQ(rig.services.logger.entries.back().text, L"Method with id 4711 does not exist");
    EXPECT_FALSE(rig.operations->Cancel());
    EXPECT_EQ(rig.services.logger.entries.back().description, L"Corruption in Method Layer");
    // An answer that no run is waiting for is refused, and its text goes to the log.
    EXPECT_FALSE(rig.operations->Response(L"<late/>"));
    EXPECT_EQ(rig.services.logger.entries.back().text, L"<late/>");
    EXPECT_TRUE(rig.operations->HasNoAbortMethods());
    EXPECT_THROW(rig.operations->RunMethodByName(L"unknown", kKey), CBaseException);
}

TEST_F(MethodRun, RunningIsClearedWhenTheRunRaises)
{
    rig.registry.SelectVirtualMemory(1);
    auto* method = new TestMethod(rig.environment.get(), kMethod, L"m", nullptr);
    rig.operations->GetMethodStore()->AddMethod(kMethod, method);
    // A method whose library is gone raises in its preparation.
    struct Broken : TestMethod {
        using TestMethod::TestMethod;
        // Takes the library away before the run, so the failure comes before the body starts.
        void Break() { SetBuiltInLibrary(nullptr); }
    };
    auto* broken = new Broken(rig.environment.get(), kMethod + 1, L"broken", nullptr);
    broken->Break();
    rig.operations->GetMethodStore()->AddMethod(kMethod + 1, broken);
    // Unlike an exception from the body, one from the preparation does reach the caller.
    EXPECT_ANY_THROW(rig.operations->RunMethod(kMethod + 1, L""));
    EXPECT_FALSE(rig.operations->IsMethodRunning());
    // Doubles as proof that the running state was cleared: otherwise this run would be refused.
    EXPECT_TRUE(rig.operations->RunMethodByName(L"m", L""));
    EXPECT_EQ(method->runs, 1);
}

TEST_F(MethodRun, OverwrittenMethodAndNameLookup)
{
    rig.AddMethod(kMethod, L"old", nullptr);
    // Same id as the method before, so it takes that one's place.
    TestMethod* replacement = rig.AddMethod(kMethod, L"new", nullptr);
    EXPECT_EQ(rig.services.logger.entries.back().text,
              L"There is already a method with id 20000 ! The old one was overwritten.");
    // The old name still leads to id 20000 and so to the replacement, which therefore counts two
    // runs.
    EXPECT_TRUE(rig.operations->RunMethodByName(L"old", L""));
    EXPECT_TRUE(rig.operations->RunMethodByName(L"new", L""));
    EXPECT_EQ(replacement->runs, 2);
    EXPECT_EQ(rig.operations->GetMethodByName(L"new"), replacement);
}

TEST_F(MethodRun, ClosingEndsAWaitingPageAndEveryLaterOne)
{
    rig.AddMethod(kMethod, L"m", [](TestMethod& m) {
        m.Library().PutMessage(L"waits");
        return std::wstring();
    })->SetShowStartScreen(false);
    std::thread runner([&] { rig.operations->RunMethod(kMethod, kKey); });
    ASSERT_TRUE(rig.control.WaitForPages(1));
    // No answer was queued, so only the close can release the waiting page and let join return.
    rig.operations->Close();
    runner.join();
    // Runs on this thread with no answer queued: if a page still waited after the close, the test
    // would hang here.
    EXPECT_TRUE(rig.operations->RunMethod(kMethod, kKey));  // returns without an answer
}

// A method that works on a working copy of the online store.
class WorkingCopyMethod : public CMethodBase {
public:
    // OnlineStore names the source of the copy. The body receives the method itself, so that a
    // test can look at the store the run works on.
    WorkingCopyMethod(CMethodEnvironment* environment, std::function<void(CMethodBase&)> body)
        : CMethodBase(environment, kMethod, L"copy", L"", L"", true, OnlineStore),
          m_library(L"", environment),
          m_body(std::move(body))
    {
        // Handed over here and not to the base constructor, because the base is built before the
        // member m_library exists.
        SetBuiltInLibrary(&m_library);
        SetShowStartScreen(false);
    }
    std::wstring ExecuteBody(const std::wstring&, IMethod*) override
    {
        m_body(*this);
        return L"";
    }

private:
    CHARTBuiltInLibrary m_library;
    std::function<void(CMethodBase&)> m_body;
};

TEST_F(MethodRun, AWorkingCopyHoldsTheSourceValuesAtTheirParameters)
{
    {
        // The store is written under the registry's lock; the inner block releases it before the
        // run starts.
        CAutoLock lock(rig.registry.GetLock());
        static_cast<CUInt8Parameter*>(rig.Online().GetPrimitiveParameter(kByte))->SetValue(77);
    }
    // Filled inside the body, while the working copy is in use, and checked after the run.
    std::wstring name;
    std::wstring copied;
    std::wstring status;
    auto* method = new WorkingCopyMethod(rig.environment.get(), [&](CMethodBase& m) {
        name = m.GetStore()->GetName();
        copied = m.GetStore()->GetPrimitiveParameter(kByte)->GetEngineeringValue();
        // A second probe of the layout: parameter 0 must be found at its place too, not just
        // kByte.
        status = m.GetStore()->GetPrimitiveParameter(0)->GetName();
        // Written to the copy only. The online store must still show 77 at the end, not 5.
        static_cast<CUInt8Parameter*>(m.GetStore()->GetPrimitiveParameter(kByte))->SetValue(5);
    });
    rig.environment->SetDeviceContent(&content);
    rig.operations->GetMethodStore()->AddMethod(kMethod, method);
    // The body shows no page and the start screen is off, so the run needs no answer despite the
    // key.
    EXPECT_TRUE(rig.operations->RunMethod(kMethod, kKey));
    EXPECT_EQ(name, L"WorkingVM");
    EXPECT_EQ(copied, L"77") << "the copy's layout matches its source";
    EXPECT_EQ(status, L"device_status");
    EXPECT_EQ(rig.Online().GetPrimitiveParameter(kByte)->GetEngineeringValue(), L"77") << "the source is untouched";
}

}  // namespace
