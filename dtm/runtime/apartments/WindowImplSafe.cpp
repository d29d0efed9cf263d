#include "dtm/runtime/apartments/WindowImplSafe.h"

#include <cstdio>
#include <string>
#include <utility>

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "platform/win32/Threads.h"

namespace {

// Window classes are process-wide, and each library carries its own copy of this code: the
// class name holds the procedure's address so that each copy registers its own class.
std::wstring ClassNameFor(WNDPROC proc)
{
    wchar_t name[64];
    std::swprintf(name, 64, L"Quillon:WindowImplSafe:%p", reinterpret_cast<void*>(proc));
    return name;
}

// The name of the window class with the procedure, registered when missing.
std::wstring RegisteredClass(WNDPROC proc)
{
    std::wstring className = ClassNameFor(proc);
    WNDCLASSEXW wc;
    if (!GetClassInfoExW(nullptr, className.c_str(), &wc)) {
        wc.lpfnWndProc = proc;
        wc.lpszClassName = className.c_str();
        RegisterClassExW(&wc);  // a thread that registers it first is as good
    }
    return className;
}

}  // namespace

CWindowImplSafe::~CWindowImplSafe()
{
    HWND hwnd = m_hWnd.exchange(nullptr);
    if (!hwnd) return;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId()) DestroyWindow(hwnd);
}

WNDPROC CWindowImplSafe::GetWindowProc() { return &CWindowImplSafe::WindowProc; }

void CWindowImplSafe::OnFinalMessage(HWND) {}

HWND CWindowImplSafe::Create()
{
    const std::wstring className = RegisteredClass(GetWindowProc());
    return CreateWindowExW(0, className.c_str(), L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, this);
}

LRESULT CWindowImplSafe::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* self = static_cast<CWindowImplSafe*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        if (!self) return FALSE;  // only Create makes windows of this class
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        self->m_hWnd = hwnd;
    }
    auto* self = reinterpret_cast<CWindowImplSafe*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    return self->Dispatch(hwnd, message, wParam, lParam);
}

LRESULT CWindowImplSafe::Dispatch(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    ++m_nesting;
    LRESULT result = Handle(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        m_hWndDestroying = m_hWnd.exchange(nullptr);
    }
    if (--m_nesting == 0 && m_hWndDestroying) OnFinalMessage(std::exchange(m_hWndDestroying, nullptr));
    return result;  // the object may be gone here
}

LRESULT CWindowImplSafe::Handle(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    try {
        LRESULT result = 0;
        if (ProcessWindowMessage(hwnd, message, wParam, lParam, result)) return result;
        return DefWindowProcW(hwnd, message, wParam, lParam);
    } catch (...) {
        // Nothing may unwind through the message loop of the window's thread.
        LogCaughtException(LOG_LEVEL_ERROR);
        return 0;
    }
}
