// A control library as an in-process COM server: the registration of its one creatable class,
// its class factory and the lock count that decides whether it may unload.
#pragma once

#include <string>

#include "platform/com/ClassRegistry.h"
#include "ui/shell/ControlLibrary.h"

class ControlModule {
public:
    // The file of the control library this code is linked into.
    static std::wstring GetModulePath();

    // The AppID, the ProgIDs and the class key with its control entries (Control, MiscStatus,
    // ToolboxBitmap32, Version). Each step stops at the first failure and answers it.
    static HRESULT RegisterServer(const ControlLibrary& library, const std::wstring& modulePath);
    static HRESULT UnregisterServer(const ControlLibrary& library, const std::wstring& modulePath);
    static HRESULT CanUnloadNow();
    static HRESULT GetClassObject(const ControlLibrary& library, REFCLSID clsid, REFIID riid, void** object);

    static ClassRegistration ControlRegistration(const ControlLibrary& library, const std::wstring& modulePath);
};
