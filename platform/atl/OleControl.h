// The interfaces by which a container draws, keeps, activates and describes a control, beyond
// the in-place activation of OleInPlace.h. Ids are those of OLE; each interface declares only the
// methods a control of this system does its work in, not OLE's whole table.
#pragma once

#include "platform/com/OleInPlace.h"
#include "platform/com/Storage.h"
#include "platform/com/TypeLibrary.h"
#include "platform/fdt/IPersistStreamInit.h"
#include "platform/ui/Gdi.h"

constexpr HRESULT OLE_E_NOCONNECTION = static_cast<HRESULT>(0x80040004u);
constexpr HRESULT DV_E_FORMATETC = static_cast<HRESULT>(0x80040064u);
constexpr HRESULT DV_E_TYMED = static_cast<HRESULT>(0x80040069u);
constexpr HRESULT DV_E_DVASPECT = static_cast<HRESULT>(0x8004006Bu);

using CLIPFORMAT = WORD;
constexpr CLIPFORMAT CF_BITMAP = 2;
constexpr DWORD TYMED_NULL = 0;
constexpr DWORD TYMED_GDI = 16;

// What a data object is asked for: a format on a medium (the target device is not looked at).
struct FORMATETC {
    CLIPFORMAT cfFormat = 0;
    void* ptd = nullptr;
    DWORD dwAspect = DVASPECT_CONTENT;
    LONG lindex = -1;
    DWORD tymed = TYMED_NULL;
};

// The data handed over; ReleaseStgMedium frees what it holds.
struct STGMEDIUM {
    DWORD tymed = TYMED_NULL;
    HBITMAP hBitmap = nullptr;  // TYMED_GDI
    IUnknown* pUnkForRelease = nullptr;
};
void ReleaseStgMedium(STGMEDIUM* medium);

// The container's sink for changes of the control's picture and data.
struct IAdviseSink : IUnknown {
    QUILLON_INTERFACE(IAdviseSink, IUnknown, "0000010F-0000-0000-C000-000000000046");
    virtual void OnDataChange(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual void OnViewChange(DWORD aspect, LONG index) = 0;
};

struct IViewObject : IUnknown {
    QUILLON_INTERFACE(IViewObject, IUnknown, "0000010D-0000-0000-C000-000000000046");
    // Draws the content into dc, scaled to bounds (in dc's coordinates).
    virtual HRESULT Draw(DWORD aspect, LONG index, void* aspectInfo, void* targetDevice, HDC targetDC, HDC dc,
                         LPCRECT bounds, LPCRECT windowBounds, BOOL (*keepDrawing)(ULONG_PTR), ULONG_PTR argument) = 0;
    virtual HRESULT SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) = 0;
    virtual HRESULT GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) = 0;
};

struct IViewObject2 : IViewObject {
    QUILLON_INTERFACE(IViewObject2, IViewObject, "00000127-0000-0000-C000-000000000046");
    virtual HRESULT GetExtent(DWORD aspect, LONG index, void* targetDevice, SIZEL* size) = 0;  // HIMETRIC
};

constexpr DWORD VIEWSTATUS_OPAQUE = 1;
constexpr DWORD VIEWSTATUS_SOLIDBKGND = 2;
constexpr DWORD HITRESULT_OUTSIDE = 0;
constexpr DWORD HITRESULT_HIT = 3;

struct IViewObjectEx : IViewObject2 {
    QUILLON_INTERFACE(IViewObjectEx, IViewObject2, "3AF24292-0C96-11CE-A0CF-00AA00600AB8");
    virtual HRESULT GetViewStatus(DWORD* status) = 0;
    virtual HRESULT QueryHitPoint(DWORD aspect, LPCRECT bounds, POINT location, LONG closeHint, DWORD* hitResult) = 0;
};

struct IOleInPlaceObjectWindowless : IOleInPlaceObject {
    QUILLON_INTERFACE(IOleInPlaceObjectWindowless, IOleInPlaceObject, "1C2056CC-5EF4-101B-8BC8-00AA003E3B29");
    // The control's message map handles the message: S_OK when it did, S_FALSE when not.
    virtual HRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) = 0;
};

struct IOleInPlaceActiveObject : IOleWindow {
    QUILLON_INTERFACE(IOleInPlaceActiveObject, IOleWindow, "00000117-0000-0000-C000-000000000046");
    // S_OK when the control took the keyboard message, S_FALSE when the container should go on.
    virtual HRESULT TranslateAccelerator(LPMSG message) = 0;
    virtual HRESULT OnFrameWindowActivate(BOOL activate) = 0;
    virtual HRESULT OnDocWindowActivate(BOOL activate) = 0;
    virtual HRESULT EnableModeless(BOOL enable) = 0;
};

struct CONTROLINFO {
    ULONG cb = sizeof(CONTROLINFO);
    HANDLE hAccel = nullptr;
    WORD cAccel = 0;
    DWORD dwFlags = 0;
};

struct IOleControl : IUnknown {
    QUILLON_INTERFACE(IOleControl, IUnknown, "B196B288-BAB4-101A-B69C-00AA00341D07");
    virtual HRESULT GetControlInfo(CONTROLINFO* info) = 0;
    virtual HRESULT OnMnemonic(LPMSG message) = 0;
    virtual HRESULT OnAmbientPropertyChange(LONG dispatchId) = 0;
    virtual HRESULT FreezeEvents(BOOL freeze) = 0;
};

struct IPersistStorage : IPersist {
    QUILLON_INTERFACE(IPersistStorage, IPersist, "0000010A-0000-0000-C000-000000000046");
    virtual HRESULT IsDirty() = 0;
    virtual HRESULT InitNew(IStorage* storage) = 0;
    virtual HRESULT Load(IStorage* storage) = 0;
    virtual HRESULT Save(IStorage* storage, BOOL sameAsLoad) = 0;
    virtual HRESULT SaveCompleted(IStorage* storage) = 0;
    virtual HRESULT HandsOffStorage() = 0;
};

// Counted array of GUIDs; pElems is CoTaskMem, null when there are none.
struct CAUUID {
    ULONG cElems = 0;
    GUID* pElems = nullptr;
};

struct ISpecifyPropertyPages : IUnknown {
    QUILLON_INTERFACE(ISpecifyPropertyPages, IUnknown, "B196B28B-BAB4-101A-B69C-00AA00341D07");
    virtual HRESULT GetPages(CAUUID* pages) = 0;
};

// What a container hands a control in one call instead of several, and what it gets back.
struct QACONTAINER {
    ULONG cbSize = sizeof(QACONTAINER);
    IOleClientSite* pClientSite = nullptr;
    IAdviseSink* pAdviseSink = nullptr;
};
struct QACONTROL {
    ULONG cbSize = sizeof(QACONTROL);
    DWORD dwMiscStatus = 0;
    DWORD dwViewStatus = 0;
    DWORD dwEventCookie = 0;
    DWORD dwPropNotifyCookie = 0;
    DWORD dwPointerActivationPolicy = 0;
};

struct IQuickActivate : IUnknown {
    QUILLON_INTERFACE(IQuickActivate, IUnknown, "CF51ED10-62FE-11CF-BF86-00A0C9034836");
    virtual HRESULT QuickActivate(QACONTAINER* container, QACONTROL* control) = 0;
    virtual HRESULT SetContentExtent(SIZEL* size) = 0;
    virtual HRESULT GetContentExtent(SIZEL* size) = 0;
};

struct IDataObject : IUnknown {
    QUILLON_INTERFACE(IDataObject, IUnknown, "0000010E-0000-0000-C000-000000000046");
    virtual HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) = 0;
    virtual HRESULT QueryGetData(FORMATETC* format) = 0;
    virtual HRESULT DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) = 0;
    virtual HRESULT DUnadvise(DWORD connection) = 0;
};

struct IProvideClassInfo : IUnknown {
    QUILLON_INTERFACE(IProvideClassInfo, IUnknown, "B196B283-BAB4-101A-B69C-00AA00341D07");
    // The type information of the object's class in its type library.
    virtual HRESULT GetClassInfo(ITypeInfo** info) = 0;
};

constexpr DWORD GUIDKIND_DEFAULT_SOURCE_DISP_IID = 1;

struct IProvideClassInfo2 : IProvideClassInfo {
    QUILLON_INTERFACE(IProvideClassInfo2, IProvideClassInfo, "A6BC3AC0-DBAA-11CE-9DE3-00AA004BB851");
    virtual HRESULT GetGUID(DWORD kind, GUID* guid) = 0;
};
