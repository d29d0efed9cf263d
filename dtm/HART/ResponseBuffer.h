// Where an answer that arrives on the communication events thread meets the one thread that waits
// for it. An answer nobody waits for yet is kept until a wait for it comes, or until it is
// removed; a disabled buffer ends every wait at once and drops what is pushed.
#pragma once

#include <list>
#include <memory>

#include "dtm/HART/RequestItem.h"
#include "dtm/runtime/threading/CriticalSection.h"
#include "dtm/runtime/threading/Event.h"

class CResponseBuffer {
public:
    // The results of WaitForResponse.
    enum WaitResult : LONG { TimedOut = 0, Cancelled = 1, AnotherWaitActive = 2, Received = 3 };

    CResponseBuffer();
    CResponseBuffer(const CResponseBuffer&) = delete;
    CResponseBuffer& operator=(const CResponseBuffer&) = delete;
    virtual ~CResponseBuffer();

    void Enable(bool enable);
    bool IsEnabled();
    // Serve the waiting thread's window messages while it waits.
    void SetDispatchMessages(bool dispatch);

    // Fills the item with the first arrived answer that matches it, waiting up to the time-out
    // (INFINITE: without limit) for one. One waiter at a time.
    LONG WaitForResponse(RequestItem& item, DWORD milliseconds);
    // Takes the item over: hands it to the waiter it matches, or keeps it. False when the item
    // was dropped (none given, or the buffer is disabled).
    bool PushResponse(RequestItem* item);
    // Drops the oldest kept answer with the invoke id.
    void RemoveResponse(const _bstr_t& invokeId);
    // Drops every kept answer.
    void Clear();

private:
    bool TakeArrived(RequestItem& waiter);
    DWORD Wait(DWORD milliseconds, bool dispatch);

    Threading::CEvent m_cancel;
    Threading::CCriticalSection m_lock;
    std::list<std::unique_ptr<RequestItem>> m_arrived;
    bool m_enabled = true;
    bool m_dispatchMessages = false;
    RequestItem* m_awaited = nullptr;
    Threading::CEvent m_response;
};
