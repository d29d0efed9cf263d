/*
 * Passes a heap object to a new thread as its argument; a successful start hands over ownership,
 * and that thread runs the object once, then deletes it.
 */
#include "dtm/runtime/apartments/InvokeDecoupler.h"

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "platform/com/Apartment.h"
#include "platform/win32/Threads.h"

bool CInvokeDecoupler::Invoke(IDecoupledFunctionObject* function)
{
    if (!function) return false;
    unsigned threadId = 0;
    std::uintptr_t thread = _beginthreadex(nullptr, 0, &CInvokeDecoupler::DecoupledThread, function, 0, &threadId);
    if (!thread) return false;
    // Closing the handle neither stops the thread nor waits for it; it only gives up the means to
    // join it later.
    CloseHandle(reinterpret_cast<HANDLE>(thread));
    return true;
}

unsigned CInvokeDecoupler::DecoupledThread(void* argument)
{
    auto* function = static_cast<IDecoupledFunctionObject*>(argument);
    CoInitialize(nullptr);
    try {
        function->Execute();
    } catch (...) {
        LogCaughtException(LOG_LEVEL_ERROR, _bstr_t(), FixedLocation(L""));  // the handlers' line names no function
    }
    delete function;  // before the apartment ends: it may still hold interfaces of this thread
    CoUninitialize();
    return 0;
}
