#include "dtm/HART/ResponseBuffer.h"

#include <utility>

#include "dtm/runtime/threading/MessageLoop.h"

CResponseBuffer::CResponseBuffer() : m_cancel(true, false), m_response(true, false) {}

CResponseBuffer::~CResponseBuffer() { Clear(); }

void CResponseBuffer::Enable(bool enable)
{
    CAutoLock lock(m_lock);
    m_enabled = enable;
    if (enable)
        m_cancel.Reset();
    else
        m_cancel.Set();
}

bool CResponseBuffer::IsEnabled()
{
    CAutoLock lock(m_lock);
    return m_enabled;
}

void CResponseBuffer::SetDispatchMessages(bool dispatch)
{
    CAutoLock lock(m_lock);
    m_dispatchMessages = dispatch;
}

bool CResponseBuffer::TakeArrived(RequestItem& waiter)
{
    for (auto it = m_arrived.begin(); it != m_arrived.end(); ++it) {
        if (!(*it)->Matches(waiter)) continue;
        // The arrived item goes with its answer: moved, not copied (the answer is the whole
        // document the frame sent).
        waiter = std::move(**it);
        m_arrived.erase(it);
        return true;
    }
    return false;
}

DWORD CResponseBuffer::Wait(DWORD milliseconds, bool dispatch)
{
    const HANDLE handles[] = {m_cancel.GetHandle(), m_response.GetHandle()};
    return dispatch ? WaitWithMessageLoop(2, handles, FALSE, milliseconds)
                    : ::WaitForMultipleObjects(2, handles, FALSE, milliseconds);
}

LONG CResponseBuffer::WaitForResponse(RequestItem& item, DWORD milliseconds)
{
    bool dispatch = false;
    {
        CAutoLock lock(m_lock);
        if (TakeArrived(item)) return Received;
        if (m_awaited) return AnotherWaitActive;
        m_awaited = &item;
        m_response.Reset();
        dispatch = m_dispatchMessages;
    }
    const DWORD result = Wait(milliseconds, dispatch);
    CAutoLock lock(m_lock);
    // An answer pushed between the wait's end and this lock is already in the item and no longer
    // kept here: it counts, whatever ended the wait, or it would be lost.
    const bool handedOver = m_awaited == nullptr;
    m_awaited = nullptr;
    m_response.Reset();
    if (!m_enabled) return Cancelled;
    if (handedOver) return Received;
    return result == WAIT_TIMEOUT ? TimedOut : Cancelled;
}

bool CResponseBuffer::PushResponse(RequestItem* pushed)
{
    if (!pushed) return false;
    std::unique_ptr<RequestItem> item(pushed);
    CAutoLock lock(m_lock);
    if (!m_enabled) return false;
    if (m_awaited && item->Matches(*m_awaited)) {
        *m_awaited = std::move(*item);  // the pushed item ends here
        m_awaited = nullptr;
        m_response.Set();
        return true;
    }
    m_arrived.push_back(std::move(item));
    return true;
}

void CResponseBuffer::RemoveResponse(const _bstr_t& invokeId)
{
    RequestItem waiter;
    waiter.SetInvokeId(invokeId);
    CAutoLock lock(m_lock);
    TakeArrived(waiter);
}

void CResponseBuffer::Clear()
{
    CAutoLock lock(m_lock);
    m_arrived.clear();
}
