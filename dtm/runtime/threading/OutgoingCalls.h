// The DTM's calls out to the frame wait until the calling thread holds none of the DTM's locks.
//
// A frame call from another thread is a call into the frame's apartment that waits for the
// frame's thread, and the frame's thread may itself be waiting for a lock of the DTM (a view
// asking for its values): made under that lock, the call would hold both threads for ever.
// Every CCriticalSection of the DTM counts its holds per thread; a call made while the thread
// holds one is queued and made, in the order of the calls, when the thread leaves its outermost
// lock. The caller sees the call as made: it must need no answer. A call that needs the frame's
// answer is made at once, and only where IsLockHeld is false (the DTM's services check it where
// they hand out the frame's interfaces).
//
// The record is the thread's own and lasts as long as the thread: a lock taken and an event
// raised by a thread-local object's destructor at the thread's end still find it.
#pragma once

#include <functional>

namespace Threading {

class CCriticalSection;

class COutgoingCalls {
public:
    // Makes the call now when the calling thread holds no lock of the DTM, else once it has left
    // them all. What the call uses must be kept alive by the call itself (a reference it holds):
    // a queued call may be made after its caller has gone. Whatever the call raises is logged and
    // goes no further, made now or later alike.
    static void Make(std::function<void()> call);
    // Whether the calling thread holds a lock of the DTM.
    static bool IsLockHeld();

private:
    // Kept by the DTM's critical sections, on the thread that enters or leaves: one more hold of
    // the calling thread, one fewer. The last one leaves the queued calls to be made. A leave
    // without an enter on this thread is a failed check and changes nothing.
    friend class CCriticalSection;
    static void Entered();
    static void Left();
};

}  // namespace Threading
