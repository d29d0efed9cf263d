// The base of every COM class: reference count, interface map, module lock count and
// the class factory.
#pragma once

#include <atomic>
#include <new>
#include <tuple>
#include <type_traits>

#include "platform/com/ComPtr.h"

namespace quillon::com {

// The lock count of the module (shared library or program) this code is compiled into.
// Hidden visibility gives each module its own count, which DllCanUnloadNow reads.
__attribute__((visibility("hidden"))) inline std::atomic<long>& ModuleLockCount()
{
    static std::atomic<long> count{0};
    return count;
}

// The count a COM object holds from its last Release on, while FinalRelease and the destructor
// run: far from 0, so that a reference taken and dropped in them (a query for one of the
// object's own interfaces, a callback that holds it for a moment) cannot end it again.
inline constexpr ULONG kEndingRefCount = ~ULONG{0} / 2;

namespace detail {
template <class I>
bool MatchesChain(REFIID riid)
{
    if constexpr (std::is_void_v<I>) {
        return false;
    } else {
        if constexpr (!std::is_void_v<typename I::base_interface>)
            static_assert(I::iid != I::base_interface::iid, "interface does not declare its own iid");
        return riid == I::iid || MatchesChain<typename I::base_interface>(riid);
    }
}
}  // namespace detail

// Makes a Made (any class with IUnknown's calls and FinalConstruct), runs FinalConstruct under a
// temporary reference (a failure destroys the object) and hands out the requested interface.
template <class Made, class... Args>
HRESULT Create(REFIID riid, void** object, Args&&... args)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    Made* made = new (std::nothrow) Made(std::forward<Args>(args)...);
    if (!made) return E_OUTOFMEMORY;
    made->AddRef();
    HRESULT hr = made->FinalConstruct();
    if (SUCCEEDED(hr)) hr = made->QueryInterface(riid, object);
    made->Release();
    return hr;
}

// class CThing : public ComObject<CThing, IFoo, IBar> { ... };
// Every live object holds one lock on its module, unless the class says
// `static constexpr bool kLocksModule = false;` (cached class factories do: only LockServer counts).
// QueryInterface answers each listed interface and its bases, in the order listed; IUnknown is
// the first interface. FinalConstruct runs after construction under a temporary reference
// (a failure destroys the object); FinalRelease runs before the destructor.
template <class Derived, class... Interfaces>
class ComObject : public Interfaces... {
public:
    ComObject()
    {
        if (LocksModule()) ++ModuleLockCount();
    }
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (riid == IUnknown::iid) {
            *object = static_cast<IUnknown*>(static_cast<FirstInterface*>(this));
        } else {
            (void)(... || TryInterface<Interfaces>(riid, object));
            if (!*object) *object = static_cast<Derived*>(this)->QueryExtraInterface(riid);
        }
        if (!*object) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        const ULONG left = --refs_;
        if (left == 0) {
            refs_ = kEndingRefCount;
            static_cast<Derived*>(this)->FinalRelease();
            delete this;
        }
        return left;
    }

    HRESULT FinalConstruct() { return S_OK; }
    void FinalRelease() {}
    // Hook for interfaces that are not bases of the class (tear-offs, aggregated parts).
    void* QueryExtraInterface(REFIID) { return nullptr; }

    IUnknown* GetUnknown() { return static_cast<IUnknown*>(static_cast<FirstInterface*>(this)); }
    ULONG RefCount() const { return refs_; }

    // Creates the object, runs FinalConstruct and hands out the requested interface.
    template <class... Args>
    static HRESULT CreateInstance(REFIID riid, void** object, Args&&... args)
    {
        return Create<Derived>(riid, object, std::forward<Args>(args)...);
    }
    template <class Q, class... Args>
    static HRESULT CreateInstance(Q** object, Args&&... args)
    {
        return CreateInstance(Q::iid, reinterpret_cast<void**>(object), std::forward<Args>(args)...);
    }

protected:
    virtual ~ComObject()
    {
        if (LocksModule()) --ModuleLockCount();
    }
    static constexpr bool kLocksModule = true;

private:
    static constexpr bool LocksModule() { return Derived::kLocksModule; }
    using FirstInterface = std::tuple_element_t<0, std::tuple<Interfaces...>>;

    template <class I>
    bool TryInterface(REFIID riid, void** object)
    {
        if (!detail::MatchesChain<I>(riid)) return false;
        *object = static_cast<I*>(this);
        return true;
    }

    std::atomic<ULONG> refs_{0};
};

// The class factory of a ComObject class; aggregation is not offered.
template <class T>
class ClassFactory : public ComObject<ClassFactory<T>, IClassFactory> {
public:
    static constexpr bool kLocksModule = false;
    using ComObject<ClassFactory<T>, IClassFactory>::CreateInstance;
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        return T::CreateInstance(riid, object);
    }
    HRESULT LockServer(BOOL lock) override
    {
        if (lock) ++ModuleLockCount(); else --ModuleLockCount();
        return S_OK;
    }
};

}  // namespace quillon::com

using quillon::com::ClassFactory;
using quillon::com::ComObject;
