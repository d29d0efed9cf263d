// The global interface table: the way interface pointers cross between apartments.
//
// RegisterInterfaceInGlobal keeps a reference on the object and hands out a 32-bit cookie (never
// 0, never reused). GetInterfaceFromGlobal gives, on a thread of the object's own apartment, the
// pointer itself (queried for the asked interface); on any other thread a proxy that runs every
// call on the object's thread (see Proxy.h); a free-threaded object's pointer to everyone. A
// cookie of 0 or one that was revoked gives E_INVALIDARG; an object whose apartment has ended
// gives CO_E_OBJNOTCONNECTED; a thread without CoInitialize gets CO_E_NOTINITIALIZED.
// The table itself is free-threaded; CoCreateInstance of CLSID_StdGlobalInterfaceTable gives it.
#pragma once

#include "platform/com/ComPtr.h"

struct IGlobalInterfaceTable : IUnknown {
    QUILLON_INTERFACE(IGlobalInterfaceTable, IUnknown, "00000146-0000-0000-C000-000000000046");
    virtual HRESULT RegisterInterfaceInGlobal(IUnknown* object, REFIID riid, DWORD* cookie) = 0;
    virtual HRESULT RevokeInterfaceFromGlobal(DWORD cookie) = 0;
    virtual HRESULT GetInterfaceFromGlobal(DWORD cookie, REFIID riid, void** object) = 0;
};

constexpr CLSID CLSID_StdGlobalInterfaceTable = MakeGuid("00000323-0000-0000-C000-000000000046");

// Objects of this layer are always running: S_OK for any object, E_INVALIDARG for null.
HRESULT OleRun(IUnknown* object);
