// Proxies: an interface pointer that runs every call on the object's own apartment thread.
//
// The global interface table hands a proxy to a thread of another apartment. A proxy is
// written once per interface that crosses threads, each method one line:
//
//   class FooProxy : public quillon::com::Proxy<IFoo> {
//   public:
//       using Proxy::Proxy;
//       HRESULT Bar(LONG x, BSTR* text) override { return Forward(&IFoo::Bar, x, text); }
//   };
//   QUILLON_PROXY(IFoo, FooProxy);   // at namespace scope, best right below the interface
//
// Forward queues the call to the object's thread and waits for its HRESULT, serving the calling
// thread's queue meanwhile (so the callee may call back into the caller's apartment). Out
// values are written straight into the caller's variables. Interface pointers that cross as
// arguments are proxied in turn: an `IBar*` going in is wrapped for the caller's apartment, an
// `IBar**` coming out for the callee's (each such interface needs its own registered proxy, else
// the call fails with E_NOINTERFACE; after a failed call an `IBar**` comes back null); other
// pointers (BSTR, VARIANT, void**) pass unchanged.
// A proxy used on the object's own thread calls the object directly. Once the object's apartment
// has ended every call answers RPC_E_DISCONNECTED.
//
// Free-threaded objects (those answering IAgileObject) are never proxied. A proxy answers
// QueryInterface for its interface and its bases itself; any other interface is asked of the
// object on its thread and handed out as a proxy of that interface.
#pragma once

#include <atomic>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/com/Apartment.h"
#include "platform/com/ComObject.h"

namespace quillon::com {

// A new proxy with one reference, as the pointer of the interface it was registered for.
using ProxyFactory = void* (*)(StubRef stub);

// The first registration of an interface id stays. IUnknown has a proxy of its own.
void RegisterProxyFactory(REFIID iid, ProxyFactory factory);
ProxyFactory FindProxyFactory(REFIID iid);

// What every proxy is besides its interface.
class ProxyBase {
public:
    static constexpr IID iid = MakeGuid("5D7B1C3E-8A0F-4E62-9C1D-0B3A9F6E2C47");

    explicit ProxyBase(StubRef stub) : stub_(std::move(stub)) {}
    virtual ~ProxyBase() = default;
    const StubRef& GetStub() const { return stub_; }

protected:
    HRESULT RemoteQueryInterface(REFIID riid, void** object) const;
    StubRef stub_;
};

// The proxy behind an interface pointer, or null for a real object (no reference is added).
ProxyBase* AsProxy(IUnknown* object);
bool IsAgile(IUnknown* object);

// Prepares an interface pointer of the calling thread's apartment for use on another thread:
// the pointer itself when it is a proxy, free-threaded, or the thread is not a single-threaded
// apartment; else a new proxy (E_NOINTERFACE when none is registered for `iid`). Takes over the
// one reference of `pointer` in every case.
HRESULT ExportInterface(REFIID iid, void* pointer, void** exported);

namespace detail {

// One argument of a proxied call, as it crosses between the threads.
template <class P>
struct Argument {
    P value;
    template <class A>
    explicit Argument(A&& a) : value(std::forward<A>(a))
    {
    }
    HRESULT BeforeCall() { return S_OK; }
    P Get() { return static_cast<P>(value); }
    HRESULT AfterCall(HRESULT) { return S_OK; }
};

template <class J>
    requires std::is_base_of_v<IUnknown, J>
struct Argument<J*> {
    J* original;
    ComPtr<J> crossing;
    explicit Argument(J* pointer) : original(pointer) {}
    HRESULT BeforeCall()
    {
        if (!original) return S_OK;
        original->AddRef();
        void* exported = nullptr;
        HRESULT hr = ExportInterface(J::iid, static_cast<IUnknown*>(original), &exported);
        crossing.Attach(static_cast<J*>(static_cast<IUnknown*>(exported)));
        return hr;
    }
    J* Get() { return crossing.get(); }
    HRESULT AfterCall(HRESULT) { return S_OK; }
};

template <class J>
    requires std::is_base_of_v<IUnknown, J>
struct Argument<J**> {
    J** slot;
    explicit Argument(J** s) : slot(s) {}
    // The slot may hold anything before the call (an uninitialised variable): only what the
    // callee puts there is read afterwards.
    HRESULT BeforeCall()
    {
        if (slot) *slot = nullptr;
        return S_OK;
    }
    J** Get() { return slot; }
    // On the object's thread. After a failed call nothing crosses: an object the callee handed
    // out all the same is released here, in its own apartment.
    HRESULT AfterCall(HRESULT called)
    {
        if (!slot || !*slot) return S_OK;
        if (FAILED(called)) {
            std::exchange(*slot, nullptr)->Release();
            return S_OK;
        }
        void* exported = nullptr;
        HRESULT hr = ExportInterface(J::iid, static_cast<IUnknown*>(*slot), &exported);
        *slot = static_cast<J*>(static_cast<IUnknown*>(exported));
        return hr;
    }
};

inline HRESULT FirstFailure(HRESULT a, HRESULT b) { return FAILED(a) ? a : (FAILED(b) ? b : a); }

}  // namespace detail

template <class I>
class Proxy : public I, public ProxyBase {
public:
    explicit Proxy(StubRef stub) : ProxyBase(std::move(stub)) {}

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (riid == IUnknown::iid || detail::MatchesChain<I>(riid)) {
            *object = static_cast<I*>(this);
        } else if (riid == ProxyBase::iid) {
            *object = static_cast<ProxyBase*>(this);
        } else {
            return riid == IAgileObject::iid ? E_NOINTERFACE : RemoteQueryInterface(riid, object);
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

protected:
    // Runs (object->*method)(args...) on the object's thread; see the top of this file.
    template <class C, class... P, class... A>
    HRESULT Forward(HRESULT (C::*method)(P...), A&&... args)
    {
        static_assert(std::is_base_of_v<C, I>, "the method belongs to another interface");
        static_assert(sizeof...(P) == sizeof...(A), "the method takes another number of arguments");
        if (stub_->IsHome()) {
            if (!stub_->Object()) return RPC_E_DISCONNECTED;
            return (Target()->*method)(std::forward<A>(args)...);
        }
        using Arguments = std::tuple<detail::Argument<P>...>;
        Arguments arguments{detail::Argument<P>(std::forward<A>(args))...};
        HRESULT prepared = S_OK;
        std::apply([&](auto&... a) { ((prepared = detail::FirstFailure(prepared, a.BeforeCall())), ...); }, arguments);
        if (FAILED(prepared)) return prepared;

        struct Call {
            const Proxy* proxy;
            HRESULT (C::*method)(P...);
            Arguments* arguments;
            HRESULT result;
        } call{this, method, &arguments, E_UNEXPECTED};
        HRESULT invoked = stub_->Invoke(
            [](void* context) {
                Call& c = *static_cast<Call*>(context);
                I* target = c.proxy->Target();
                c.result = std::apply([&](auto&... a) { return (target->*c.method)(a.Get()...); }, *c.arguments);
                std::apply(
                    [&](auto&... a) { ((c.result = detail::FirstFailure(c.result, a.AfterCall(c.result))), ...); },
                    *c.arguments);
            },
            &call);
        return FAILED(invoked) ? invoked : call.result;
    }

private:
    I* Target() const { return static_cast<I*>(stub_->Object()); }

    std::atomic<ULONG> refs_{0};
};

// Registers ProxyClass (a Proxy<Interface>) as the proxy of Interface, once per program or
// library that includes the line.
template <class I, class P>
struct ProxyRegistration {
    ProxyRegistration()
    {
        RegisterProxyFactory(I::iid, +[](StubRef stub) -> void* {
            I* proxy = new P(std::move(stub));
            proxy->AddRef();
            return proxy;
        });
    }
};

}  // namespace quillon::com

#define QUILLON_PROXY(Interface, ProxyClass) \
    inline const ::quillon::com::ProxyRegistration<Interface, ProxyClass> quillonProxyRegistration_##ProxyClass {}
