/*
 * Turns a library's description into the registry entries of its control class and into the class
 * factory for it. Nothing is kept here: each call works from the description it is handed.
 */
#include "ui/shell/ControlModule.h"

#include "platform/com/Guid.h"
#include "ui/shell/UICtrl.h"

namespace {

// The control's picture in the toolbox of a design tool.
constexpr int kToolboxBitmap = 102;

}  // namespace

ControlRegistration UICtrlRegistration(const ControlLibrary& library)
{
    ControlRegistration r;
    r.classEntries.clsid = library.clsid;
    r.classEntries.description = library.progId + L" Class";
    // The versioned ProgID adds ".1": "QuillonOnline.UICtrl" becomes "QuillonOnline.UICtrl.1",
    // while the plain one stays version independent.
    r.classEntries.progId = library.progId + L".1";
    r.classEntries.versionIndependentProgId = library.progId;
    r.classEntries.threadingModel = L"Apartment";
    r.classEntries.appId = GuidToString(library.appId);
    r.classEntries.programmable = true;
    r.classEntries.typeLib = library.libid;
    r.appIdName = library.name;
    r.appIdModuleName = library.name + L".DLL";
    r.appId = library.appId;
    r.control = true;
    r.miscStatus = kControlMiscStatus;
    r.toolboxBitmap = kToolboxBitmap;
    // Taken from the type library so that the two versions cannot drift apart.
    r.version = library.GetTypeLibrary().VersionText();
    return r;
}

ComPtr<IClassFactory> MakeUICtrlFactory(const ControlLibrary& library)
{
    // Stays null when creation fails; GetClassObject answers that with E_OUTOFMEMORY.
    ComPtr<IClassFactory> made;
    ComObject<UICtrlFactory, IClassFactory>::CreateInstance(&made, library);
    return made;
}
