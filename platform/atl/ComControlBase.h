// What the control bases share: the control's extent, its container's client site and sinks, the
// flag that its state changed since it was last saved, its picture drawn into a device context,
// and the stream form of its property map.
#pragma once

#include <span>
#include <utility>
#include <vector>

#include "platform/atl/OleControl.h"

class CComControlBase {
public:
    // The control's window handle, owned by its window class.
    explicit CComControlBase(HWND& window) : m_hWndCD(window) {}
    CComControlBase(const CComControlBase&) = delete;
    CComControlBase& operator=(const CComControlBase&) = delete;

    // The control has a window of its own whenever it is active (never windowless here).
    BOOL m_bWindowOnly = TRUE;
    SIZEL m_sizeExtent;   // HIMETRIC
    SIZEL m_sizeNatural;  // HIMETRIC
    // The state changed since the last save that cleared it.
    BOOL m_bRequiresSave = FALSE;
    // Nested FreezeEvents calls of the container that still hold.
    int m_nFreezeEvents = 0;
    ComPtr<IOleClientSite> m_spClientSite;

    void SetDirty(BOOL dirty) { m_bRequiresSave = dirty; }
    // The picture changed: the window repaints and the container's view sink hears of it.
    void FireViewChange();
    // The data changed: every data sink hears of it (without the data; it asks when it wants it).
    void SendOnDataChange();

    // The view sink (one; null removes it), for the aspects the container asked for.
    HRESULT SetViewAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink);
    HRESULT GetViewAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) const;
    // Data sinks by connection number (from 1); OLE_E_NOCONNECTION for one not held.
    HRESULT DataAdvise(IAdviseSink* sink, DWORD* connection);
    HRESULT DataUnadvise(DWORD connection);

    // The control as it looks, scaled into bounds of dc: the window with its children as they
    // print themselves, or the dialog face alone while the control has no window.
    HRESULT DrawContent(HDC dc, const RECT& bounds);
    // The picture as a bitmap of the extent's size in pixels; the caller deletes it.
    HRESULT RenderBitmap(HBITMAP* bitmap);

    // The stream form of a property map's 32-bit data: a version, then each value after its
    // type. Reading checks the version and every type before it hands any value out, so a
    // stream of another map or a cut one changes nothing.
    static HRESULT WriteProperties(IStream* stream, std::span<const std::pair<VARTYPE, LONG>> values);
    static HRESULT ReadProperties(IStream* stream, std::span<std::pair<VARTYPE, LONG>> values);
    static ULONGLONG PropertiesSize(std::size_t count);

protected:
    ~CComControlBase() = default;

private:
    HWND& m_hWndCD;
    ComPtr<IAdviseSink> m_spAdviseSink;
    DWORD m_adviseAspects = 0;
    DWORD m_adviseFlags = 0;
    std::vector<std::pair<DWORD, ComPtr<IAdviseSink>>> m_dataSinks;
    DWORD m_nextConnection = 1;
};
