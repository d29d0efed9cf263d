// The DTM's calls out to the frame wait until the calling thread holds none of the DTM's locks.
//
// A frame call from another thread is a call into the frame's apartment that waits for the
// frame's thread, and the frame's thread may itself be waiting for a lock of the DTM (a view
// asking for its values): made under that lock, the call would hold both threads for ever.
// Every CCriticalSection of the DTM counts its holds per thread; a call made while the thread
// holds one is queued and made, in the order of the calls, when the thread leaves its outermost
// lock. The caller sees the call as made: it must need no answer.
#pragma once

#include <functional>

namespace Threading {

class COutgoingCalls {
public:
    // Makes the call now when the calling thread holds no lock of the DTM, else once it has left
    // them all. A call must not raise.
    static void Make(std::function<void()> call);
    // Whether the calling thread holds a lock of the DTM.
    static bool IsLockHeld();

    // Kept by the DTM's locks: one more hold of the calling thread, one fewer. The last one
    // leaves the queued calls to be made.
    static void Entered();
    static void Left();
};

}  // namespace Threading
