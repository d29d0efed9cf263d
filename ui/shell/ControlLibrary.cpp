/*
 * Derives the type library's description from the library's own names and ids, so "QuillonOnline"
 * gives "QuillonOnlineLib"; interface and class share one interfaceId.
 */
#include "ui/shell/ControlLibrary.h"

TypeLibrary ControlLibrary::GetTypeLibrary() const
{
    return TypeLibrary{
        .libid = libid,
        .name = name + L"Lib",
        .helpString = name + L" 1.0 Type Library",
        .interfaces = {{interfaceId, L"IUICtrl", L"IUICtrl Interface"}},
        .classes = {{clsid, L"UICtrl", progId + L" Class", interfaceId}},
    };
}
