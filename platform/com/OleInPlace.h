// The in-place activation interfaces by which a frame places a control into one of its windows.
// Ids and method order are those of OLE; only the methods a frame calls here carry meaning, the
// others keep their places in the table and answer E_NOTIMPL.
#pragma once

#include "platform/com/Unknown.h"
#include "platform/win32/Win32Types.h"

struct SIZEL {
    LONG cx = 0;
    LONG cy = 0;
};

// What DoVerb, Close and GetExtent are called with.
constexpr LONG OLEIVERB_PRIMARY = 0;
constexpr LONG OLEIVERB_SHOW = -1;
constexpr LONG OLEIVERB_INPLACEACTIVATE = -5;
constexpr LONG OLEIVERB_UIACTIVATE = -4;
constexpr DWORD OLECLOSE_SAVEIFDIRTY = 0;
constexpr DWORD OLECLOSE_NOSAVE = 1;
constexpr DWORD DVASPECT_CONTENT = 1;

// The frame's side; a frame of this system passes none.
struct IOleClientSite : IUnknown {
    QUILLON_INTERFACE(IOleClientSite, IUnknown, "00000118-0000-0000-C000-000000000046");
};

struct IOleWindow : IUnknown {
    QUILLON_INTERFACE(IOleWindow, IUnknown, "00000114-0000-0000-C000-000000000046");
    virtual HRESULT GetWindow(HWND* window) = 0;
    virtual HRESULT ContextSensitiveHelp(BOOL enterMode) = 0;
};

struct IOleInPlaceObject : IOleWindow {
    QUILLON_INTERFACE(IOleInPlaceObject, IOleWindow, "00000113-0000-0000-C000-000000000046");
    virtual HRESULT InPlaceDeactivate() = 0;
    virtual HRESULT UIDeactivate() = 0;
    // Position and clip rectangle in the parent window's client coordinates (pixels).
    virtual HRESULT SetObjectRects(LPCRECT position, LPCRECT clip) = 0;
    virtual HRESULT ReactivateAndUndo() = 0;
};

struct IOleObject : IUnknown {
    QUILLON_INTERFACE(IOleObject, IUnknown, "00000112-0000-0000-C000-000000000046");
    virtual HRESULT SetClientSite(IOleClientSite* site) = 0;
    virtual HRESULT GetClientSite(IOleClientSite** site) = 0;
    virtual HRESULT SetHostNames(const wchar_t* container, const wchar_t* object) = 0;
    virtual HRESULT Close(DWORD saveOption) = 0;
    virtual HRESULT SetMoniker(DWORD which, IUnknown* moniker) = 0;
    virtual HRESULT GetMoniker(DWORD assign, DWORD which, IUnknown** moniker) = 0;
    virtual HRESULT InitFromData(IUnknown* dataObject, BOOL creation, DWORD reserved) = 0;
    virtual HRESULT GetClipboardData(DWORD reserved, IUnknown** dataObject) = 0;
    // Places the object into parent at position (client pixels of parent).
    virtual HRESULT DoVerb(LONG verb, LPMSG message, IOleClientSite* site, LONG index, HWND parent,
                           LPCRECT position) = 0;
    virtual HRESULT EnumVerbs(IUnknown** verbs) = 0;
    virtual HRESULT Update() = 0;
    virtual HRESULT IsUpToDate() = 0;
    virtual HRESULT GetUserClassID(CLSID* clsid) = 0;
    virtual HRESULT GetUserType(DWORD form, wchar_t** userType) = 0;
    virtual HRESULT SetExtent(DWORD drawAspect, SIZEL* size) = 0;
    // The natural size in HIMETRIC (0.01 mm).
    virtual HRESULT GetExtent(DWORD drawAspect, SIZEL* size) = 0;
    virtual HRESULT Advise(IUnknown* sink, DWORD* connection) = 0;
    virtual HRESULT Unadvise(DWORD connection) = 0;
    virtual HRESULT EnumAdvise(IUnknown** advise) = 0;
    virtual HRESULT GetMiscStatus(DWORD aspect, DWORD* status) = 0;
    virtual HRESULT SetColorScheme(void* palette) = 0;
};
