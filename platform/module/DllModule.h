// The module of an in-process COM server (the DTM library, each control library): the four
// exported entry points over the library's object map (its creatable classes) and the class
// registry.
//
// The module's file is the one this code is linked into. A library defines one module object
// and exports:
//   extern "C" HRESULT DllGetClassObject(REFCLSID c, REFIID i, void** o) { return module.DllGetClassObject(c, i, o); }
//   ... DllCanUnloadNow, DllRegisterServer and DllUnregisterServer the same way.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/com/ClassRegistry.h"
#include "platform/com/ComObject.h"
#include "platform/com/TypeLibrary.h"
#include "platform/win32/Win32Types.h"

// What a class writes into the class registry besides its ProgIDs and class key
// (ClassRegistration): its application id, and, for a control, the keys that mark it so.
struct ControlRegistration {
    ClassRegistration classEntries;  // the module path is filled in by the module
    // "AppID\{appId}" with this default value, and "AppID\{appIdModuleName}" naming the AppID;
    // empty: no AppID entries.
    std::wstring appIdName;
    std::wstring appIdModuleName;
    std::optional<GUID> appId;
    bool control = true;               // an empty key "Control"
    std::optional<DWORD> miscStatus;   // "MiscStatus" = "0" with subkey "1" = the value
    std::optional<int> toolboxBitmap;  // "ToolboxBitmap32" = "<module path>, <bitmap id>"
    std::wstring version;              // "Version"; empty: none
};

// One creatable class of the library.
struct AtlObjectEntry {
    const CLSID* clsid;
    // The class object (made once and kept), queried for the interface.
    HRESULT (*getClassObject)(REFIID riid, void** object);
    // The class's registry entries for the module at that path.
    ControlRegistration (*registration)(const std::wstring& modulePath);
};

// The class factory of a ComObject class, made on first use and kept for the library's life.
template <class T>
HRESULT AtlGetClassObject(REFIID riid, void** object)
{
    static const ComPtr<IClassFactory> factory = [] {
        ComPtr<IClassFactory> made;
        ClassFactory<T>::CreateInstance(&made);
        return made;
    }();
    return factory ? factory->QueryInterface(riid, object) : E_OUTOFMEMORY;
}

class CAtlDllModule {
public:
    // The map must live as long as the module. typeLibrary, when given, describes the library's
    // type library, registered after the classes with the proxy/stub of its interfaces.
    explicit CAtlDllModule(std::span<const AtlObjectEntry> objectMap, TypeLibrary (*typeLibrary)() = nullptr)
        : objectMap_(objectMap), typeLibrary_(typeLibrary)
    {
    }
    virtual ~CAtlDllModule() = default;
    CAtlDllModule(const CAtlDllModule&) = delete;
    CAtlDllModule& operator=(const CAtlDllModule&) = delete;

    // CLASS_E_CLASSNOTAVAILABLE for a class the map does not hold.
    HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object);
    // S_OK when no object or server lock of the library is alive, else S_FALSE.
    HRESULT DllCanUnloadNow();
    // Every class's entries, then the type library and the proxy/stub; unregistration removes the
    // classes, the type library, the AppIDs and the proxy/stub last. Each step stops at the first
    // failure and answers it. A module path of 260 characters or more is refused, as the original
    // platform's registration refuses it.
    HRESULT DllRegisterServer();
    HRESULT DllUnregisterServer();

    // An address inside the library (its resources are found beside the file: LoadImage), and
    // the file.
    static HINSTANCE GetModuleInstance();
    // Where the library's resources come from: the module itself.
    HINSTANCE GetResourceInstance() const { return GetModuleInstance(); }
    virtual std::wstring GetModulePath() const;

    // The entries, for a module at the path (exposed for tests and for set-up programs).
    HRESULT RegisterServer(const std::wstring& modulePath);
    HRESULT UnregisterServer(const std::wstring& modulePath);

private:
    // The entries of the map's classes for the module at the path.
    std::vector<ControlRegistration> Registrations(const std::wstring& modulePath) const;

    std::span<const AtlObjectEntry> objectMap_;
    TypeLibrary (*typeLibrary_)();
};
