/*
 * Carries calls and releases to the thread that owns a single-threaded apartment. Invoke queues a
 * frame and posts a message to the apartment's hidden window; the window procedure runs the frame
 * on the owning thread, marks it done and wakes the caller. A stub holds one object reference and
 * gives it back through the same window when it is destroyed on another thread. The kernel lock
 * guards the queues and the done flags, and is free while callbacks and Release run, since those
 * may come back here.
 */
#include "platform/com/Apartment.h"

#include <deque>
#include <mutex>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/base/HashTables.h"
#include "platform/base/ProcessLifetime.h"
#include "platform/com/Guid.h"
#include "platform/win32/MessageQueue.h"
#include "platform/win32/Messages.h"
#include "platform/win32/Waiter.h"

using quillon::win32::KernelLock;
using quillon::win32::ThreadState;

namespace quillon::com {
namespace {

constexpr UINT kCallMessage = WM_USER + 1;     // run the oldest waiting call
constexpr UINT kReleaseMessage = WM_USER + 2;  // release what other threads let go of
constexpr wchar_t kWindowClass[] = L"QuillonApartmentWindow";

// A call waiting for, or running on, the apartment's thread. Lives on the caller's stack.
struct CallFrame {
    void (*run)(void*) = nullptr;
    void* context = nullptr;
    GUID logicalThreadId{};
    ThreadState* caller = nullptr;
    bool done = false;  // kernel lock
    HRESULT result = S_OK;
};

// Made at first use. While the thread serves a call this is the caller's id, so a call it makes
// from there carries the same id on.
const GUID& LogicalThreadId(ThreadState& thread)
{
    if (thread.logicalThreadId == GUID_NULL) CoCreateGuid(&thread.logicalThreadId);
    return thread.logicalThreadId;
}

LRESULT ApartmentWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace

class Apartment {
public:
    explicit Apartment(bool multithreaded) : multithreaded_(multithreaded) {}

    bool Multithreaded() const { return multithreaded_; }

    // Makes the calling thread's STA: its hidden window receives the calls. Null when the window
    // cannot be made.
    static std::shared_ptr<Apartment> EnterSingleThreaded(ThreadState& self)
    {
        static const ATOM windowClass = [] {
            WNDCLASSEXW wc;
            wc.lpfnWndProc = ApartmentWindowProc;
            wc.lpszClassName = kWindowClass;
            return RegisterClassExW(&wc);
        }();
        auto apartment = std::make_shared<Apartment>(false);
        apartment->window_ = CreateWindowExW(0, MAKEINTATOM(windowClass), L"", 0, 0, 0, 0, 0, HWND_MESSAGE,
                                             nullptr, nullptr, nullptr);
        if (!apartment->window_) return nullptr;
        std::lock_guard lock(KernelLock());
        self.servesPostedMessages = true;
        return apartment;
    }

    HRESULT Invoke(void (*run)(void*), void* context)
    {
        ThreadState& self = win32::CurrentThread();
        CallFrame frame{run, context, LogicalThreadId(self), &self};
        {
            // Check, post and queueing share one hold of the lock: the owning thread cannot look
            // for the frame before it is queued, and End cannot slip in after the check and leave
            // a frame that nobody completes.
            std::lock_guard lock(KernelLock());
            if (ended_ || !win32::PostLocked(self, window_, kCallMessage, 0, 0)) return RPC_E_DISCONNECTED;
            calls_.push_back(&frame);
        }
        win32::WaitRequest request;
        // Serving lets calls back into this thread run while it waits; without it two apartments
        // calling each other would block for good. The frame is on this stack, so the wait must
        // last until done is set.
        request.serve = true;
        request.done = &frame.done;
        win32::Wait(request);
        return frame.result;
    }

    // On the apartment's thread: the oldest waiting call, under the caller's logical thread id.
    void RunNextCall(ThreadState& self)
    {
        CallFrame* frame = nullptr;
        {
            std::lock_guard lock(KernelLock());
            if (calls_.empty()) return;
            // Taken off before it runs, so a call served inside this one gets the next frame and
            // End fails only calls that have not started.
            frame = calls_.front();
            calls_.pop_front();
        }
        GUID own = std::exchange(self.logicalThreadId, frame->logicalThreadId);
        try {
            frame->run(frame->context);
        } catch (...) {
            frame->result = RPC_E_SERVERFAULT;
        }
        self.logicalThreadId = own;
        // Last touch of the frame: once the lock is free the caller may see done and return, and
        // the frame goes with its stack. The wake must therefore come before the lock is released.
        std::lock_guard lock(KernelLock());
        frame->done = true;
        frame->caller->wake.notify_one();
    }

    void ReleaseLetGo()
    {
        std::vector<IUnknown*> objects;
        {
            std::lock_guard lock(KernelLock());
            objects.swap(letGo_);
        }
        for (IUnknown* object : objects) object->Release();
    }

    // On the apartment's thread, once: fails the waiting calls, releases every reference that
    // stubs hold here and removes the window.
    void End(ThreadState& self)
    {
        std::vector<IUnknown*> objects;
        {
            std::lock_guard lock(KernelLock());
            // Set in the same hold of the lock that empties the queue, so a later Invoke is
            // refused instead of waiting forever.
            ended_ = true;
            self.servesPostedMessages = false;
            for (CallFrame* frame : calls_) {
                frame->result = RPC_E_DISCONNECTED;
                frame->done = true;
                frame->caller->wake.notify_one();
            }
            calls_.clear();
            // Clearing object_ makes the stub report itself disconnected, and its destructor later
            // finds nothing left to release.
            for (Stub* stub : stubs_)
                if (stub->object_) objects.push_back(std::exchange(stub->object_, nullptr));
            stubs_.clear();
            objects.insert(objects.end(), letGo_.begin(), letGo_.end());
            letGo_.clear();
        }
        for (IUnknown* object : objects) object->Release();
        if (window_) DestroyWindow(window_);
    }

    // kernel lock
    void Track(Stub* stub) { stubs_.insert(stub); }
    // kernel lock: lets go of the stub's reference. On the home thread it is handed back to be
    // released at once; elsewhere it is queued for the apartment's thread.
    IUnknown* LetGo(Stub* stub, ThreadState& self, bool home)
    {
        stubs_.erase(stub);
        ShrinkAfterErase(stubs_);
        IUnknown* object = std::exchange(stub->object_, nullptr);
        if (!object || home) return object;
        letGo_.push_back(object);
        win32::PostLocked(self, window_, kReleaseMessage, 0, 0);
        return nullptr;
    }

private:
    bool multithreaded_;
    HWND window_ = nullptr;
    // kernel lock
    bool ended_ = false;
    std::deque<CallFrame*> calls_;
    std::unordered_set<Stub*> stubs_;
    std::vector<IUnknown*> letGo_;
};

namespace {

LRESULT ApartmentWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    ThreadState& self = win32::CurrentThread();
    // During End the thread's apartment is already moved out, so messages still left for the
    // window take the default path.
    if (message == kCallMessage && self.apartment) {
        self.apartment->RunNextCall(self);
        return 0;
    }
    if (message == kReleaseMessage && self.apartment) {
        self.apartment->ReleaseLetGo();
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

std::shared_ptr<Apartment> Multithreaded()
{
    static auto& apartment = quillon::ProcessLifetime<std::shared_ptr<Apartment>>(
        "threads may still enter the apartment at exit", std::make_shared<Apartment>(true));
    return apartment;
}

void LeaveApartment(ThreadState& self)
{
    // Moved out before End runs: a Release in there that calls through a stub of this apartment
    // finds IsHome false and is refused as disconnected. The local pointer keeps the apartment
    // alive until End returns.
    std::shared_ptr<Apartment> apartment = std::move(self.apartment);
    self.comInitCount = 0;
    if (apartment && !apartment->Multithreaded()) apartment->End(self);
}

// Set during static initialisation. A thread that ends without its CoUninitialize calls leaves at
// once, whatever its count.
const bool kThreadEndHookSet = [] {
    win32::SetComThreadEndHook([](ThreadState& self) {
        if (self.comInitCount > 0) LeaveApartment(self);
    });
    return true;
}();

}  // namespace

std::shared_ptr<Apartment> CurrentApartment() { return win32::CurrentThread().apartment; }

bool IsMultithreaded(const Apartment& apartment) { return apartment.Multithreaded(); }

HRESULT RunInApartment(Apartment& apartment, void (*run)(void*), void* context)
{
    if (!apartment.Multithreaded() && win32::CurrentThread().apartment.get() != &apartment)
        return apartment.Invoke(run, context);
    try {
        run(context);
    } catch (...) {
        return RPC_E_SERVERFAULT;
    }
    return S_OK;
}

Stub::Stub(std::shared_ptr<Apartment> apartment, IUnknown* object) : apartment_(std::move(apartment)), object_(object)
{
    std::lock_guard lock(KernelLock());
    apartment_->Track(this);
}

Stub::~Stub()
{
    bool home = IsHome();
    ThreadState& self = win32::CurrentThread();
    IUnknown* releaseHere = nullptr;
    {
        // Only the decision is made under the lock. The home thread releases afterwards, because
        // the object's destructor may drop other stubs and so need the lock again.
        std::lock_guard lock(KernelLock());
        releaseHere = apartment_->LetGo(this, self, home);
    }
    if (releaseHere) releaseHere->Release();
}

std::shared_ptr<Stub> Stub::FindInterface(REFIID iid) const
{
    std::lock_guard lock(interfacesLock_);
    for (const auto& [kept, stub] : interfaces_)
        if (kept == iid) return stub;
    return nullptr;
}

void Stub::KeepInterface(REFIID iid, std::shared_ptr<Stub> stub) const
{
    std::lock_guard lock(interfacesLock_);
    // Two threads can both miss in FindInterface and then both arrive here; the first stub stays.
    // The other's reference goes with the parameter, after the lock is released.
    for (const auto& kept : interfaces_)
        if (kept.first == iid) return;
    interfaces_.emplace_back(iid, std::move(stub));
}

bool Stub::IsHome() const { return win32::CurrentThread().apartment == apartment_; }

bool Stub::IsConnected() const
{
    std::lock_guard lock(KernelLock());
    return object_ != nullptr;
}

HRESULT Stub::Invoke(void (*run)(void*), void* context) const
{
    if (!IsHome()) return apartment_->Invoke(run, context);
    // Read without the lock: object_ changes only in End, on this thread, and in the stub's
    // destructor.
    if (!object_) return RPC_E_DISCONNECTED;
    try {
        run(context);
    } catch (...) {
        return RPC_E_SERVERFAULT;
    }
    return S_OK;
}

}  // namespace quillon::com

using namespace quillon::com;

HRESULT CoInitializeEx(LPVOID, DWORD coInit)
{
    ThreadState& self = quillon::win32::CurrentThread();
    bool singleThreaded = (coInit & COINIT_APARTMENTTHREADED) != 0;
    if (self.comInitCount > 0) {
        // The two flags are equal exactly when the kinds differ: in an STA Multithreaded() is
        // false, and coInit 0 makes singleThreaded false too.
        if (self.apartment->Multithreaded() == singleThreaded) return RPC_E_CHANGED_MODE;
        ++self.comInitCount;
        return S_FALSE;
    }
    self.apartment = singleThreaded ? Apartment::EnterSingleThreaded(self) : Multithreaded();
    // The count is still 0 here, so a failed call needs no CoUninitialize and a later one may try
    // again.
    if (!self.apartment) return E_OUTOFMEMORY;
    self.comInitCount = 1;
    return S_OK;
}

HRESULT CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize()
{
    ThreadState& self = quillon::win32::CurrentThread();
    if (self.comInitCount == 0) return;
    if (--self.comInitCount == 0) LeaveApartment(self);
}

HRESULT CoWaitForMultipleHandles(DWORD flags, DWORD timeout, ULONG count, const HANDLE* handles, DWORD* index)
{
    if (!index || !handles || count == 0) return E_INVALIDARG;
    *index = 0;
    quillon::win32::WaitRequest request;
    if (!quillon::win32::ResolveHandles(count, handles, request.objects)) return E_HANDLE;
    request.waitAll = (flags & COWAIT_WAITALL) != 0;
    request.deadline = quillon::win32::DeadlineAfter(timeout);
    request.serve = true;
    DWORD result = quillon::win32::Wait(request);
    // On a time-out *index keeps the 0 written above, so only the return value tells it from the
    // first handle.
    if (result == WAIT_TIMEOUT) return RPC_S_CALLPENDING;
    *index = result;
    return S_OK;
}

HRESULT CoGetCurrentLogicalThreadId(GUID* id)
{
    if (!id) return E_INVALIDARG;
    *id = quillon::com::LogicalThreadId(quillon::win32::CurrentThread());
    return S_OK;
}
