#include "dtm/services/LinkedDTMListImpl.h"

#include <stdexcept>

#include "dtm/runtime/errors/BaseException.h"

namespace {
}

CLinkedDTM* CLinkedDTMListImpl::GetAt(LONG index) const
{
    if (index < 0) throw std::out_of_range("Invalid index");
    if (index >= GetCount()) throw CBaseException(FormatLocation(L"CLinkedDTMListImpl::GetAt"), ErrorCode::InvalidIndex, L"");
    return m_entries[static_cast<size_t>(index)].get();
}
