// What the shared control class gives each library's module: the registry entries of the class
// and its class factory, both for the library's own description.
#pragma once

#include "platform/module/DllModule.h"
#include "ui/shell/ControlLibrary.h"

// The class with its ProgIDs, its AppID and the keys that mark it as a control.
ControlRegistration UICtrlRegistration(const ControlLibrary& library);
// A class factory that makes the library's control.
ComPtr<IClassFactory> MakeUICtrlFactory(const ControlLibrary& library);

// The module object named ModuleClass and the four exported entry points of a control library,
// over the library's description that `describe()` answers. Both libraries are the same but for
// that description, so this is written once.
#define QUILLON_CONTROL_LIBRARY(ModuleClass, describe)                                                 \
    namespace {                                                                                        \
    HRESULT GetClassObject(REFIID riid, void** object)                                                 \
    {                                                                                                  \
        static const ComPtr<IClassFactory> factory = MakeUICtrlFactory(describe());                    \
        return factory ? factory->QueryInterface(riid, object) : E_OUTOFMEMORY;                        \
    }                                                                                                  \
    ControlRegistration Registration(const std::wstring&) { return UICtrlRegistration(describe()); }   \
    TypeLibrary OwnTypeLibrary() { return describe().GetTypeLibrary(); }                               \
    const AtlObjectEntry kObjectMap[] = {{&describe().clsid, &GetClassObject, &Registration}};         \
    class ModuleClass : public CAtlDllModule {                                                         \
    public:                                                                                            \
        ModuleClass() : CAtlDllModule(kObjectMap, &OwnTypeLibrary) {}                                  \
    };                                                                                                 \
    ModuleClass g_module;                                                                              \
    }                                                                                                  \
    extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow()                        \
    {                                                                                                  \
        return g_module.DllCanUnloadNow();                                                             \
    }                                                                                                  \
    extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid,        \
                                                                                 REFIID riid,          \
                                                                                 void** object)        \
    {                                                                                                  \
        return g_module.DllGetClassObject(clsid, riid, object);                                        \
    }                                                                                                  \
    extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer()                      \
    {                                                                                                  \
        return g_module.DllRegisterServer();                                                           \
    }                                                                                                  \
    extern "C" __attribute__((visibility("default"))) HRESULT DllUnregisterServer()                    \
    {                                                                                                  \
        return g_module.DllUnregisterServer();                                                         \
    }
