/*
 * Builds a request item, records how it ended, and matches arrived answers to waiters.
 */
#include "dtm/HART/RequestItem.h"

RequestItem::RequestItem(LONG kind, const _bstr_t& invokeId, const _bstr_t& request, bool keep)
    : m_request(request), m_invokeId(invokeId), m_kind(kind), m_keep(keep)
{
}

void RequestItem::SetResponse(const _bstr_t& response)
{
    m_response = response;
    m_aborted = false;
    m_answered = true;
}

void RequestItem::MarkAborted()
{
    m_response = L"";
    m_aborted = true;
    m_answered = true;
}

bool RequestItem::Matches(const RequestItem& waiter) const
{
    if (!waiter.m_invokeId.length() && waiter.m_kind == Any) return true;
    // A differing invoke id does not rule the answer out: a Connect waiter with id 7 still takes a
    // Connect answer with id 9.
    if (waiter.m_invokeId.length() && waiter.m_invokeId == m_invokeId) return true;
    return waiter.m_kind != Any && waiter.m_kind == m_kind;
}
