// The response buffer: answers meet their waiter in any order, and a wait always ends.
#include <gtest/gtest.h>

#include <thread>

#include "dtm/HART/RequestItem.h"
#include "dtm/HART/ResponseBuffer.h"

namespace {

RequestItem* Answered(const wchar_t* invokeId, LONG kind = RequestItem::Transaction, const wchar_t* response = L"a")
{
    auto* item = new RequestItem(kind, invokeId, L"request", false);
    item->SetResponse(response ? response : invokeId);
    return item;
}

RequestItem Waiter(const wchar_t* invokeId, LONG kind = RequestItem::Any)
{
    RequestItem item;
    item.SetInvokeId(invokeId);
    item.SetKind(kind);
    return item;
}

TEST(RequestItem, MatchesByInvokeIdThenByKind)
{
    const RequestItem answer(RequestItem::Transaction, L"id-1", L"", false);
    EXPECT_TRUE(answer.Matches(Waiter(L"")));
    EXPECT_TRUE(answer.Matches(Waiter(L"id-1")));
    EXPECT_FALSE(answer.Matches(Waiter(L"ID-1")));  // the provider lower-cases; the buffer compares exactly
    EXPECT_FALSE(answer.Matches(Waiter(L"id-2")));
    EXPECT_TRUE(answer.Matches(Waiter(L"id-2", RequestItem::Transaction)));
    EXPECT_FALSE(answer.Matches(Waiter(L"", RequestItem::Connect)));
}

TEST(ResponseBuffer, AnswersArrivedBeforeTheWaitAreTakenInAnyOrder)
{
    CResponseBuffer buffer;
    ASSERT_TRUE(buffer.PushResponse(Answered(L"a", RequestItem::Transaction, L"first")));
    ASSERT_TRUE(buffer.PushResponse(Answered(L"b", RequestItem::Transaction, L"second")));
    RequestItem b = Waiter(L"b");
    EXPECT_EQ(buffer.WaitForResponse(b, 0), CResponseBuffer::Received);
    EXPECT_EQ(b.GetResponse(), _bstr_t(L"second"));
    RequestItem a = Waiter(L"a");
    EXPECT_EQ(buffer.WaitForResponse(a, 0), CResponseBuffer::Received);
    EXPECT_EQ(a.GetResponse(), _bstr_t(L"first"));
    RequestItem none = Waiter(L"a");
    EXPECT_EQ(buffer.WaitForResponse(none, 0), CResponseBuffer::TimedOut);
}

TEST(ResponseBuffer, AWaitingThreadGetsItsOwnAnswerFromAnotherThread)
{
    CResponseBuffer buffer;
    RequestItem item = Waiter(L"mine");
    std::thread events([&] {
        // Another answer first: it is kept, and the waiter goes on waiting for its own.
        while (!buffer.PushResponse(Answered(L"other"))) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        buffer.PushResponse(Answered(L"mine", RequestItem::Transaction, L"answer"));
    });
    EXPECT_EQ(buffer.WaitForResponse(item, 60000), CResponseBuffer::Received);
    events.join();
    EXPECT_EQ(item.GetResponse(), _bstr_t(L"answer"));
    RequestItem other = Waiter(L"other");
    EXPECT_EQ(buffer.WaitForResponse(other, 0), CResponseBuffer::Received);
}

TEST(ResponseBuffer, DisablingEndsTheWaitAndDropsLaterAnswers)
{
    CResponseBuffer buffer;
    RequestItem item = Waiter(L"x");
    std::thread terminate([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        buffer.Enable(false);
    });
    EXPECT_EQ(buffer.WaitForResponse(item, 60000), CResponseBuffer::Cancelled);
    terminate.join();
    EXPECT_FALSE(buffer.PushResponse(Answered(L"x")));
    EXPECT_EQ(buffer.WaitForResponse(item, 0), CResponseBuffer::Cancelled);
    buffer.Enable(true);
    EXPECT_EQ(buffer.WaitForResponse(item, 0), CResponseBuffer::TimedOut);
}

TEST(ResponseBuffer, AnAnswerMeetingTheTimeOutIsNeverLost)
{
    // Whatever the order of the time-out and the push, the answer is either received or still
    // kept for a later wait; the short time-out only makes the two meet often.
    CResponseBuffer buffer;
    for (int i = 0; i < 500; ++i) {
        RequestItem item = Waiter(L"late");
        std::thread events([&] { buffer.PushResponse(Answered(L"late")); });
        const LONG result = buffer.WaitForResponse(item, 1);
        events.join();
        if (result == CResponseBuffer::TimedOut) {
            ASSERT_EQ(buffer.WaitForResponse(item, 0), CResponseBuffer::Received) << i;
        } else {
            ASSERT_EQ(result, CResponseBuffer::Received) << i;
        }
        ASSERT_TRUE(item.IsAnswered()) << i;
    }
}

TEST(ResponseBuffer, OneWaiterAtATimeAndAbortedItemsArrive)
{
    CResponseBuffer buffer;
    RequestItem first = Waiter(L"1");
    LONG firstResult = CResponseBuffer::TimedOut;
    std::thread waiter([&] {
        // This thread's probes below hold the one wait for a moment each: the waiter may meet
        // one of them and must then try again, or it never waits at all.
        for (int i = 0; i < 60000; ++i) {
            firstResult = buffer.WaitForResponse(first, 60000);
            if (firstResult != CResponseBuffer::AnotherWaitActive) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    RequestItem second = Waiter(L"2");
    LONG result = CResponseBuffer::TimedOut;
    // The other thread's wait may not have begun yet: ask until it has.
    for (int i = 0; i < 6000 && result != CResponseBuffer::AnotherWaitActive; ++i) {
        result = buffer.WaitForResponse(second, 0);
        if (result != CResponseBuffer::AnotherWaitActive) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(result, CResponseBuffer::AnotherWaitActive);
    auto* aborted = new RequestItem(RequestItem::Transaction, L"1", L"", false);
    aborted->MarkAborted();
    buffer.PushResponse(aborted);
    waiter.join();
    EXPECT_EQ(firstResult, CResponseBuffer::Received);
    EXPECT_TRUE(first.IsAborted());
    EXPECT_TRUE(first.IsAnswered());
    EXPECT_EQ(first.GetResponse(), _bstr_t(L""));

    buffer.PushResponse(Answered(L"gone"));
    buffer.RemoveResponse(L"gone");
    RequestItem gone = Waiter(L"gone");
    EXPECT_EQ(buffer.WaitForResponse(gone, 0), CResponseBuffer::TimedOut);
}

}  // namespace
