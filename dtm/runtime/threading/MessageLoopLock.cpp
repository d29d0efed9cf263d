#include "dtm/runtime/threading/MessageLoopLock.h"

#include "dtm/runtime/threading/MessageLoop.h"

namespace Threading {

void CMessageLoopLock::Enter()
{
    const HANDLE handle = mutex_.GetHandle();
    WaitWithMessageLoop(1, &handle, FALSE, INFINITE);
}

}  // namespace Threading
