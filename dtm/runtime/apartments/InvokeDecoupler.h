// Runs a function object on a thread of its own, in a single-threaded apartment, and forgets it.
// The thread catches and logs whatever the object throws, and deletes the object in every case.
#pragma once

#include "dtm/runtime/apartments/IDecoupledFunctionObject.h"

class CInvokeDecoupler {
public:
    virtual ~CInvokeDecoupler() = default;

    // True when the thread started; from then on it owns the object. False for a null object or
    // when no thread could start (the object then stays with the caller). Does not wait.
    static bool Invoke(IDecoupledFunctionObject* function);

private:
    static unsigned DecoupledThread(void* argument);
};
