// IUnknown and the other root interfaces every COM class of the system stands on.
//
// An interface is a plain abstract class. It names its id and its base interface:
//   struct IFoo : IUnknown {
//       QUILLON_INTERFACE(IFoo, IUnknown, "12345678-1234-1234-1234-123456789ABC");
//       virtual HRESULT Bar(LONG x) = 0;
//   };
#pragma once

#include "platform/base/BaseTypes.h"

#define QUILLON_INTERFACE(Self, Base, guidText)                        \
    static constexpr IID iid = MakeGuid(guidText);                     \
    using base_interface = Base

struct IUnknown {
    static constexpr IID iid = MakeGuid("00000000-0000-0000-C000-000000000046");
    using base_interface = void;

    virtual HRESULT QueryInterface(REFIID riid, void** object) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

    template <class Q>
    HRESULT QueryInterface(Q** object)
    {
        return QueryInterface(Q::iid, reinterpret_cast<void**>(object));
    }

protected:
    ~IUnknown() = default;
};

// Automation's root; late binding is not built, so it only marks dual interfaces.
struct IDispatch : IUnknown {
    QUILLON_INTERFACE(IDispatch, IUnknown, "00020400-0000-0000-C000-000000000046");
};

struct IClassFactory : IUnknown {
    QUILLON_INTERFACE(IClassFactory, IUnknown, "00000001-0000-0000-C000-000000000046");
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) = 0;
    virtual HRESULT LockServer(BOOL lock) = 0;
};

// A free-threaded object hands its own pointer to every thread (no proxy in the global
// interface table).
struct IAgileObject : IUnknown {
    QUILLON_INTERFACE(IAgileObject, IUnknown, "94EA2B94-E9CC-49E0-C0FF-EE64CA8F5B90");
};
