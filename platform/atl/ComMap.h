// COM maps: a class lists the interfaces it answers between BEGIN_COM_MAP and END_COM_MAP, in the
// order QueryInterface tries them; the first entry also answers IUnknown. An entry answers its id
// only, not the ids of the interface's bases (a class that answers a base lists it):
//   COM_INTERFACE_ENTRY(I)            I::iid, from the class's base I
//   COM_INTERFACE_ENTRY2(I, Via)      I::iid, from the base I that Via stands on (I a base of several)
//   COM_INTERFACE_ENTRY_IID(iid, I)   an id known at run time (an interface each library numbers itself)
//
// The class itself leaves IUnknown's calls open: CComObject<T>, made from it, holds the reference
// count and answers them through the map, so every interface of the object has one identity.
// CComCoClass<T> gives the class its CreateInstance.
#pragma once

#include <atomic>
#include <utility>

#include "platform/com/ComObject.h"

#define BEGIN_COM_MAP(theClass)                                                                    \
public:                                                                                            \
    HRESULT InternalQueryInterface(REFIID riid, void** object)                                     \
    {                                                                                              \
        return AtlInternalQueryInterface(*this, riid, object);                                     \
    }                                                                                              \
    IUnknown* GetUnknown()                                                                         \
    {                                                                                              \
        IUnknown* first = nullptr;                                                                 \
        VisitComMap([&](REFIID, auto* entry) { return (first = static_cast<IUnknown*>(entry)); }); \
        return first;                                                                              \
    }                                                                                              \
    template <class Visit>                                                                         \
    bool VisitComMap(Visit&& visit)                                                                \
    {
#define COM_INTERFACE_ENTRY_IID(iidValue, I) \
    if (visit((iidValue), static_cast<I*>(this))) return true;
#define COM_INTERFACE_ENTRY(I) COM_INTERFACE_ENTRY_IID(I::iid, I)
#define COM_INTERFACE_ENTRY2(I, Via) \
    if (visit(I::iid, static_cast<I*>(static_cast<Via*>(this)))) return true;
#define END_COM_MAP() \
    return false;     \
    }

// The map's walk for QueryInterface: the entry of the id (any first entry for IUnknown), with a
// reference added.
template <class T>
HRESULT AtlInternalQueryInterface(T& object, REFIID riid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    const bool identity = riid == IUnknown::iid;
    object.VisitComMap([&](REFIID iid, auto* entry) {
        if (!identity && iid != riid) return false;
        IUnknown* unknown = static_cast<IUnknown*>(entry);
        unknown->AddRef();
        *out = identity ? static_cast<void*>(unknown) : static_cast<void*>(entry);
        return true;
    });
    return *out ? S_OK : E_NOINTERFACE;
}

// What a class with a COM map derives from: construction completed by FinalConstruct (a failure
// destroys the object), FinalRelease before destruction.
class CComObjectRoot {
public:
    HRESULT FinalConstruct() { return S_OK; }
    void FinalRelease() {}
};

// The object made from T. Every live object holds one lock on its module. The count is atomic:
// the proxies of the global interface table may take and drop references from other threads.
template <class T>
class CComObject final : public T {
public:
    template <class... Args>
    explicit CComObject(Args&&... args) : T(std::forward<Args>(args)...)
    {
        ++quillon::com::ModuleLockCount();
    }
    ~CComObject() { --quillon::com::ModuleLockCount(); }

    HRESULT QueryInterface(REFIID riid, void** object) override { return this->InternalQueryInterface(riid, object); }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        const ULONG left = --refs_;
        if (left == 0) {
            refs_ = quillon::com::kEndingRefCount;
            this->FinalRelease();
            delete this;
        }
        return left;
    }

    // Creates the object, runs FinalConstruct and hands out the requested interface.
    template <class... Args>
    static HRESULT CreateInstance(REFIID riid, void** object, Args&&... args)
    {
        return quillon::com::Create<CComObject>(riid, object, std::forward<Args>(args)...);
    }

private:
    std::atomic<ULONG> refs_{0};
};

template <class T>
class CComCoClass {
public:
    template <class... Args>
    static HRESULT CreateInstance(REFIID riid, void** object, Args&&... args)
    {
        return CComObject<T>::CreateInstance(riid, object, std::forward<Args>(args)...);
    }
};
