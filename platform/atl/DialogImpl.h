// Dialog classes with message maps: a class derives from CDialogImpl<T>, writes a message map
// and names its template. The dialog procedure finds the object through the dialog's binding
// slot (WindowObjects.h); the destruction rule is that of the window classes (WindowImpl.h).
//
// Templates are C++ tables (platform/ui/Dialogs.h). A class names its template either by a
// static `const DialogTemplate& GetDialogTemplate()` of its own, or by `enum { IDD = n }` with
// the template entered under n in the library's template table (AtlRegisterDialogTemplate).
#pragma once

#include "platform/atl/WindowImpl.h"

// The library's dialog templates by resource id; the table holds the pointer (the template
// lives as long as the library). A second template under an id replaces the first.
void AtlRegisterDialogTemplate(int id, const DialogTemplate* dialogTemplate);
// Null for an id without a template.
const DialogTemplate* AtlFindDialogTemplate(int id);

template <class TBase = CWindow>
class CDialogImplBaseT : public CWindowImplRoot<TBase> {
public:
    // The procedure through which the object receives its dialog's messages; it must route them
    // with RouteDialogMessage under its own address.
    virtual DLGPROC GetDialogProc() = 0;

    BOOL EndDialog(int result) { return ::EndDialog(this->m_hWnd, result); }
    BOOL DestroyWindow() { return ::DestroyWindow(this->m_hWnd); }

protected:
    // The body of a class's dialog procedure: a handled message answers TRUE with its result in
    // DWLP_MSGRESULT, except for the messages whose result is the procedure's own answer.
    static INT_PTR RouteDialogMessage(DLGPROC key, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = CDialogImplBaseT::template Find<CDialogImplBaseT>(hwnd, reinterpret_cast<const void*>(key));
        if (!self) return FALSE;
        BOOL handled = FALSE;
        LRESULT result = self->RouteMessage(hwnd, message, wParam, lParam, handled, [] { return LRESULT{0}; });
        if (!handled) return FALSE;
        if (AnswersDirectly(message)) return result;
        if (::IsWindow(hwnd)) ::SetWindowLongPtrW(hwnd, DWLP_MSGRESULT, result);
        return TRUE;
    }

    static const void* KeyOf(DLGPROC proc) { return reinterpret_cast<const void*>(proc); }

private:
    static bool AnswersDirectly(UINT message)
    {
        return message == WM_INITDIALOG || message == WM_COMPAREITEM || message == WM_VKEYTOITEM ||
               message == WM_CHARTOITEM || (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC);
    }
};

template <class T, class TBase = CWindow>
class CDialogImpl : public CDialogImplBaseT<TBase> {
public:
    static INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        return CDialogImpl::RouteDialogMessage(&DialogProc, hwnd, message, wParam, lParam);
    }
    DLGPROC GetDialogProc() override { return &DialogProc; }

    // The template of IDD in the library's table; a class may hide this with its own.
    static const DialogTemplate& GetDialogTemplate()
    {
        const DialogTemplate* found = AtlFindDialogTemplate(T::IDD);
        return found ? *found : MissingTemplate();
    }

    // A modeless dialog; a DS_CONTROL template makes a child of `parent`. initParam reaches
    // WM_INITDIALOG as lParam.
    HWND Create(HWND parent, LPARAM initParam = 0)
    {
        if (!HasDialogTemplate()) return nullptr;
        return CreateFrom(T::GetDialogTemplate(), parent, initParam);
    }
    // The same, then placed at the rectangle.
    HWND Create(HWND parent, RECT& rect, LPARAM initParam = 0)
    {
        HWND hwnd = Create(parent, initParam);
        if (hwnd) ::MoveWindow(hwnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
        return hwnd;
    }
    // A modal dialog: the answer given to EndDialog, -1 when it could not be shown.
    INT_PTR DoModal(HWND parent = ::GetActiveWindow(), LPARAM initParam = 0)
    {
        if (this->m_hWnd || !HasDialogTemplate()) return -1;
        Pend();
        INT_PTR result = ::DialogBoxIndirectParamW(nullptr, &T::GetDialogTemplate(), parent, &DialogProc, initParam);
        quillon::atl::detail::ClearPendingObject(static_cast<CWindowImplRoot<TBase>*>(this));
        return result;
    }

protected:
    static bool HasDialogTemplate() { return &T::GetDialogTemplate() != &MissingTemplate(); }
    // A modeless dialog of the template, bound to this object.
    HWND CreateFrom(const DialogTemplate& dialogTemplate, HWND parent, LPARAM initParam)
    {
        if (this->m_hWnd) return nullptr;
        Pend();
        HWND hwnd = ::CreateDialogIndirectParamW(nullptr, &dialogTemplate, parent, &DialogProc, initParam);
        quillon::atl::detail::ClearPendingObject(static_cast<CWindowImplRoot<TBase>*>(this));
        return hwnd;
    }

private:
    // What GetDialogTemplate answers for an IDD without a template: no dialog is made.
    static const DialogTemplate& MissingTemplate()
    {
        static const DialogTemplate missing{};
        return missing;
    }
    void Pend()
    {
        quillon::atl::detail::SetPendingObject(CDialogImpl::KeyOf(&DialogProc),
                                               static_cast<CWindowImplRoot<TBase>*>(this));
    }
};

// Dialogs that could host ActiveX controls elsewhere; here no control is hosted, so it is the
// plain dialog class.
template <class T, class TBase = CWindow>
class CAxDialogImpl : public CDialogImpl<T, TBase> {
};
