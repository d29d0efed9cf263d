/*
 * Closes a valid thread handle and resets handle and id.
 */
#include "dtm/runtime/threading/ThreadInfo.h"

namespace Threading {

void ThreadInfo::Close()
{
    if (IsValid()) ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    id_ = 0;
}

}  // namespace Threading
