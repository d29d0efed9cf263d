/*
 * Fills in the requests for the worker queue and decides which queued ones a removal or search
 * matches, by type, edit code and then key or parameter id.
 */
#include "dtm/device/CommandRequest.h"

#include <cwchar>

#include "dtm/runtime/text/StringUtilities.h"

CommandRequest::CommandRequest(LONG type, const _bstr_t& invokeId)
    : type(type), invokeId(invokeId), data(L""), argument(L""), key(L"")
{
}

CommandRequest::CommandRequest(LONG type, LONG kind, LONG code, const _bstr_t& data, const _bstr_t& key,
                               const _bstr_t& argument)
    : type(type), invokeId(L""), data(data), kind(kind), code(code), argument(argument), key(key)
{
}

CommandRequest::CommandRequest(LONG type, const _bstr_t& invokeId, const _bstr_t& data, const _bstr_t& argument)
    : type(type), invokeId(invokeId), data(data), argument(argument), key(L"")
{
}

bool CFlushPredicate::operator()(CommandRequest*) const { return true; }

bool CManageEditSessionPredicate::operator()(CommandRequest* request) const
{
    // The type is tested first because the other constructors leave code at 0, which says nothing
    // about an edit.
    if (!request || request->type != CommandRequest::EditCommand || request->code != m_code) return false;
    return m_allKeys || CStringUtilities::Compare(request->key, m_key, false);
}

// The id is parsed from the request's decimal text, which must be used up to its end: id 12
// matches "12" but not "12x", and an empty text does not pass as id 0.
bool CParameterRequestPredicate::operator()(CommandRequest* request) const
{
    if (!request || request->type != CommandRequest::EditCommand || request->code != m_code) return false;
    const wchar_t* text = request->data;
    wchar_t* end = nullptr;
    const unsigned long id = std::wcstoul(text, &end, 10);
    return end != text && *end == L'\0' && id == m_parameterId;
}
