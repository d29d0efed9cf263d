/*
 * Asks COM for the calling thread's logical thread id and turns any result but S_OK, other success
 * codes included, into an exception.
 */
#include "dtm/runtime/environment/OsAbstraction.h"

#include <stdexcept>

#include "platform/com/Apartment.h"

namespace Threading {

GUID COsAbstraction::GetCurrentLogicalThreadId() const
{
    GUID id{};
    if (::CoGetCurrentLogicalThreadId(&id) != S_OK) throw std::runtime_error("::CoGetCurrentLogicalThreadId failed!");
    return id;
}

COsAbstraction& COsAbstraction::Instance()
{
    static COsAbstraction instance;
    return instance;
}

}  // namespace Threading
