/*
 * Turns window messages into listener calls on the window's thread. Posts from any thread are
 * queued there and forwarded while a listener is set. A close message leads through WM_CLOSE to
 * the window's destruction, after which the object reports and deletes itself.
 */
#include "dtm/runtime/apartments/MessageDecoupler.h"

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/logging/RuntimeLog.h"

bool CMessageDecoupler::Create(IDecoupledMessages* listener)
{
    if (!CWindowImplSafe::Create()) return false;
    m_created = true;
    m_listener = listener;
    return true;
}

BOOL CMessageDecoupler::PostMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND hwnd = GetHandle();
    if (!hwnd) return FALSE;  // a null window would post to the calling thread
    return PostMessageW(hwnd, message, wParam, lParam);
}

void CMessageDecoupler::Close() { PostMessage(WM_DECOUPLER_CLOSE, 0, 0); }

void CMessageDecoupler::ClearListener() { m_listener = nullptr; }

BOOL CMessageDecoupler::ProcessWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    switch (message) {
    case WM_DECOUPLER_CLOSE:
        SendMessageW(hwnd, WM_CLOSE, 0, 0);  // the default handling destroys the window
        result = 1;
        return TRUE;
    case WM_DECOUPLED_MESSAGE:
        // One load serves both the test and the call, so a ClearListener in between cannot make
        // the pointer null here.
        if (IDecoupledMessages* listener = m_listener.load()) listener->OnDecoupledMessage(message, wParam, lParam);
        result = 1;
        return TRUE;
    default:
        return FALSE;
    }
}

void CMessageDecoupler::OnFinalMessage(HWND)
{
    if (!m_created) return;  // a window that failed during Create: the caller keeps the object
    // The exchange removes the listener before the call, so it is told at most once.
    if (IDecoupledMessages* listener = m_listener.exchange(nullptr)) {
        try {
            listener->OnDecouplerClosed();
        } catch (...) {
            LogCaughtException(LOG_LEVEL_ERROR);
        }
    }
    delete this;
}
