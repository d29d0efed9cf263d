// The interfaces of a control, each written once over the control's shared state
// (CComControlBase, through CComCompositeControl<T>). A control class derives from the ones it
// offers and answers them in its COM map. What each asks of the class T:
//   CLSID GetObjectCLSID()           its class id (a library numbers its class itself)
//   DWORD GetObjectMiscStatus()      what the registry's MiscStatus holds
//   TypeLibrary GetTypeLibrary()     its library's type library (a copy or a reference)
//   DECLARE_VIEW_STATUS(flags)       how its picture covers its rectangle
//   BEGIN_PROP_MAP ... END_PROP_MAP  the properties its persistence keeps
//   PreTranslateAccelerator(LPMSG)   its keyboard handling (the composite control has one)
#pragma once

#include <span>
#include <utility>
#include <vector>

#include "platform/atl/ComControlBase.h"

// The properties a control's persistence keeps, in stream order: 32-bit data members.
template <class T>
struct AtlPropertyEntry {
    const wchar_t* name;
    VARTYPE type;
    // Returns a reference, so one accessor serves both ways: saving reads the member through it
    // and loading writes it.
    LONG& (*data)(T& control);
};

#define BEGIN_PROP_MAP(theClass)                                        \
    static std::span<const AtlPropertyEntry<theClass>> GetPropertyMap() \
    {                                                                   \
        using PropertyOwner = theClass;                                 \
        static const AtlPropertyEntry<theClass> entries[] = {
// Entry order is part of the stream form. Swapping two entries of different types makes older
// streams fail the type check; swapping two of the same type passes it and loads each value into
// the other's member.
#define PROP_DATA_ENTRY(name, member, vt) {L"" name, vt, [](PropertyOwner& owner) -> LONG& { return owner.member; }},
// The first brace and the lone semicolon end the array that BEGIN_PROP_MAP opens, so the two
// macros work only as a pair with the entries between them.
#define END_PROP_MAP() \
    }                  \
    ;                  \
    return entries;    \
    }

#define DECLARE_VIEW_STATUS(flags) \
    static DWORD _GetViewStatus() { return (flags); }

// The window of an active control; E_FAIL while it has none.
HRESULT AtlGetControlWindow(HWND window, HWND* out);

// The control as its container's embedded object. Self() casts down to T, so T must derive from
// this template with itself as the argument; Close also needs T to have DeactivateInPlace, which
// IOleInPlaceObjectWindowlessImpl offers.
template <class T>
class IOleObjectImpl : public IOleObject {
public:
    HRESULT SetClientSite(IOleClientSite* site) override
    {
        Self()->m_spClientSite = site;
        return S_OK;
    }
    HRESULT GetClientSite(IOleClientSite** site) override
    {
        if (!site) return E_POINTER;
        return Self()->m_spClientSite.CopyTo(site);
    }
    HRESULT SetHostNames(const wchar_t*, const wchar_t*) override { return S_OK; }
    HRESULT Close(DWORD) override { return Self()->DeactivateInPlace(); }
    HRESULT SetMoniker(DWORD, IUnknown*) override { return E_NOTIMPL; }
    HRESULT GetMoniker(DWORD, DWORD, IUnknown**) override { return E_NOTIMPL; }
    HRESULT InitFromData(IUnknown*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT GetClipboardData(DWORD, IUnknown**) override { return E_NOTIMPL; }
    // Every showing verb activates the control in place: its window in parent at position.
    HRESULT DoVerb(LONG verb, LPMSG, IOleClientSite*, LONG, HWND parent, LPCRECT position) override
    {
        // The verb is checked before the other arguments, so an unsupported one answers E_NOTIMPL
        // even when parent or position is null.
        if (verb != OLEIVERB_PRIMARY && verb != OLEIVERB_SHOW && verb != OLEIVERB_INPLACEACTIVATE &&
            verb != OLEIVERB_UIACTIVATE)
            return E_NOTIMPL;
        if (!parent || !position) return E_INVALIDARG;
        // An active control keeps its window and its place: the verb succeeds without applying
        // position, and moving the window is left to SetObjectRects.
        if (Self()->m_hWnd) return S_OK;
        // Create takes a modifiable RECT, so it gets a copy of the caller's constant one.
        RECT placed = *position;
        return Self()->Create(parent, placed) ? S_OK : E_FAIL;
    }
    HRESULT EnumVerbs(IUnknown**) override { return E_NOTIMPL; }
    HRESULT Update() override { return S_OK; }
    HRESULT IsUpToDate() override { return S_OK; }
    HRESULT GetUserClassID(CLSID* clsid) override
    {
        if (!clsid) return E_POINTER;
        *clsid = Self()->GetObjectCLSID();
        return S_OK;
    }
    HRESULT GetUserType(DWORD, wchar_t**) override { return E_NOTIMPL; }
    // A new extent is a change of the picture and of the kept state.
    HRESULT SetExtent(DWORD drawAspect, SIZEL* size) override
    {
        if (!size) return E_POINTER;
        if (drawAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
        T* self = Self();
        // Compared before the assignment overwrites the old extent, so setting the same size again
        // neither marks the control dirty nor wakes the sinks.
        const bool changed = size->cx != self->m_sizeExtent.cx || size->cy != self->m_sizeExtent.cy;
        self->m_sizeExtent = *size;
        if (!changed) return S_OK;
        // The new extent and the flag are in place before the sinks hear of the change, so a sink
        // that calls back into GetExtent or IsDirty gets the new state.
        self->SetDirty(TRUE);
        self->SendOnDataChange();
        self->FireViewChange();
        return S_OK;
    }
    HRESULT GetExtent(DWORD drawAspect, SIZEL* size) override
    {
        if (!size) return E_POINTER;
        if (drawAspect != DVASPECT_CONTENT) return E_INVALIDARG;
        T* self = Self();
        // A width of 0 means no extent is known yet: it is computed from the dialog template and
        // kept, without marking the control dirty. A template 200 pixels wide at 96 pixels per
        // inch gives (200 * 2540 + 48) / 96 = 5292. When that fails the extent stays as it was, so
        // the next call tries again.
        if (self->m_sizeExtent.cx == 0 && !self->CalcExtent(self->m_sizeExtent)) return E_FAIL;
        *size = self->m_sizeExtent;
        return S_OK;
    }
    // This interface takes no sinks; a container registers for data changes through IDataObject
    // and for view changes through IViewObjectEx.
    HRESULT Advise(IUnknown*, DWORD*) override { return E_NOTIMPL; }
    HRESULT Unadvise(DWORD) override { return E_NOTIMPL; }
    HRESULT EnumAdvise(IUnknown**) override { return E_NOTIMPL; }
    HRESULT GetMiscStatus(DWORD, DWORD* status) override
    {
        if (!status) return E_POINTER;
        *status = Self()->GetObjectMiscStatus();
        return S_OK;
    }
    HRESULT SetColorScheme(void*) override { return E_NOTIMPL; }

private:
    T* Self() { return static_cast<T*>(this); }
};

template <class T>
class IOleInPlaceObjectWindowlessImpl : public IOleInPlaceObjectWindowless {
public:
    HRESULT GetWindow(HWND* window) override { return AtlGetControlWindow(Self()->m_hWnd, window); }
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT InPlaceDeactivate() override { return Self()->DeactivateInPlace(); }
    HRESULT UIDeactivate() override { return S_OK; }
    HRESULT SetObjectRects(LPCRECT position, LPCRECT) override
    {
        if (!position) return E_POINTER;
        // The rectangle is not remembered for a later activation, so without a window there is
        // nothing to apply it to. Edges become a size: left 10 and right 110 give a width of 100.
        if (!Self()->m_hWnd) return E_UNEXPECTED;
        ::MoveWindow(Self()->m_hWnd, position->left, position->top, position->right - position->left,
                     position->bottom - position->top, TRUE);
        return S_OK;
    }
    HRESULT ReactivateAndUndo() override { return E_NOTIMPL; }
    // Feeds a message straight to the control's message map, not through its window procedure.
    // S_FALSE says that the map did not handle it.
    HRESULT OnWindowMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override
    {
        if (!result) return E_POINTER;
        *result = 0;
        return Self()->ProcessWindowMessage(Self()->m_hWnd, message, wParam, lParam, *result) ? S_OK : S_FALSE;
    }

    // The window goes; the object stays for the container to activate again.
    HRESULT DeactivateInPlace()
    {
        // Serves both Close and InPlaceDeactivate, and succeeds without a window too, so it may be
        // called repeatedly. IsWindow guards against a handle whose window is already gone. DoVerb
        // creates a window again only once m_hWnd is null.
        if (Self()->m_hWnd && ::IsWindow(Self()->m_hWnd)) Self()->DestroyWindow();
        return S_OK;
    }

private:
    T* Self() { return static_cast<T*>(this); }
};

template <class T>
class IOleInPlaceActiveObjectImpl : public IOleInPlaceActiveObject {
public:
    // IOleWindow is a base of this interface and of the in-place object alike, so both templates
    // override its two methods, with the same answer from the one window handle.
    HRESULT GetWindow(HWND* window) override { return AtlGetControlWindow(static_cast<T*>(this)->m_hWnd, window); }
    HRESULT ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
    HRESULT TranslateAccelerator(LPMSG message) override
    {
        if (!message) return E_POINTER;
        // S_FALSE hands the message back to the container for its own handling; S_OK means the
        // control has used it up.
        return static_cast<T*>(this)->PreTranslateAccelerator(message) ? S_OK : S_FALSE;
    }
    HRESULT OnFrameWindowActivate(BOOL) override { return S_OK; }
    HRESULT OnDocWindowActivate(BOOL) override { return S_OK; }
    HRESULT EnableModeless(BOOL) override { return S_OK; }
};

template <class T>
class IOleControlImpl : public IOleControl {
public:
    // The control has no mnemonics of its own to offer.
    HRESULT GetControlInfo(CONTROLINFO* info) override
    {
        if (!info) return E_POINTER;
        // A structure smaller than the one known here is refused before any field is written, so
        // nothing lands beyond the caller's memory.
        if (info->cb < sizeof(CONTROLINFO)) return E_INVALIDARG;
        info->hAccel = nullptr;
        info->cAccel = 0;
        info->dwFlags = 0;
        return S_OK;
    }
    HRESULT OnMnemonic(LPMSG) override { return E_NOTIMPL; }
    HRESULT OnAmbientPropertyChange(LONG) override { return S_OK; }
    HRESULT FreezeEvents(BOOL freeze) override
    {
        // Calls nest: two freezes and one thaw leave 1, still frozen. A thaw at 0 is ignored,
        // because a negative count would swallow the next freeze.
        int& frozen = static_cast<T*>(this)->m_nFreezeEvents;
        if (freeze)
            ++frozen;
        else if (frozen > 0)
            --frozen;
        return S_OK;
    }
};

template <class T>
class IViewObjectExImpl : public IViewObjectEx {
public:
    HRESULT Draw(DWORD aspect, LONG, void*, void*, HDC, HDC dc, LPCRECT bounds, LPCRECT, BOOL (*)(ULONG_PTR),
                 ULONG_PTR) override
    {
        // Only the content aspect is drawn. The target device, the metafile window and the
        // continue callback are ignored, so a container cannot break off a drawing under way.
        if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
        if (!dc || !bounds) return E_INVALIDARG;
        return static_cast<T*>(this)->DrawContent(dc, *bounds);
    }
    HRESULT SetAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink) override
    {
        return static_cast<T*>(this)->SetViewAdvise(aspects, flags, sink);
    }
    HRESULT GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override
    {
        return static_cast<T*>(this)->GetViewAdvise(aspects, flags, sink);
    }
    HRESULT GetExtent(DWORD aspect, LONG, void*, SIZEL* size) override
    {
        // T inherits one GetExtent from this interface and another from IOleObject, so the base is
        // named to settle which is called. Both interfaces thus report one extent, computed on
        // first demand.
        return static_cast<T*>(this)->IOleObjectImpl<T>::GetExtent(aspect, size);
    }
    HRESULT GetViewStatus(DWORD* status) override
    {
        if (!status) return E_POINTER;
        *status = T::_GetViewStatus();
        return S_OK;
    }
    // The control is a rectangle: a point inside its bounds hits it.
    HRESULT QueryHitPoint(DWORD aspect, LPCRECT bounds, POINT location, LONG, DWORD* hitResult) override
    {
        if (!bounds || !hitResult) return E_POINTER;
        // PtInRect counts the left and top edges in and the right and bottom edges out: with
        // bounds from 0 to 100, x = 99 can hit and x = 100 cannot. The closeness distance is
        // ignored.
        if (aspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
        *hitResult = ::PtInRect(bounds, location) ? HITRESULT_HIT : HITRESULT_OUTSIDE;
        return S_OK;
    }
};

// The property map in and out of a stream, and the dirty flag that saving clears.
template <class T>
class IPersistStreamInitImpl : public IPersistStreamInit {
public:
    HRESULT GetClassID(CLSID* classId) override
    {
        if (!classId) return E_POINTER;
        *classId = Self()->GetObjectCLSID();
        return S_OK;
    }
    HRESULT IsDirty() override { return Self()->m_bRequiresSave ? S_OK : S_FALSE; }
    HRESULT Load(IStream* stream) override
    {
        // The vector goes in with the types the map expects, for the stream to be checked against,
        // and comes back with the stream's values. The members are written only after the whole
        // read has succeeded.
        std::vector<std::pair<VARTYPE, LONG>> values = Values();
        const HRESULT hr = CComControlBase::ReadProperties(stream, values);
        if (FAILED(hr)) return hr;
        const auto map = T::GetPropertyMap();
        // Values() lists the entries in map order, so index i is the same property in both.
        for (std::size_t i = 0; i < map.size(); ++i) map[i].data(*Self()) = values[i].second;
        Self()->SetDirty(FALSE);
        return S_OK;
    }
    HRESULT Save(IStream* stream, BOOL clearDirty) override
    {
        const HRESULT hr = CComControlBase::WriteProperties(stream, Values());
        // A failed save leaves the control dirty, and so does a successful one with clearDirty
        // FALSE, as when a container writes a copy elsewhere.
        if (SUCCEEDED(hr) && clearDirty) Self()->SetDirty(FALSE);
        return hr;
    }
    HRESULT GetSizeMax(ULARGE_INTEGER* size) override
    {
        if (!size) return E_POINTER;
        size->QuadPart = CComControlBase::PropertiesSize(T::GetPropertyMap().size());
        return S_OK;
    }
    HRESULT InitNew() override
    {
        // The members keep the values they already have; only the flag is reset, so a new control
        // does not ask to be saved until something changes.
        Self()->SetDirty(FALSE);
        return S_OK;
    }

private:
    T* Self() { return static_cast<T*>(this); }
    std::vector<std::pair<VARTYPE, LONG>> Values()
    {
        std::vector<std::pair<VARTYPE, LONG>> values;
        for (const AtlPropertyEntry<T>& entry : T::GetPropertyMap())
            values.emplace_back(entry.type, entry.data(*Self()));
        return values;
    }
};

// The same property map in the storage's stream "Contents".
template <class T>
class IPersistStorageImpl : public IPersistStorage {
public:
    HRESULT GetClassID(CLSID* classId) override { return Stream()->GetClassID(classId); }
    HRESULT IsDirty() override { return Stream()->IsDirty(); }
    // The storage is checked but not kept. Load and Save also use theirs only during the call, so
    // SaveCompleted and HandsOffStorage have nothing to let go.
    HRESULT InitNew(IStorage* storage) override { return storage ? Stream()->InitNew() : E_POINTER; }
    HRESULT Load(IStorage* storage) override
    {
        if (!storage) return E_POINTER;
        ComPtr<IStream> contents;
        // A storage opens its streams only for exclusive sharing, so another mode would fail. A
        // storage without the stream returns its error here, before any property is touched.
        const HRESULT hr = storage->OpenStream(kContents, nullptr, STGM_READ | STGM_SHARE_EXCLUSIVE, 0, &contents);
        return FAILED(hr) ? hr : Stream()->Load(contents);
    }
    HRESULT Save(IStorage* storage, BOOL sameAsLoad) override
    {
        if (!storage) return E_POINTER;
        ComPtr<IStream> contents;
        // STGM_CREATE replaces a stream of that name left by an earlier save, so no old contents
        // remain behind the new ones.
        const HRESULT hr =
            storage->CreateStream(kContents, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, 0, &contents);
        // sameAsLoad is passed on as clearDirty: saving into the storage the control was loaded
        // from clears the flag, while saving into a different one leaves it as it was.
        return FAILED(hr) ? hr : Stream()->Save(contents, sameAsLoad);
    }
    HRESULT SaveCompleted(IStorage*) override { return S_OK; }
    HRESULT HandsOffStorage() override { return S_OK; }

private:
    static constexpr const wchar_t* kContents = L"Contents";
    // The cast goes down to T and then implicitly up to its stream persistence, so T must derive
    // from IPersistStreamInitImpl<T> as well.
    IPersistStreamInitImpl<T>* Stream() { return static_cast<T*>(this); }
};

// The property map names no property pages.
template <class T>
class ISpecifyPropertyPagesImpl : public ISpecifyPropertyPages {
public:
    HRESULT GetPages(CAUUID* pages) override
    {
        if (!pages) return E_POINTER;
        // An empty list counts as success, and with no array allocated the caller has nothing to
        // free.
        pages->cElems = 0;
        pages->pElems = nullptr;
        return S_OK;
    }
};

template <class T>
class IQuickActivateImpl : public IQuickActivate {
public:
    // The client site and the view sink in one call; the control's status back.
    HRESULT QuickActivate(QACONTAINER* container, QACONTROL* control) override
    {
        if (!container || !control) return E_POINTER;
        // Both sizes are checked before anything changes, so a refused call leaves the site and
        // the sink as they were.
        if (container->cbSize < sizeof(QACONTAINER) || control->cbSize < sizeof(QACONTROL)) return E_INVALIDARG;
        T* self = static_cast<T*>(this);
        self->m_spClientSite = container->pClientSite;
        // A null sink here leaves the present view sink in place, unlike SetAdvise, where null
        // removes it.
        if (container->pAdviseSink) self->SetViewAdvise(DVASPECT_CONTENT, 0, container->pAdviseSink);
        control->dwMiscStatus = self->GetObjectMiscStatus();
        control->dwViewStatus = T::_GetViewStatus();
        // Zero cookies tell the container that this call made no event or property-notification
        // connection.
        control->dwEventCookie = 0;
        control->dwPropNotifyCookie = 0;
        control->dwPointerActivationPolicy = 0;
        return S_OK;
    }
    HRESULT SetContentExtent(SIZEL* size) override
    {
        // Takes the same path as IOleObject's SetExtent, so a new size marks the control dirty and
        // tells the sinks here too.
        return static_cast<T*>(this)->IOleObjectImpl<T>::SetExtent(DVASPECT_CONTENT, size);
    }
    HRESULT GetContentExtent(SIZEL* size) override
    {
        return static_cast<T*>(this)->IOleObjectImpl<T>::GetExtent(DVASPECT_CONTENT, size);
    }
};

// The control's picture as a bitmap, and the sinks told when it changes.
template <class T>
class IDataObjectImpl : public IDataObject {
public:
    HRESULT GetData(FORMATETC* format, STGMEDIUM* medium) override
    {
        if (!medium) return E_POINTER;
        // Also rejects a null format. The medium is cleared only after this check, so a refused
        // format leaves the caller's structure untouched.
        const HRESULT hr = QueryGetData(format);
        if (FAILED(hr)) return hr;
        *medium = STGMEDIUM{};
        HBITMAP picture = nullptr;
        const HRESULT drawn = static_cast<T*>(this)->RenderBitmap(&picture);
        if (FAILED(drawn)) return drawn;
        // pUnkForRelease stays null, which makes the receiver the bitmap's owner: ReleaseStgMedium
        // on this medium deletes it.
        medium->tymed = TYMED_GDI;
        medium->hBitmap = picture;
        return S_OK;
    }
    HRESULT QueryGetData(FORMATETC* format) override
    {
        if (!format) return E_POINTER;
        if (format->cfFormat != CF_BITMAP) return DV_E_FORMATETC;
        if (format->dwAspect != DVASPECT_CONTENT) return DV_E_DVASPECT;
        // tymed is a set of bits, so a caller that accepts several media, TYMED_GDI among them,
        // passes and gets the bitmap.
        return (format->tymed & TYMED_GDI) ? S_OK : DV_E_TYMED;
    }
    HRESULT DAdvise(FORMATETC*, DWORD, IAdviseSink* sink, DWORD* connection) override
    {
        // The format and the advise flags are not passed on, so a sink cannot narrow what it hears
        // of by them.
        return static_cast<T*>(this)->DataAdvise(sink, connection);
    }
    HRESULT DUnadvise(DWORD connection) override { return static_cast<T*>(this)->DataUnadvise(connection); }
};

// The class's type information from the library's type library; the control fires no events.
template <class T>
class IProvideClassInfo2Impl : public IProvideClassInfo2 {
public:
    HRESULT GetClassInfo(ITypeInfo** info) override
    {
        if (!info) return E_POINTER;
        *info = nullptr;
        T* self = static_cast<T*>(this);
        ComPtr<ITypeLib> library;
        const HRESULT hr = LoadTypeLibrary(self->GetTypeLibrary(), &library);
        // The lookup goes by the control's own class id, so the type library must describe that
        // class; otherwise the library's error is returned and info stays null.
        return FAILED(hr) ? hr : library->GetTypeInfoOfGuid(self->GetObjectCLSID(), info);
    }
    HRESULT GetGUID(DWORD, GUID* guid) override
    {
        // With no events there is no default source interface to name, so the call fails but still
        // leaves a defined value in guid.
        if (!guid) return E_POINTER;
        *guid = GUID_NULL;
        return E_FAIL;
    }
};
