// The object context of an apartment: a free-threaded object through which any thread runs a
// function in that apartment, as a proxied call would. A thread that makes several calls to the
// objects of one apartment in a row makes them in one crossing this way, instead of one per call.
#pragma once

#include "platform/com/Unknown.h"

struct ComCallData {
    DWORD dwDispid = 0;
    DWORD dwReserved = 0;
    void* pUserDefined = nullptr;
};
using PFNCONTEXTCALL = HRESULT (*)(ComCallData* data);

struct IContextCallback : IUnknown {
    QUILLON_INTERFACE(IContextCallback, IUnknown, "000001DA-0000-0000-C000-000000000046");
    // Runs callback(data) in the context's apartment and returns what it returns, the calling
    // thread serving its own queue meanwhile. RPC_E_DISCONNECTED once the apartment has ended,
    // RPC_E_SERVERFAULT when the callback raised an exception. `riid` names the kind of call (only
    // IID_ICallbackWithNoReentrancyToApplicationSTA is offered), `method` and `reserved` are unused.
    virtual HRESULT ContextCallback(PFNCONTEXTCALL callback, ComCallData* data, REFIID riid, int method,
                                    IUnknown* reserved) = 0;
};

constexpr IID IID_ICallbackWithNoReentrancyToApplicationSTA = MakeGuid("0A299774-3E4E-FC42-1D9D-72CEE105CA57");

// The calling thread's object context; CO_E_NOTINITIALIZED before CoInitialize(Ex).
HRESULT CoGetObjectContext(REFIID riid, void** object);
