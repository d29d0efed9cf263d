// Window classes with message maps: a class derives from CWindowImpl<T>, writes a message map
// (MessageMap.h) and creates its window with Create, or takes over an existing window with
// SubclassWindow. The window's procedure finds the object through the window's binding slot
// (WindowObjects.h), never through generated code.
//
// An object may be deleted inside its own message handling: handlers of one window may nest,
// and OnFinalMessage (where an object that owns itself deletes itself) is called only when the
// window is gone and the outermost handler has returned.
#pragma once

#include <string>
#include <utility>

#include "platform/atl/MessageMap.h"
#include "platform/atl/Window.h"
#include "platform/atl/WindowObjects.h"

// The styles a window class gives its windows when Create is given none.
template <DWORD t_dwStyle = 0, DWORD t_dwExStyle = 0>
class CWinTraits {
public:
    static DWORD GetWndStyle(DWORD style) { return style == 0 ? t_dwStyle : style; }
    static DWORD GetWndExStyle(DWORD exStyle) { return exStyle == 0 ? t_dwExStyle : exStyle; }
};
// The given styles, always added to what Create is given.
template <DWORD t_dwStyle = 0, DWORD t_dwExStyle = 0, class TWinTraits = CWinTraits<>>
class CWinTraitsOR {
public:
    static DWORD GetWndStyle(DWORD style) { return style | t_dwStyle | TWinTraits::GetWndStyle(style); }
    static DWORD GetWndExStyle(DWORD exStyle) { return exStyle | t_dwExStyle | TWinTraits::GetWndExStyle(exStyle); }
};
using CControlWinTraits = CWinTraits<WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, 0>;
using CFrameWinTraits = CWinTraits<WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_WINDOWEDGE>;
using CNullTraits = CWinTraits<0, 0>;

// The window class of a CWindowImpl class, registered on its first Create. Window classes are
// process-wide here, while each control library has its own copy of a class's code: a name that
// another library's copy registered already is taken with the procedure's address added.
class CWndClassInfo {
public:
    // A class of its own; a null name is made from the procedure's address.
    CWndClassInfo(LPCWSTR className, UINT style, int backgroundColor);
    // A superclass: the existing class `originalName` with this class's procedure first; its
    // procedure receives what the handlers leave.
    CWndClassInfo(LPCWSTR className, LPCWSTR originalName);
    CWndClassInfo(const CWndClassInfo&) = delete;
    CWndClassInfo& operator=(const CWndClassInfo&) = delete;

    // The class's atom (0 on failure) and the procedure that unhandled messages go to.
    ATOM Register(WNDPROC windowProc, WNDPROC* superProc);
    LPCWSTR GetName() const { return name_.c_str(); }

    WNDCLASSEXW m_wc;
    LPCWSTR m_lpszOrigName = nullptr;
    WNDPROC pWndProc = nullptr;  // the original class's procedure of a superclass
    LPCWSTR m_lpszCursorID = nullptr;
    ATOM m_atom = 0;

private:
    std::wstring name_;
    std::wstring originalName_;
};

#define DECLARE_WND_CLASS(WndClassName)                                                            \
    static CWndClassInfo& GetWndClassInfo()                                                        \
    {                                                                                              \
        static CWndClassInfo wc(WndClassName, CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW); \
        return wc;                                                                                 \
    }
#define DECLARE_WND_CLASS_EX(WndClassName, style, bkgnd)     \
    static CWndClassInfo& GetWndClassInfo()                  \
    {                                                        \
        static CWndClassInfo wc(WndClassName, style, bkgnd); \
        return wc;                                           \
    }
#define DECLARE_WND_SUPERCLASS(WndClassName, OrigWndClassName)   \
    static CWndClassInfo& GetWndClassInfo()                      \
    {                                                            \
        static CWndClassInfo wc(WndClassName, OrigWndClassName); \
        return wc;                                               \
    }

constexpr DWORD WINSTATE_DESTROYED = 0x00000001;

// What window and dialog classes share: the current message, reflection and the destruction
// rule (nested handlers, OnFinalMessage).
template <class TBase = CWindow>
class CWindowImplRoot : public TBase, public CMessageMap {
public:
    const MSG* m_pCurrentMsg = nullptr;
    DWORD m_dwState = 0;

    CWindowImplRoot() = default;
    CWindowImplRoot(const CWindowImplRoot&) = delete;
    CWindowImplRoot& operator=(const CWindowImplRoot&) = delete;
    // A window that still exists is detached from the object, so no message reaches a deleted
    // object; it is not destroyed (the owner of the object decides that).
    ~CWindowImplRoot() override
    {
        if (procedureKey_ && this->m_hWnd && ::IsWindow(this->m_hWnd))
            quillon::atl::detail::UnbindObject(this->m_hWnd, procedureKey_);
    }

    const MSG* GetCurrentMessage() const { return m_pCurrentMsg; }
    // Called once the window is gone and no handler of it runs any more.
    virtual void OnFinalMessage(HWND /*hwnd*/) {}

    // The message back to the child it concerns, as message + OCM__BASE; bHandled FALSE when
    // it concerns no child.
    LRESULT ReflectNotifications(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
    {
        LRESULT result = 0;
        bHandled = ::ReflectNotifications(this->m_hWnd, uMsg, wParam, lParam, &result);
        return result;
    }
    // Notifications sent on to the parent unchanged.
    LRESULT ForwardNotifications(UINT uMsg, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
    {
        switch (uMsg) {
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_PARENTNOTIFY:
        case WM_DRAWITEM:
        case WM_MEASUREITEM:
        case WM_COMPAREITEM:
        case WM_DELETEITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC: return ::SendMessageW(this->GetParent(), uMsg, wParam, lParam);
        default: bHandled = FALSE; return 0;
        }
    }
    // A reflected notification that the control's map does not take is answered as the
    // original message would be by the default procedure.
    static BOOL DefaultReflectionHandler(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult)
    {
        const UINT original = uMsg - OCM__BASE;
        if (uMsg < OCM__BASE || !IsReflectable(original)) return FALSE;
        lResult = ::DefWindowProcW(hWnd, original, wParam, lParam);
        return TRUE;
    }

protected:
    // Runs the map for one message of the window; `unhandled` answers what the map leaves.
    // After WM_NCDESTROY the binding is gone and, when no handler runs any more,
    // OnFinalMessage is called: `this` may be deleted when this returns.
    template <class Unhandled>
    LRESULT RouteMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, BOOL& handled, Unhandled unhandled)
    {
        MSG current{};
        current.hwnd = hwnd;
        current.message = message;
        current.wParam = wParam;
        current.lParam = lParam;
        const MSG* outer = std::exchange(m_pCurrentMsg, &current);
        ++nesting_;
        LRESULT result = 0;
        try {
            handled = ProcessWindowMessage(hwnd, message, wParam, lParam, result, 0);
            if (!handled) result = unhandled();
        } catch (...) {
            quillon::atl::detail::ReportHandlerException();
            result = 0;
        }
        m_pCurrentMsg = outer;
        if (message == WM_NCDESTROY) Unbound(hwnd);
        if (--nesting_ == 0 && destroyedWindow_) {
            m_dwState &= ~WINSTATE_DESTROYED;
            OnFinalMessage(std::exchange(destroyedWindow_, nullptr));
        }
        return result;
    }

    // The procedure the object is bound under; null before.
    quillon::atl::detail::ProcedureKey BoundKey() const { return procedureKey_; }
    // The object receives the window's messages through the procedure `key`.
    void Bind(HWND hwnd, quillon::atl::detail::ProcedureKey key)
    {
        procedureKey_ = key;
        this->m_hWnd = hwnd;
        quillon::atl::detail::BindObject(hwnd, key, static_cast<CWindowImplRoot*>(this));
    }
    void Unbind()
    {
        if (this->m_hWnd && procedureKey_) quillon::atl::detail::UnbindObject(this->m_hWnd, procedureKey_);
        this->m_hWnd = nullptr;
    }
    template <class Self>
    static Self* Find(HWND hwnd, quillon::atl::detail::ProcedureKey key)
    {
        // Objects are kept as CWindowImplRoot pointers.
        if (void* bound = quillon::atl::detail::BoundObject(hwnd, key))
            return static_cast<Self*>(static_cast<CWindowImplRoot*>(bound));
        auto* pending = static_cast<Self*>(static_cast<CWindowImplRoot*>(quillon::atl::detail::TakePendingObject(key)));
        if (pending) pending->Bind(hwnd, key);
        return pending;
    }

private:
    static bool IsReflectable(UINT message)
    {
        return message == WM_COMMAND || message == WM_NOTIFY || message == WM_PARENTNOTIFY ||
               (message >= WM_DRAWITEM && message <= WM_CHARTOITEM) || message == WM_COMPAREITEM ||
               message == WM_HSCROLL || message == WM_VSCROLL ||
               (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC);
    }
    // The window is gone: the object lets go of it.
    void Unbound(HWND hwnd)
    {
        if (this->m_hWnd == hwnd) Unbind();
        m_dwState |= WINSTATE_DESTROYED;
        destroyedWindow_ = hwnd;
    }

    quillon::atl::detail::ProcedureKey procedureKey_ = nullptr;
    unsigned nesting_ = 0;            // handlers of the window running
    HWND destroyedWindow_ = nullptr;  // until OnFinalMessage
};

// A window object with its own procedure: created by Create or bound by SubclassWindow.
template <class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImplBaseT : public CWindowImplRoot<TBase> {
public:
    WNDPROC m_pfnSuperWindowProc = ::DefWindowProcW;

    static DWORD GetWndStyle(DWORD style) { return TWinTraits::GetWndStyle(style); }
    static DWORD GetWndExStyle(DWORD exStyle) { return TWinTraits::GetWndExStyle(exStyle); }

    // A window that outlives the object keeps working with the procedure behind the object's.
    ~CWindowImplBaseT() override
    {
        if (this->m_hWnd && ::IsWindow(this->m_hWnd)) UnsubclassWindow();
    }

    // The procedure through which the object receives its window's messages; it must route them
    // with RouteWindowMessage under its own address.
    virtual WNDPROC GetWindowProc() = 0;

    HWND Create(HWND parent, _U_RECT rect, LPCWSTR windowName, DWORD style, DWORD exStyle, _U_MENUorID menuOrId,
                ATOM atom, LPVOID createParam)
    {
        if (atom == 0 || this->m_hWnd) return nullptr;
        RECT r = rect.m_lpRect ? *rect.m_lpRect : RECT{};
        quillon::atl::detail::SetPendingObject(reinterpret_cast<const void*>(GetWindowProc()),
                                               static_cast<CWindowImplRoot<TBase>*>(this));
        HWND hwnd = ::CreateWindowExW(exStyle, MAKEINTATOM(atom), windowName, style, r.left, r.top, r.right - r.left,
                                      r.bottom - r.top, parent, menuOrId.m_hMenu, nullptr, createParam);
        quillon::atl::detail::ClearPendingObject(static_cast<CWindowImplRoot<TBase>*>(this));
        return hwnd;
    }
    BOOL DestroyWindow() { return ::DestroyWindow(this->m_hWnd); }

    // Puts the object's procedure in front of the window's; FALSE when the object has a window
    // already or the window is bound to another object of the same class.
    BOOL SubclassWindow(HWND hwnd)
    {
        const auto key = reinterpret_cast<const void*>(GetWindowProc());
        if (this->m_hWnd || !::IsWindow(hwnd) || quillon::atl::detail::BoundObject(hwnd, key)) return FALSE;
        this->Bind(hwnd, key);
        m_pfnSuperWindowProc = reinterpret_cast<WNDPROC>(
            ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GetWindowProc())));
        return TRUE;
    }
    // Gives the window back the procedure it had; null (and nothing changes) when another
    // procedure was put in front of the object's since, unless forced.
    HWND UnsubclassWindow(BOOL force = FALSE)
    {
        HWND hwnd = this->m_hWnd;
        if (!hwnd) return nullptr;
        // Not GetWindowProc(): this runs from the destructor too.
        auto current = reinterpret_cast<const void*>(::GetWindowLongPtrW(hwnd, GWLP_WNDPROC));
        if (current != this->BoundKey() && !force) return nullptr;
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuperWindowProc));
        m_pfnSuperWindowProc = ::DefWindowProcW;
        this->Unbind();
        return hwnd;
    }

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
    {
        return ::CallWindowProcW(m_pfnSuperWindowProc, this->m_hWnd, message, wParam, lParam);
    }
    LRESULT DefWindowProc()
    {
        const MSG* msg = this->m_pCurrentMsg;
        return msg ? DefWindowProc(msg->message, msg->wParam, msg->lParam) : 0;
    }

protected:
    // The body of a class's window procedure.
    static LRESULT RouteWindowMessage(WNDPROC key, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = CWindowImplBaseT::template Find<CWindowImplBaseT>(hwnd, reinterpret_cast<const void*>(key));
        if (!self) return ::DefWindowProcW(hwnd, message, wParam, lParam);
        return self->Route(hwnd, message, wParam, lParam);
    }

private:
    LRESULT Route(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        // A handler that unsubclasses the window still passes this message on to the procedure
        // the window had.
        const WNDPROC super = m_pfnSuperWindowProc;
        BOOL handled = FALSE;
        return this->RouteMessage(hwnd, message, wParam, lParam, handled,
                                  [&] { return ::CallWindowProcW(super, hwnd, message, wParam, lParam); });
    }
};

template <class T, class TBase = CWindow, class TWinTraits = CControlWinTraits>
class CWindowImpl : public CWindowImplBaseT<TBase, TWinTraits> {
public:
    DECLARE_WND_CLASS(nullptr)

    static LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        return CWindowImpl::RouteWindowMessage(&WindowProc, hwnd, message, wParam, lParam);
    }
    WNDPROC GetWindowProc() override { return &WindowProc; }

    HWND Create(HWND parent, _U_RECT rect = nullptr, LPCWSTR windowName = nullptr, DWORD style = 0, DWORD exStyle = 0,
                _U_MENUorID menuOrId = 0U, LPVOID createParam = nullptr)
    {
        ATOM atom = T::GetWndClassInfo().Register(GetWindowProc(), &this->m_pfnSuperWindowProc);
        return CWindowImplBaseT<TBase, TWinTraits>::Create(parent, rect, windowName, T::GetWndStyle(style),
                                                           T::GetWndExStyle(exStyle), menuOrId, atom, createParam);
    }
};
