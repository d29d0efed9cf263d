// One request to the frame's channel on its way from the sender to the frame and back: what was
// sent, what was answered (or that it was aborted instead), and the invoke id by which the answer
// finds the thread that waits for it.
#pragma once

#include <utility>

#include "platform/com/Bstr.h"

class RequestItem {
public:
    enum Kind : LONG { Connect = 0, Disconnect = 1, Transaction = 2, Any = 3 };

    RequestItem() = default;
    RequestItem(LONG kind, const _bstr_t& invokeId, const _bstr_t& request, bool keep);
    RequestItem(const RequestItem&) = default;
    RequestItem& operator=(const RequestItem&) = default;
    RequestItem(RequestItem&&) = default;
    RequestItem& operator=(RequestItem&&) = default;
    virtual ~RequestItem() = default;

    void SetInvokeId(const _bstr_t& invokeId) { m_invokeId = invokeId; }
    _bstr_t GetInvokeId() const { return m_invokeId; }
    void SetKind(LONG kind) { m_kind = kind; }
    LONG GetKind() const { return m_kind; }
    _bstr_t GetRequest() const { return m_request; }
    _bstr_t GetResponse() const { return m_response; }
    // The response itself, leaving this item's empty: for the waiter that is done with the item.
    _bstr_t TakeResponse() { return std::move(m_response); }
    bool IsAborted() const { return m_aborted; }
    bool IsAnswered() const { return m_answered; }
    bool IsKept() const { return m_keep; }

    // Stores the answer: answered, not aborted.
    void SetResponse(const _bstr_t& response);
    // Completed without an answer: empty response, aborted and answered.
    void MarkAborted();
    void CopyTo(RequestItem& other) const { other = *this; }

    // Whether this arrived answer is the one the waiter's item stands for: a waiter without
    // invoke id and of any kind takes every answer; else the invoke ids decide (exactly), and
    // failing that the kinds, where a waiter of any kind matches nothing.
    bool Matches(const RequestItem& waiter) const;

private:
    _bstr_t m_request{L""};
    _bstr_t m_response{L""};
    _bstr_t m_invokeId{L""};
    bool m_aborted = false;
    bool m_answered = false;
    LONG m_kind = Any;
    bool m_keep = false;
};
