/*
 * Checks the two ways of moving work to another thread: messages posted to a decoupler's hidden
 * window, and function objects run by CInvokeDecoupler. It also checks the window base that delays
 * the final callback until running handlers have returned. Events go into a Journal together with
 * the thread they happened on, and Signals tell the test thread when to look at it. The decouplers
 * and function objects under test are mostly deleted by the code they exercise, so tests wait for
 * a deletion signal before they check results or let locals go. What the probes refer to must
 * therefore outlive them.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/BaseExceptionAdapter.h"
#include "dtm/runtime/errors/DefaultErrorTexts.h"
#include "dtm/runtime/apartments/InvokeDecoupler.h"
#include "dtm/runtime/apartments/MessageDecoupler.h"
#include "tests/dtm/runtime/RecordingLog.h"
#include "tests/platform/win32/ThreadTestSupport.h"

namespace {

using quillon::test::kPatience;
using quillon::test::LoopThread;

// An event the test waits for with generous patience; a missed event fails, a slow one does not.
class Signal {
public:
    // Manual reset and initially unset: once set it stays set, so Wait and IsSet can be called
    // repeatedly without using the signal up.
    Signal() : event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~Signal() { CloseHandle(event_); }
    void Set() { SetEvent(event_); }
    bool Wait() const { return WaitForSingleObject(event_, kPatience) == WAIT_OBJECT_0; }
    // A timeout of zero only polls. A false result means "not yet", so it proves something only
    // where the order of events is already fixed.
    bool IsSet() const { return WaitForSingleObject(event_, 0) == WAIT_OBJECT_0; }

private:
    HANDLE event_;
};

// Records what happens to a decoupler, in order, with the thread it happened on.
class Journal {
public:
    struct Line {
        std::string what;
        DWORD thread;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
    };
    void Add(std::string what, WPARAM wParam = 0, LPARAM lParam = 0)
    {
        // Entries are added on the decoupler's thread while the test reads from its own. The
        // thread id is taken here, so Add must be called directly on the thread being recorded.
        std::lock_guard lock(lock_);
        lines_.push_back({std::move(what), GetCurrentThreadId(), wParam, lParam});
    }
    std::vector<Line> Lines() const
    {
        // The copy is made under the lock, so callers can walk through the lines while further
        // entries arrive.
        std::lock_guard lock(lock_);
        return lines_;
    }
    std::vector<std::string> Whats() const
    {
        std::vector<std::string> whats;
        for (const Line& line : Lines()) whats.push_back(line.what);
        return whats;
    }

private:
    mutable std::mutex lock_;
    std::vector<Line> lines_;
};

// Journals each callback and signals afterwards, so a test woken by a signal finds the entry
// already there. The object is used by the owner thread and must live until the decoupler is gone
// or its listener has been cleared.
class JournalListener : public IDecoupledMessages {
public:
    JournalListener(Journal& journal, size_t expectedMessages) : journal_(journal), expected_(expectedMessages) {}
    void OnDecoupledMessage(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        journal_.Add(message == WM_DECOUPLED_MESSAGE ? "message" : "other", wParam, lParam);
        // Set exactly once, at the expected message. With an expected count of 0 the first message
        // already makes received_ 1, so allReceived is not set.
        if (++received_ == expected_) allReceived.Set();
    }
    void OnDecouplerClosed() override
    {
        // IsWindow is false for null as well, so "closed" proves that the window is gone only in a
        // test that has filled in the window member.
        journal_.Add(IsWindow(window) ? "closed, window alive" : "closed");
        closed.Set();
    }

    // Filled in by the test after Make, because the handle does not exist when the listener is
    // constructed.
    HWND window = nullptr;
    Signal allReceived;
    Signal closed;

private:
    Journal& journal_;
    size_t expected_;
    size_t received_ = 0;
};

// A decoupler that notes its own deletion.
class ProbeDecoupler : public CMessageDecoupler {
public:
    // Needs a heap object, since a successful Create leads to the decoupler deleting itself after
    // Close. The test must not touch its pointer once Close has been called.
    ProbeDecoupler(Journal& journal, Signal& deleted) : journal_(journal), deleted_(deleted) {}
    ~ProbeDecoupler() override
    {
        // The entry comes before the signal, so whoever returns from deleted.Wait() can rely on
        // "deleted" being in the journal.
        journal_.Add("deleted");
        deleted_.Set();
    }

private:
    Journal& journal_;
    Signal& deleted_;
};

// A decoupler living on a thread of its own that runs a message loop.
class DecouplerFixture : public testing::Test {
protected:
    void Make(IDecoupledMessages* listener)
    {
        // A window belongs to the thread that creates it, and only that thread's loop dispatches
        // its messages. Create therefore runs on owner, and the checks below rely on Run returning
        // after the lambda has finished.
        owner.Run([&] {
            decoupler = new ProbeDecoupler(journal, deleted);
            created = decoupler->Create(listener);
            window = decoupler->GetHandle();
        });
        ASSERT_TRUE(created);
        ASSERT_NE(window, nullptr);
    }

    // Members are destroyed in reverse order, so deleted and journal go before owner. Each test
    // waits for the decoupler's deletion first, or the loop thread could still write to them.
    LoopThread owner;
    Journal journal;
    Signal deleted;
    CMessageDecoupler* decoupler = nullptr;
    bool created = false;
    HWND window = nullptr;
};

// ---- Delivery ----------------------------------------------------------------------------

TEST_F(DecouplerFixture, TheWindowBelongsToTheCreatingThread)
{
    JournalListener listener(journal, 0);
    Make(&listener);
    EXPECT_EQ(GetWindowThreadProcessId(window, nullptr), owner.Id());
    decoupler->Close();
    EXPECT_TRUE(deleted.Wait());
}

TEST_F(DecouplerFixture, PostedMessagesReachTheListenerOnTheOwnerThreadInOrder)
{
    JournalListener listener(journal, 4);
    Make(&listener);
    LoopThread other;
    // The posts come from three threads: the test's, other and owner. Each Run ends before the
    // next post starts, which fixes the order as 1, 2, 3, 4.
    EXPECT_TRUE(decoupler->PostMessage(WM_DECOUPLED_MESSAGE, 1, 10));
    EXPECT_TRUE(decoupler->PostMessage(WM_DECOUPLED_MESSAGE, 2, 20));
    other.Run([&] { EXPECT_TRUE(decoupler->PostMessage(WM_DECOUPLED_MESSAGE, 3, 30)); });
    owner.Run([&] { EXPECT_TRUE(decoupler->PostMessage(WM_DECOUPLED_MESSAGE, 4, 40)); });
    ASSERT_TRUE(listener.allReceived.Wait());

    std::vector<Journal::Line> lines = journal.Lines();
    ASSERT_EQ(lines.size(), 4u);
    // The parameters encode the position: the line at i = 2 must carry wParam 3 and lParam 30. A
    // swapped or lost message shows up as a mismatch.
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i].what, "message");
        EXPECT_EQ(lines[i].thread, owner.Id());
        EXPECT_EQ(lines[i].wParam, i + 1);
        EXPECT_EQ(lines[i].lParam, static_cast<LPARAM>(10 * (i + 1)));
    }
    decoupler->Close();
    EXPECT_TRUE(deleted.Wait());
}

TEST_F(DecouplerFixture, WithoutListenerTheDecoupledMessageIsSwallowed)
{
    Make(nullptr);
    // The answer 1 marks the message as handled even without a listener; the default procedure
    // would answer 0.
    EXPECT_EQ(SendMessageW(window, WM_DECOUPLED_MESSAGE, 1, 2), 1);
    decoupler->Close();
    EXPECT_TRUE(deleted.Wait());
    EXPECT_EQ(journal.Whats(), std::vector<std::string>{"deleted"});
}

TEST_F(DecouplerFixture, OtherMessagesGoToTheDefaultProcedure)
{
    JournalListener listener(journal, 1);
    Make(&listener);
    // SendMessageW returns only after the window has handled the message, so the journal can be
    // checked without waiting. Had the listener been called, it would have noted "other".
    EXPECT_EQ(SendMessageW(window, WM_USER + 1, 1, 2), 0);
    EXPECT_EQ(SendMessageW(window, WM_APP + 0x65, 1, 2), 0);
    EXPECT_TRUE(journal.Lines().empty());
    decoupler->Close();
    EXPECT_TRUE(deleted.Wait());
}

// ---- Closing ----------------------------------------------------------------------------

TEST_F(DecouplerFixture, CloseFromAnotherThreadEndsInTheFinalCallbackThenTheDeletion)
{
    JournalListener listener(journal, 1);
    Make(&listener);
    // With the real handle set, the expected "closed" instead of "closed, window alive" shows that
    // the window was already destroyed when the callback came.
    listener.window = window;
    decoupler->PostMessage(WM_DECOUPLED_MESSAGE, 5, 6);
    decoupler->Close();  // from the test's thread
    ASSERT_TRUE(deleted.Wait());

    EXPECT_EQ(journal.Whats(), (std::vector<std::string>{"message", "closed", "deleted"}));
    // All three steps ran on the owner thread although Close was called from this one.
    for (const Journal::Line& line : journal.Lines()) EXPECT_EQ(line.thread, owner.Id()) << line.what;
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(DecouplerFixture, AClearedListenerHearsNothingAndTheDecouplerStillGoes)
{
    JournalListener listener(journal, 1);
    Make(&listener);
    decoupler->ClearListener();
    decoupler->PostMessage(WM_DECOUPLED_MESSAGE, 1, 1);
    decoupler->Close();
    ASSERT_TRUE(deleted.Wait());
    EXPECT_EQ(journal.Whats(), std::vector<std::string>{"deleted"});
    // A poll is enough here: the decoupler is already deleted, so no later callback can come.
    EXPECT_FALSE(listener.closed.IsSet());
}

TEST_F(DecouplerFixture, AListenerThatThrowsWhenClosedDoesNotKeepTheDecouplerAlive)
{
    // Both callbacks throw. The exceptions must be caught around each call, or the first would end
    // the message loop and the second would prevent the deletion.
    struct ThrowingListener : IDecoupledMessages {
        void OnDecoupledMessage(UINT, WPARAM, LPARAM) override { throw std::runtime_error("message"); }
        void OnDecouplerClosed() override { throw std::runtime_error("closed"); }
    } listener;
    // The log is shared by the tests in this program, so it is emptied before entries are counted.
    quillon::test::ClearLog();
    Make(&listener);
    decoupler->PostMessage(WM_DECOUPLED_MESSAGE, 0, 0);
    decoupler->Close();
    ASSERT_TRUE(deleted.Wait());
    std::vector<quillon::test::LogEntry> entries = quillon::test::LoggedEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].detail, L"message");
    EXPECT_EQ(entries[1].detail, L"closed");
    for (const auto& entry : entries) EXPECT_EQ(entry.level, 1);
}

TEST(MessageDecoupler, AWindowThatCouldNotBeMadeLeavesTheObjectWithItsCaller)
{
    // No listener is kept and nothing deletes the object: PostMessage and Close find no window.
    CMessageDecoupler decoupler;
    EXPECT_EQ(decoupler.GetHandle(), nullptr);
    EXPECT_FALSE(decoupler.PostMessage(WM_DECOUPLED_MESSAGE, 0, 0));
    decoupler.Close();
    // Posting to a null window handle would put the message into the calling thread's own queue.
    // The filter nullptr, 0, 0 sees such thread messages, so an empty queue shows that neither
    // call posted one.
    MSG msg;
    EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) << "a message went to the calling thread";
}

// ---- The window base: deletion only after the outermost handler ---------------------------

constexpr UINT kDestroyInside = WM_APP + 1;
// Its handler sends kDestroyInside to the same window, so two handlers are on the stack when the
// window is destroyed.
constexpr UINT kSendDestroy = WM_APP + 2;

// Must be created with new, because OnFinalMessage deletes the object. Its handlers still use
// journal_ after the window has been destroyed, which works only if the base holds back
// OnFinalMessage until the outermost handler has returned.
class NestingWindow : public CWindowImplSafe {
public:
    explicit NestingWindow(Journal& journal) : journal_(journal) {}
    ~NestingWindow() override { journal_.Add("deleted"); }
    HWND Make() { return Create(); }

    BOOL ProcessWindowMessage(HWND hwnd, UINT message, WPARAM, LPARAM, LRESULT& result) override
    {
        if (message == kDestroyInside) {
            // WM_DESTROY and WM_NCDESTROY are dispatched inside this call, so the window is gone
            // on the next line. The tests expect the handle to be cleared by then, while the
            // object is still alive.
            DestroyWindow(hwnd);
            journal_.Add(GetHandle() ? "destroy handler ends, handle kept" : "destroy handler ends");
            result = 7;
            return TRUE;
        }
        if (message == kSendDestroy) {
            SendMessageW(hwnd, kDestroyInside, 0, 0);
            journal_.Add("outer handler ends");
            result = 8;
            return TRUE;
        }
        if (message == WM_USER) throw std::runtime_error("handler failed");
        return FALSE;
    }

protected:
    void OnFinalMessage(HWND hwnd) override
    {
        journal_.Add("final");
        finalHandle = hwnd;
        // Last statement on purpose: no member may be used after it.
        delete this;
    }

public:
    HWND finalHandle = nullptr;

private:
    Journal& journal_;
};

TEST(WindowImplSafe, TheFinalMessageComesAfterTheHandlerThatDestroyedTheWindow)
{
    Journal journal;
    auto* window = new NestingWindow(journal);
    HWND hwnd = window->Make();
    ASSERT_NE(hwnd, nullptr);
    // The handler's result 7 must still reach the sender although window and object are gone by
    // the time the call returns.
    EXPECT_EQ(SendMessageW(hwnd, kDestroyInside, 0, 0), 7);
    EXPECT_EQ(journal.Whats(), (std::vector<std::string>{"destroy handler ends", "final", "deleted"}));
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST(WindowImplSafe, NestedHandlersAllReturnBeforeTheFinalMessage)
{
    Journal journal;
    auto* window = new NestingWindow(journal);
    HWND hwnd = window->Make();
    // The inner handler ends first, with the window destroyed but one handler still running. Only
    // after the outer one returns 8 may "final" and "deleted" follow.
    EXPECT_EQ(SendMessageW(hwnd, kSendDestroy, 0, 0), 8);
    EXPECT_EQ(journal.Whats(),
              (std::vector<std::string>{"destroy handler ends", "outer handler ends", "final", "deleted"}));
}

TEST(WindowImplSafe, AHandlerThatThrowsIsLoggedAndAnsweredWithZero)
{
    quillon::test::ClearLog();
    Journal journal;
    auto* window = new NestingWindow(journal);
    HWND hwnd = window->Make();
    EXPECT_EQ(SendMessageW(hwnd, WM_USER, 0, 0), 0);
    std::vector<quillon::test::LogEntry> entries = quillon::test::LoggedEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].description, L"C++ Exception");
    EXPECT_EQ(entries[0].detail, L"handler failed");
    EXPECT_TRUE(IsWindow(hwnd));
    // No handler of the test is running this time, so the final message and the deletion are
    // complete when DestroyWindow returns.
    DestroyWindow(hwnd);
    EXPECT_EQ(journal.Whats(), (std::vector<std::string>{"final", "deleted"}));
}

TEST(WindowImplSafe, DeletingTheObjectDestroysItsWindow)
{
    Journal journal;
    // Leaves OnFinalMessage to the base and so does not delete itself; the test owns the object
    // and deletes it once.
    struct Plain : CWindowImplSafe {
        BOOL ProcessWindowMessage(HWND, UINT, WPARAM, LPARAM, LRESULT&) override { return FALSE; }
        HWND Make() { return Create(); }
    };
    auto* window = new Plain;
    HWND hwnd = window->Make();
    ASSERT_TRUE(IsWindow(hwnd));
    delete window;
    EXPECT_FALSE(IsWindow(hwnd));
}

// ---- Decoupled function objects ----------------------------------------------------------

// Notes where and how it ran, and its deletion.
class ProbeFunction : public IDecoupledFunctionObject {
public:
    using Body = std::function<void()>;
    ProbeFunction(Signal& deleted, Body body = {}) : deleted_(deleted), body_(std::move(body)) {}
    ~ProbeFunction() override { deleted_.Set(); }

    void Execute() override
    {
        thread = GetCurrentThreadId();
        // S_OK would mean that the thread had no apartment yet, and RPC_E_CHANGED_MODE that it had
        // a multithreaded one. S_FALSE still counts as an initialization, hence the matching
        // CoUninitialize.
        apartment = CoInitialize(nullptr);  // S_FALSE: the thread already is a single-threaded apartment
        CoUninitialize();
        // Calling an empty std::function throws std::bad_function_call, which would look like a
        // failure of the object under test.
        if (body_) body_();
    }

    // Static because the object is already deleted when the test reads the results, and atomic
    // because another thread writes them.
    static inline std::atomic<DWORD> thread{0};
    static inline std::atomic<HRESULT> apartment{E_FAIL};

private:
    Signal& deleted_;
    Body body_;
};

TEST(InvokeDecoupler, ANullObjectStartsNothing) { EXPECT_FALSE(CInvokeDecoupler::Invoke(nullptr)); }

TEST(InvokeDecoupler, RunsTheObjectOnAThreadOfItsOwnInAnApartmentAndDeletesIt)
{
    Signal deleted;
    // The value outlives earlier tests, so it is reset; otherwise an old thread id could pass for
    // this run's.
    ProbeFunction::thread = 0;
    EXPECT_TRUE(CInvokeDecoupler::Invoke(new ProbeFunction(deleted)));
    ASSERT_TRUE(deleted.Wait());
    EXPECT_NE(ProbeFunction::thread.load(), 0u);
    EXPECT_NE(ProbeFunction::thread.load(), GetCurrentThreadId());
    EXPECT_EQ(ProbeFunction::apartment.load(), S_FALSE);
}

TEST(InvokeDecoupler, InvokeReturnsWithoutWaitingForTheObject)
{
    Signal release, deleted;
    // The body blocks until release is set. If Invoke ran the object itself or waited for it,
    // deleted would already be set at the next check. Both signals are captured by reference, so
    // the test has to wait for the deletion before it returns.
    EXPECT_TRUE(CInvokeDecoupler::Invoke(new ProbeFunction(deleted, [&] { release.Wait(); })));
    EXPECT_FALSE(deleted.IsSet());
    release.Set();
    EXPECT_TRUE(deleted.Wait());
}

class TestAdapter : public IBaseExceptionAdapter {
public:
    WORD GetErrorCode() const override { return 533; }
    _bstr_t GetLocation() const override { return L"Other::Place (./Other.cpp:7)"; }
    _bstr_t GetText() const override { return L"adapter detail"; }
};

// Ends at the colon so that the line number stays open and edits to the handlers' source do not
// break the expectation.
constexpr const wchar_t* kHandlers = L" (./InvokeDecoupler.cpp:";

// What Execute throws and the one log entry the decoupled thread writes for it.
struct ThrownCase {
    const char* name;
    std::function<void()> raise;
    std::wstring location;  // kHandlers: the handlers' own location line
    std::wstring description;
    std::wstring detail;
};

// Found by GoogleTest through argument-dependent lookup; a failing case is then printed by its
// name.
void PrintTo(const ThrownCase& c, std::ostream* os) { *os << c.name; }

// One row per kind of exception. CBaseException and the adapter bring their own location, while
// the other four get that of the handler that caught them. For code 531 the description is the
// default text and the raised text becomes the detail; a thrown wide string is itself the
// description and leaves the detail empty.
std::vector<ThrownCase> ThrownCases()
{
    return {
        {"BaseException",
         [] { throw CBaseException(L"Place::Raise (./Place.cpp:3)", 531, L"raised detail"); },
         L"Place::Raise (./Place.cpp:3)", GetDefaultErrorTexts().GetText(531).str(), L"raised detail"},
        {"ComError",
         [] { throw _com_error(E_OUTOFMEMORY); },
         kHandlers, L"COM exception", FormatComErrorReport(_com_error(E_OUTOFMEMORY)).str()},
        {"WideText", [] { throw L"thrown text"; }, kHandlers, L"thrown text", L""},
        {"StandardException", [] { throw std::runtime_error("went wrong"); }, kHandlers, L"C++ Exception",
         L"went wrong"},
        {"ExceptionAdapter", [] { throw TestAdapter(); }, L"Other::Place (./Other.cpp:7)",
         L"IBaseExceptionAdapter Exception, ErrorCode=533", L"adapter detail"},
        {"AnythingElse", [] { throw 42; }, kHandlers, L"Unhandled Exception", L""},
    };
}

class InvokeDecouplerCatches : public testing::TestWithParam<ThrownCase> {};

TEST_P(InvokeDecouplerCatches, WhatExecuteThrowsIsLoggedOnceAndTheObjectDeleted)
{
    const ThrownCase& c = GetParam();
    quillon::test::ClearLog();
    Signal deleted;
    ASSERT_TRUE(CInvokeDecoupler::Invoke(new ProbeFunction(deleted, c.raise)));
    ASSERT_TRUE(deleted.Wait());

    // Read straight after the deletion signal, so the entry must have been written before the
    // object is deleted.
    std::vector<quillon::test::LogEntry> entries = quillon::test::LoggedEntries();
    ASSERT_EQ(entries.size(), 1u);
    const quillon::test::LogEntry& entry = entries[0];
    EXPECT_EQ(entry.level, 1);
    EXPECT_EQ(entry.context, L"");
    // Compares the characters, not the pointers. Rows marked with kHandlers are then checked by
    // prefix only, the others in full.
    if (c.location == kHandlers)
        EXPECT_TRUE(entry.location.starts_with(kHandlers)) << _bstr_t(entry.location).utf8();
    else
        EXPECT_EQ(entry.location, c.location);
    EXPECT_EQ(entry.description, c.description);
    EXPECT_EQ(entry.detail, c.detail);
}

// The row's name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Thrown, InvokeDecouplerCatches, testing::ValuesIn(ThrownCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
