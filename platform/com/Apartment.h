// COM apartments, the waits that serve them and the logical thread id.
//
// CoInitialize makes the calling thread a single-threaded apartment (STA): its objects are
// called only on that thread. Calls from other threads arrive, through proxies, as messages of
// a hidden window of the apartment and run when the thread pumps its messages (a GetMessage
// loop, PeekMessage, CoWaitForMultipleHandles, or the wait of its own outgoing call or
// SendMessage). CoInitializeEx with COINIT_MULTITHREADED joins the one multithreaded apartment,
// whose objects count as free-threaded here: every thread gets their pointers themselves.
//
// A proxied call carries the caller's logical thread id, and the callee runs under it; a thread
// gets a fresh id of its own.
#pragma once

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/com/ComPtr.h"
#include "platform/win32/Win32Types.h"

constexpr DWORD COINIT_MULTITHREADED = 0x0;
constexpr DWORD COINIT_APARTMENTTHREADED = 0x2;
constexpr DWORD COINIT_DISABLE_OLE1DDE = 0x4;
constexpr DWORD COINIT_SPEED_OVER_MEMORY = 0x8;

constexpr DWORD COWAIT_WAITALL = 0x1;
constexpr DWORD COWAIT_ALERTABLE = 0x2;
constexpr DWORD COWAIT_INPUTAVAILABLE = 0x4;

constexpr HRESULT RPC_E_SERVERFAULT = static_cast<HRESULT>(0x80010105u);
constexpr HRESULT RPC_S_CALLPENDING = static_cast<HRESULT>(0x80010115u);

// S_OK for the first call on a thread, S_FALSE for a nested one of the same kind,
// RPC_E_CHANGED_MODE for the other kind.
HRESULT CoInitializeEx(LPVOID reserved, DWORD coInit);
HRESULT CoInitialize(LPVOID reserved);
// The last matching call ends the apartment: calls waiting for it fail with RPC_E_DISCONNECTED,
// the references that proxies and the global interface table hold on its objects are released
// (on this thread), and later calls through those proxies fail with RPC_E_DISCONNECTED.
void CoUninitialize();

// Waits for the handles (any, or all with COWAIT_WAITALL) while serving the thread's sent
// messages and, in an STA, incoming calls and window messages. S_OK with the wait result in
// *index (0-based; WAIT_ABANDONED_0 + i for an abandoned mutex), RPC_S_CALLPENDING on time-out.
// COWAIT_ALERTABLE and COWAIT_INPUTAVAILABLE change nothing here.
HRESULT CoWaitForMultipleHandles(DWORD flags, DWORD timeout, ULONG count, const HANDLE* handles, DWORD* index);

HRESULT CoGetCurrentLogicalThreadId(GUID* id);

namespace quillon::com {

class Apartment;

// The calling thread's apartment; null before CoInitialize(Ex).
std::shared_ptr<Apartment> CurrentApartment();
bool IsMultithreaded(const Apartment& apartment);
// Runs run(context) on the apartment's thread and waits for it to return, serving the calling
// thread's queue meanwhile; at once on that thread itself and for the multithreaded apartment,
// whose objects are free-threaded. RPC_E_DISCONNECTED once the apartment has ended,
// RPC_E_SERVERFAULT when run raised an exception.
HRESULT RunInApartment(Apartment& apartment, void (*run)(void*), void* context);

// One reference on an object of a single-threaded apartment, held for the proxies and the
// global-interface-table entries that reach the object from other threads. The reference is
// released on the apartment's thread, when the last holder lets go of the stub or when the
// apartment ends, whichever comes first.
class Stub {
public:
    // Takes over the one reference of `object` (an interface pointer, seen as IUnknown).
    Stub(std::shared_ptr<Apartment> apartment, IUnknown* object);
    ~Stub();
    Stub(const Stub&) = delete;
    Stub& operator=(const Stub&) = delete;

    // The calling thread is the apartment's own thread and the apartment lives.
    bool IsHome() const;
    bool IsConnected() const;
    // The object; only for use on the apartment's thread.
    IUnknown* Object() const { return object_; }
    // Runs run(context) on the apartment's thread and waits for it to return, serving the calling
    // thread's queue meanwhile. On the home thread it runs at once. RPC_E_DISCONNECTED when the
    // apartment has ended; RPC_E_SERVERFAULT when run raised an exception.
    HRESULT Invoke(void (*run)(void*), void* context) const;
    // The stubs of the object's other interfaces that its proxies asked for, kept as long as this
    // one (as a proxy manager keeps them): asking again needs no call into the apartment.
    std::shared_ptr<Stub> FindInterface(REFIID iid) const;
    void KeepInterface(REFIID iid, std::shared_ptr<Stub> stub) const;

private:
    friend class Apartment;
    std::shared_ptr<Apartment> apartment_;
    IUnknown* object_;  // null once released
    mutable std::mutex interfacesLock_;
    mutable std::vector<std::pair<IID, std::shared_ptr<Stub>>> interfaces_;
};

using StubRef = std::shared_ptr<Stub>;

}  // namespace quillon::com
