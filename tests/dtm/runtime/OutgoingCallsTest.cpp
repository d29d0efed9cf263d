// The DTM's outgoing calls wait for the calling thread's locks: made at once without one, made in
// their order once the thread leaves its outermost lock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dtm/runtime/threading/CriticalSection.h"
#include "dtm/runtime/threading/OutgoingCalls.h"

namespace outgoingcallstest {

using Threading::CCriticalSection;
using Threading::COutgoingCalls;

// What one case works on. The list has no lock of its own because a case runs on a single thread.
struct Locks {
    CCriticalSection outer;
    CCriticalSection inner;
    std::vector<std::string> seen;

    void Call(const std::string& name)
    {
        // The name is captured by value, since a queued call runs after this method has returned.
        COutgoingCalls::Make([this, name] { seen.push_back(name); });
    }
};

struct OrderCase {
    const char* name;
    // A plain function pointer, so the cases capture nothing and reach their state through the
    // argument.
    void (*run)(Locks&);
    std::vector<std::string> expected;
};

const OrderCase kOrderCases[] = {
    {"WithoutALockAtOnce",
     [](Locks& l) {
         l.Call("a");
         l.seen.push_back("after a");
     },
     {"a", "after a"}},
    {"UnderNestedLocksAfterTheOutermost",
     [](Locks& l) {
         {
             CAutoLock outer(l.outer);
             l.Call("a");
             {
                 // Leaving this lock makes no call: the outer one is still held, so "b" stays
                 // queued behind "a".
                 CAutoLock inner(l.inner);
                 l.Call("b");
             }
             l.seen.push_back("inner left");
         }
         l.seen.push_back("outer left");
     },
     {"inner left", "a", "b", "outer left"}},
    {"AReEnteredLockCountsUntilItsLastLeave",
     [](Locks& l) {
         l.outer.Enter();
         l.outer.Enter();
         l.Call("a");
         l.outer.Leave();
         l.seen.push_back("one left");
         l.outer.Leave();
     },
     {"one left", "a"}},
    {"ACallThatLocksDoesNotOvertakeTheQueue",
     [](Locks& l) {
         CAutoLock outer(l.outer);
         // When the queue runs, this call takes and leaves a lock. "from a" is queued behind "b",
         // and leaving the inner lock does not start the queue a second time.
         COutgoingCalls::Make([&l] {
             l.seen.push_back("a");
             CAutoLock inner(l.inner);
             l.Call("from a");
         });
         l.Call("b");
         outer.Unlock();
         l.seen.push_back("unlocked");
     },
     {"a", "b", "from a", "unlocked"}},
    {"ACallMadeByAQueuedOneWithoutALockRunsInside",
     [](Locks& l) {
         CAutoLock outer(l.outer);
         COutgoingCalls::Make([&l] {
             // No lock is held while the queue runs, so this call is made at once, before "a
             // done".
             l.Call("inside a");
             l.seen.push_back("a done");
         });
         outer.Unlock();
     },
     {"inside a", "a done"}},
};

class Order : public ::testing::TestWithParam<OrderCase> {};

TEST_P(Order, CallsAreMadeWhenTheThreadHoldsNoLock)
{
    Locks locks;
    GetParam().run(locks);
    EXPECT_EQ(locks.seen, GetParam().expected);
    EXPECT_FALSE(COutgoingCalls::IsLockHeld());
}

INSTANTIATE_TEST_SUITE_P(OutgoingCalls, Order, ::testing::ValuesIn(kOrderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OutgoingCalls, ARaisingCallDoesNotStopTheOnesAfterIt)
{
    CCriticalSection lock;
    std::vector<std::string> seen;
    {
        CAutoLock held(lock);
        // Throws an int, so a handler for std::exception alone would not catch it.
        COutgoingCalls::Make([] { throw 1; });
        COutgoingCalls::Make([&] { seen.push_back("b"); });
    }
    EXPECT_EQ(seen, std::vector<std::string>{"b"});
}

}  // namespace outgoingcallstest
