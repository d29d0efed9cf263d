/*
 * Hands out a control's window handle and empties a storage medium, whose pUnkForRelease, when
 * set, is released instead of deleting the bitmap.
 */
#include "platform/atl/ControlImpl.h"

HRESULT AtlGetControlWindow(HWND window, HWND* out)
{
    if (!out) return E_POINTER;
    *out = window;
    return window ? S_OK : E_FAIL;
}

void ReleaseStgMedium(STGMEDIUM* medium)
{
    if (!medium) return;
    if (medium->pUnkForRelease) {
        medium->pUnkForRelease->Release();
    } else if (medium->tymed == TYMED_GDI && medium->hBitmap) {
        ::DeleteObject(medium->hBitmap);
    }
    *medium = STGMEDIUM{};
}
