// A window whose messages go to an alternate message map of another object (its owner): the
// owner keeps it as a member, names its map id, and either subclasses an existing window with it
// or creates one as a superclass of a named window class. What the owner's map leaves goes to
// the window's own procedure.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "platform/atl/WindowImpl.h"

template <class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CContainedWindowT : public TBase {
public:
    WNDPROC m_pfnSuperWindowProc = ::DefWindowProcW;
    LPCWSTR m_lpszClassName = nullptr;
    CMessageMap* m_pObject = nullptr;
    DWORD m_dwMsgMapID = 0;
    const MSG* m_pCurrentMsg = nullptr;

    // `className` is the class that Create superclasses.
    CContainedWindowT(LPCWSTR className, CMessageMap* object, DWORD msgMapId = 0)
        : m_lpszClassName(className), m_pObject(object), m_dwMsgMapID(msgMapId)
    {
    }
    CContainedWindowT(CMessageMap* object, DWORD msgMapId = 0) : m_pObject(object), m_dwMsgMapID(msgMapId) {}
    CContainedWindowT(const CContainedWindowT&) = delete;
    CContainedWindowT& operator=(const CContainedWindowT&) = delete;
    // A window still subclassed gets its own procedure back, so nothing reaches the owner after.
    ~CContainedWindowT()
    {
        if (this->m_hWnd && ::IsWindow(this->m_hWnd)) UnsubclassWindow(TRUE);
    }

    void SwitchMessageMap(DWORD msgMapId) { m_dwMsgMapID = msgMapId; }
    const MSG* GetCurrentMessage() const { return m_pCurrentMsg; }

    static LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = static_cast<CContainedWindowT*>(quillon::atl::detail::BoundObject(hwnd, Key()));
        if (!self) {
            self = static_cast<CContainedWindowT*>(quillon::atl::detail::TakePendingObject(Key()));
            if (!self) return ::DefWindowProcW(hwnd, message, wParam, lParam);
            self->Bind(hwnd);
        }
        return self->Route(hwnd, message, wParam, lParam);
    }

    // A window of a superclass of the class named at construction, with this object's
    // procedure first.
    HWND Create(HWND parent, _U_RECT rect, LPCWSTR windowName = nullptr, DWORD style = 0, DWORD exStyle = 0,
                _U_MENUorID menuOrId = 0U, LPVOID createParam = nullptr)
    {
        if (this->m_hWnd || !m_lpszClassName) return nullptr;
        CWndClassInfo& info = ClassInfo();
        ATOM atom = info.Register(&WindowProc, &m_pfnSuperWindowProc);
        if (!atom) return nullptr;
        RECT r = rect.m_lpRect ? *rect.m_lpRect : RECT{};
        quillon::atl::detail::SetPendingObject(Key(), this);
        HWND hwnd = ::CreateWindowExW(TWinTraits::GetWndExStyle(exStyle), MAKEINTATOM(atom), windowName,
                                      TWinTraits::GetWndStyle(style), r.left, r.top, r.right - r.left, r.bottom - r.top,
                                      parent, menuOrId.m_hMenu, nullptr, createParam);
        quillon::atl::detail::ClearPendingObject(this);
        return hwnd;
    }

    BOOL SubclassWindow(HWND hwnd)
    {
        if (this->m_hWnd || !::IsWindow(hwnd) || quillon::atl::detail::BoundObject(hwnd, Key())) return FALSE;
        Bind(hwnd);
        m_pfnSuperWindowProc =
            reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc)));
        return TRUE;
    }
    HWND UnsubclassWindow(BOOL force = FALSE)
    {
        HWND hwnd = this->m_hWnd;
        if (!hwnd) return nullptr;
        auto current = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
        if (current != &WindowProc && !force) return nullptr;
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuperWindowProc));
        m_pfnSuperWindowProc = ::DefWindowProcW;
        Unbind();
        return hwnd;
    }

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
    {
        return ::CallWindowProcW(m_pfnSuperWindowProc, this->m_hWnd, message, wParam, lParam);
    }
    LRESULT DefWindowProc()
    {
        return m_pCurrentMsg ? DefWindowProc(m_pCurrentMsg->message, m_pCurrentMsg->wParam, m_pCurrentMsg->lParam) : 0;
    }

private:
    static quillon::atl::detail::ProcedureKey Key() { return reinterpret_cast<const void*>(&WindowProc); }
    // One superclass per class name.
    CWndClassInfo& ClassInfo()
    {
        static std::mutex lock;
        static std::map<std::wstring, std::unique_ptr<CWndClassInfo>> classes;
        std::lock_guard guard(lock);
        auto& info = classes[m_lpszClassName];
        if (!info)
            info = std::make_unique<CWndClassInfo>((L"ATL:" + std::wstring(m_lpszClassName)).c_str(), m_lpszClassName);
        return *info;
    }
    void Bind(HWND hwnd)
    {
        this->m_hWnd = hwnd;
        quillon::atl::detail::BindObject(hwnd, Key(), this);
    }
    void Unbind()
    {
        if (this->m_hWnd) quillon::atl::detail::UnbindObject(this->m_hWnd, Key());
        this->m_hWnd = nullptr;
    }

    LRESULT Route(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        MSG current{};
        current.hwnd = hwnd;
        current.message = message;
        current.wParam = wParam;
        current.lParam = lParam;
        const MSG* outer = std::exchange(m_pCurrentMsg, &current);
        const WNDPROC super = m_pfnSuperWindowProc;
        LRESULT result = 0;
        BOOL handled = FALSE;
        try {
            handled = m_pObject && m_pObject->ProcessWindowMessage(hwnd, message, wParam, lParam, result, m_dwMsgMapID);
        } catch (...) {
            quillon::atl::detail::ReportHandlerException();
            handled = TRUE;
        }
        m_pCurrentMsg = outer;
        if (!handled) result = ::CallWindowProcW(super, hwnd, message, wParam, lParam);
        // The window is gone: it lets go of the object.
        if (message == WM_NCDESTROY && this->m_hWnd == hwnd) {
            m_pfnSuperWindowProc = ::DefWindowProcW;
            Unbind();
        }
        return result;
    }
};

using CContainedWindow = CContainedWindowT<CWindow>;
