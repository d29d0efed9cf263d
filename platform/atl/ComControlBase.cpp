/*
 * Gives a control its drawing, its change notices and its property stream. Drawing prints the
 * control window into a memory bitmap and stretches that to the bounds asked for; RenderBitmap
 * uses the same path to make a bitmap of the control's extent. Notices go to a single view sink
 * and to a list of data sinks known by connection number. Properties are stored as a version
 * followed by type and value pairs, which must be read back in the order they were written.
 */
#include "platform/atl/ComControlBase.h"

#include <algorithm>
#include <cstring>

#include "platform/atl/CompositeControl.h"

namespace {

// The version of the property stream this layer writes; a newer one is not read.
constexpr DWORD kPropertyStreamVersion = 0x0100;
// The type and the value are written separately, so a pair takes 2 + 4 = 6 bytes in the stream,
// without the padding it has in memory.
constexpr ULONG kValueBytes = sizeof(VARTYPE) + sizeof(LONG);

HRESULT WriteAll(IStream* stream, const void* data, ULONG size)
{
    ULONG written = 0;
    const HRESULT hr = stream->Write(data, size, &written);
    // A stream may report success yet take fewer bytes; that counts as a failure too.
    return FAILED(hr) ? hr : written == size ? S_OK : STG_E_WRITEFAULT;
}

HRESULT ReadAll(IStream* stream, void* data, ULONG size)
{
    ULONG read = 0;
    const HRESULT hr = stream->Read(data, size, &read);
    return FAILED(hr) ? hr : read == size ? S_OK : STG_E_READFAULT;
}

}  // namespace

void CComControlBase::FireViewChange()
{
    if (m_hWndCD && ::IsWindow(m_hWndCD)) ::InvalidateRect(m_hWndCD, nullptr, TRUE);
    if (m_spAdviseSink && (m_adviseAspects & DVASPECT_CONTENT)) m_spAdviseSink->OnViewChange(DVASPECT_CONTENT, -1);
}

void CComControlBase::SendOnDataChange()
{
    // A sink may unadvise from its notice: go over the sinks as they were.
    const auto sinks = m_dataSinks;
    // A sink removed by an earlier sink's notice therefore still gets this round's call.
    for (const auto& [connection, sink] : sinks) {
        FORMATETC format{CF_BITMAP, nullptr, DVASPECT_CONTENT, -1, TYMED_GDI};
        STGMEDIUM none;
        sink->OnDataChange(&format, &none);
    }
}

HRESULT CComControlBase::SetViewAdvise(DWORD aspects, DWORD flags, IAdviseSink* sink)
{
    // There is one view sink: a new one replaces the last, and null ends the advise and clears its
    // aspects and flags.
    m_spAdviseSink = sink;
    m_adviseAspects = sink ? aspects : 0;
    m_adviseFlags = sink ? flags : 0;
    return S_OK;
}

HRESULT CComControlBase::GetViewAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) const
{
    if (aspects) *aspects = m_adviseAspects;
    if (flags) *flags = m_adviseFlags;
    return sink ? m_spAdviseSink.CopyTo(sink) : S_OK;
}

HRESULT CComControlBase::DataAdvise(IAdviseSink* sink, DWORD* connection)
{
    if (!sink || !connection) return E_POINTER;
    *connection = m_nextConnection++;
    // Numbers come from a counter that DataUnadvise does not turn back, so removing a sink does
    // not free its number for the next one.
    m_dataSinks.emplace_back(*connection, sink);
    return S_OK;
}

HRESULT CComControlBase::DataUnadvise(DWORD connection)
{
    const auto it = std::find_if(m_dataSinks.begin(), m_dataSinks.end(),
                                 [&](const auto& entry) { return entry.first == connection; });
    if (it == m_dataSinks.end()) return OLE_E_NOCONNECTION;
    m_dataSinks.erase(it);
    return S_OK;
}

HRESULT CComControlBase::DrawContent(HDC dc, const RECT& bounds)
{
    // Without a window the bounds still get the dialog face, and the call succeeds.
    if (!m_hWndCD || !::IsWindow(m_hWndCD)) {
        ::FillRect(dc, &bounds, ::GetSysColorBrush(COLOR_BTNFACE));
        return S_OK;
    }
    // The window is printed at its own size and scaled afterwards: a client area of 200 by 100
    // drawn into bounds of 100 by 50 comes out halved.
    RECT client{};
    ::GetClientRect(m_hWndCD, &client);
    const int width = std::max<int>(client.right, 1);
    const int height = std::max<int>(client.bottom, 1);
    HDC memory = ::CreateCompatibleDC(dc);
    // Made compatible with dc, not with memory: a new memory DC holds a monochrome bitmap, and the
    // picture would be monochrome as well.
    HBITMAP picture = ::CreateCompatibleBitmap(dc, width, height);
    if (!memory || !picture) {
        if (picture) ::DeleteObject(picture);
        if (memory) ::DeleteDC(memory);
        return E_OUTOFMEMORY;
    }
    // Kept to be selected back before the clean-up, since GDI does not delete a bitmap that is
    // still selected into a DC.
    HGDIOBJ previous = ::SelectObject(memory, picture);
    // The control window erases nothing of its own; its children print over the dialog face.
    ::FillRect(memory, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    ::SendMessageW(m_hWndCD, WM_PRINT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT | PRF_CHILDREN | PRF_ERASEBKGND);
    ::StretchBlt(dc, bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top, memory, 0, 0,
                 width, height, SRCCOPY);
    ::SelectObject(memory, previous);
    ::DeleteObject(picture);
    ::DeleteDC(memory);
    return S_OK;
}

HRESULT CComControlBase::RenderBitmap(HBITMAP* bitmap)
{
    if (!bitmap) return E_POINTER;
    *bitmap = nullptr;
    // The extent is in hundredths of a millimetre: 2540 is one inch, or 96 pixels at 96 dpi.
    SIZE himetric{m_sizeExtent.cx, m_sizeExtent.cy};
    SIZE pixels{};
    AtlHiMetricToPixel(&himetric, &pixels);
    if (pixels.cx <= 0 || pixels.cy <= 0) return E_UNEXPECTED;
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP made = ::CreateCompatibleBitmap(screen, pixels.cx, pixels.cy);
    ::ReleaseDC(nullptr, screen);
    HRESULT hr = memory && made ? S_OK : E_OUTOFMEMORY;
    if (SUCCEEDED(hr)) {
        HGDIOBJ previous = ::SelectObject(memory, made);
        hr = DrawContent(memory, RECT{0, 0, pixels.cx, pixels.cy});
        ::SelectObject(memory, previous);
    }
    if (memory) ::DeleteDC(memory);
    if (FAILED(hr) && made) ::DeleteObject(made);
    // The caller now owns the bitmap and must delete it; on failure it gets null, and whatever was
    // made is already deleted.
    if (SUCCEEDED(hr)) *bitmap = made;
    return hr;
}

HRESULT CComControlBase::WriteProperties(IStream* stream, std::span<const std::pair<VARTYPE, LONG>> values)
{
    if (!stream) return E_POINTER;
    HRESULT hr = WriteAll(stream, &kPropertyStreamVersion, sizeof kPropertyStreamVersion);
    // After the first failure the loop writes nothing more and that error is returned; what was
    // already written stays in the stream.
    for (const auto& [type, value] : values) {
        if (SUCCEEDED(hr)) hr = WriteAll(stream, &type, sizeof type);
        if (SUCCEEDED(hr)) hr = WriteAll(stream, &value, sizeof value);
    }
    return hr;
}

HRESULT CComControlBase::ReadProperties(IStream* stream, std::span<std::pair<VARTYPE, LONG>> values)
{
    if (!stream) return E_POINTER;
    DWORD version = 0;
    HRESULT hr = ReadAll(stream, &version, sizeof version);
    if (SUCCEEDED(hr) && version > kPropertyStreamVersion) hr = E_FAIL;
    // The values are read into a copy whose types are the ones expected. The caller's span changes
    // only if everything was read, so a short stream or a wrong type leaves it untouched.
    std::vector<std::pair<VARTYPE, LONG>> read(values.begin(), values.end());
    for (auto& [type, value] : read) {
        VARTYPE stored = 0;
        if (SUCCEEDED(hr)) hr = ReadAll(stream, &stored, sizeof stored);
        if (SUCCEEDED(hr) && stored != type) hr = DISP_E_TYPEMISMATCH;
        if (SUCCEEDED(hr)) hr = ReadAll(stream, &value, sizeof value);
    }
    if (SUCCEEDED(hr)) std::copy(read.begin(), read.end(), values.begin());
    return hr;
}

ULONGLONG CComControlBase::PropertiesSize(std::size_t count)
{
    // Must agree with what WriteProperties writes: three values take 4 + 3 * 6 = 22 bytes.
    return sizeof kPropertyStreamVersion + count * ULONGLONG{kValueBytes};
}
