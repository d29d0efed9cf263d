// The DTM library as an in-process COM server: its identities, the registration of its one
// creatable class, the class factory and the lock count that decides whether it may unload.
#pragma once

#include <string>

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComObject.h"
#include "platform/com/TypeLibrary.h"
#include "platform/win32/Win32Types.h"

constexpr CLSID CLSID_DTMCore = MakeGuid("761461A9-D05F-4D17-A4E8-4C8026A8D16E");
constexpr GUID LIBID_QuillonLib = MakeGuid("E870B76C-217B-4BA8-A30F-8C08618CBC90");
constexpr GUID APPID_Quillon = MakeGuid("AA842768-BF30-4E34-A614-FF722FD1EEAE");

class CQuillonModule {
public:
    // The library's instance handle: an address inside the library, from which its file and
    // folder are found.
    static HINSTANCE GetModuleInstance();
    static std::wstring GetModulePath();

    // The entries of the library in the class registry: the AppID, the DTM class with its
    // ProgIDs and FDT component categories, the type library and the IDTMCore interface. Each
    // step stops at the first failure and answers it; a module path of 260 characters or more
    // is refused as the registration of the original platform refuses it.
    static HRESULT RegisterServer(const std::wstring& modulePath);
    static HRESULT UnregisterServer(const std::wstring& modulePath);
    // S_OK when no object or server lock of the library is alive.
    static HRESULT CanUnloadNow();

    // The class factory of the DTM class (made once and kept) for CLSID_DTMCore.
    template <class TDTMCore>
    static HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** object)
    {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (clsid != CLSID_DTMCore) return CLASS_E_CLASSNOTAVAILABLE;
        static const ComPtr<IClassFactory> factory = [] {
            ComPtr<IClassFactory> made;
            ClassFactory<TDTMCore>::CreateInstance(&made);
            return made;
        }();
        return factory ? factory->QueryInterface(riid, object) : E_OUTOFMEMORY;
    }

    static ClassRegistration DTMCoreRegistration(const std::wstring& modulePath);
    // "Quillon 1.0 Type Library" with the class DTMCore and its dual interface IDTMCore.
    static const TypeLibrary& GetTypeLibrary();
};
