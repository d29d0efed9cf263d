// Class objects registered by the running process; CoGetClassObject asks them before the
// class registry.
#pragma once

#include "platform/com/ComPtr.h"

constexpr DWORD REGCLS_SINGLEUSE = 0;
constexpr DWORD REGCLS_MULTIPLEUSE = 1;

// `classObject` (usually an IClassFactory) answers for `clsid` until revoked; the first
// registration of a class id wins.
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD context, DWORD flags, DWORD* cookie);
HRESULT CoRevokeClassObject(DWORD cookie);

namespace quillon::com {
// The registered class object queried for riid; REGDB_E_CLASSNOTREG when none is registered.
HRESULT GetRegisteredClassObject(REFCLSID clsid, REFIID riid, void** object);
}
