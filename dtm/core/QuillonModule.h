// The DTM library as an in-process COM server, on the module layer every server of the system
// uses: its identities, the entry of its one creatable class in the object map, the class's
// registration and the library's type library.
#pragma once

#include <span>
#include <string>

#include "platform/com/TypeLibrary.h"
#include "platform/module/DllModule.h"

constexpr CLSID CLSID_DTMCore = MakeGuid("761461A9-D05F-4D17-A4E8-4C8026A8D16E");
constexpr GUID LIBID_QuillonLib = MakeGuid("E870B76C-217B-4BA8-A30F-8C08618CBC90");
constexpr GUID APPID_Quillon = MakeGuid("AA842768-BF30-4E34-A614-FF722FD1EEAE");

class CQuillonModule : public CAtlDllModule {
public:
    // The map must live as long as the module; it holds the DTM class's entry (DTMCoreEntry).
    explicit CQuillonModule(std::span<const AtlObjectEntry> objectMap) : CAtlDllModule(objectMap, &GetTypeLibrary) {}

    // The DTM class for CLSID_DTMCore, its class factory made once and kept.
    template <class TDTMCore>
    static constexpr AtlObjectEntry DTMCoreEntry()
    {
        return {&CLSID_DTMCore, &AtlGetClassObject<TDTMCore>, &DTMCoreRegistration};
    }

    // The AppID, the DTM class with its ProgIDs and FDT component categories, and its type
    // library; the class is no control.
    static ControlRegistration DTMCoreRegistration(const std::wstring& modulePath);
    // "Quillon 1.0 Type Library" with the class DTMCore and its dual interface IDTMCore.
    static TypeLibrary GetTypeLibrary();
};
