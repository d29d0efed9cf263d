// What the shared control class gives each library's module: the registry entries of the class
// and its class factory, both for the library's own description.
#pragma once

#include "platform/atl/DllModule.h"
#include "ui/shell/ControlLibrary.h"

// The class with its ProgIDs, its AppID and the keys that mark it as a control.
ControlRegistration UICtrlRegistration(const ControlLibrary& library);
// A class factory that makes the library's control.
ComPtr<IClassFactory> MakeUICtrlFactory(const ControlLibrary& library);
