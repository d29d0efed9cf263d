// What makes one control library what it is: its identities in the class registry, its ProgID,
// its resources and the few points in which the offline control differs. The code of both
// libraries is the same; each library hands its own description to it.
#pragma once

#include <string>

#include "platform/com/TypeLibrary.h"
#include "platform/com/Unknown.h"
#include "ui/shell/ResourceSet.h"

// What a control tells its container about itself (OLEMISC_RECOMPOSEONRESIZE, CANTLINKINSIDE,
// INSIDEOUT, ACTIVATEWHENVISIBLE, SETCLIENTSITEFIRST); the class registry holds the same.
constexpr DWORD kControlMiscStatus = 131473;

struct ControlLibrary {
    CLSID clsid{};
    GUID appId{};
    GUID libid{};  // its type library
    // Its dual IUICtrl, numbered by each library: the two libraries' proxy/stub entries are
    // registered and removed apart, so removing one library never unregisters the other's.
    IID interfaceId{};
    std::wstring name;    // "QuillonOnline"
    std::wstring progId;  // "QuillonOnline.UICtrl" (registered with the DTM)
    ResourceSet resources;
    // The data set the control works on (2 online, 1 offline).
    long dataSetId = 2;
    // Whether the control window handles the private print request message.
    bool handlesPrintRequest = true;

    // "<name> 1.0 Type Library" (<name>Lib): the class UICtrl with its default interface IUICtrl.
    TypeLibrary GetTypeLibrary() const;
};
