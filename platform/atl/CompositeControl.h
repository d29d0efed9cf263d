// The composite-control base: a control whose window is a dialog made from its own template,
// placed by the host as a DS_CONTROL child of the host's window. The control handles
// WM_INITDIALOG to build its child windows, and calls REFLECT_NOTIFICATIONS() at the end of its
// map so that its child controls see their own notifications (there is no automatic reflection).
// Its natural extent is the template's size: dialog units of the template font, in pixels, in
// HIMETRIC (0.01 mm) as the host asks for it.
#pragma once

#include "platform/atl/ComControlBase.h"
#include "platform/atl/DialogImpl.h"
#include "platform/com/OleInPlace.h"

// Screen pixels and HIMETRIC at the screen's resolution.
void AtlPixelToHiMetric(const SIZE* pixels, SIZE* himetric);
void AtlHiMetricToPixel(const SIZE* himetric, SIZE* pixels);

template <class T>
class CComCompositeControl : public CDialogImpl<T>, public CComControlBase {
public:
    CComCompositeControl() : CComControlBase(this->m_hWnd) {}

    BEGIN_MSG_MAP(CComCompositeControl)
    MESSAGE_HANDLER(WM_SETFOCUS, OnSetFocus)
    END_MSG_MAP()

    // The template's size in HIMETRIC; FALSE (size untouched) without a template or before the
    // toolkit runs.
    BOOL CalcExtent(SIZE& size)
    {
        SIZE pixels;
        if (!this->HasDialogTemplate() || !::GetDialogTemplateSize(&T::GetDialogTemplate(), &pixels)) return FALSE;
        AtlPixelToHiMetric(&pixels, &size);
        return TRUE;
    }
    BOOL CalcExtent(SIZEL& size)
    {
        SIZE s{size.cx, size.cy};
        if (!CalcExtent(s)) return FALSE;
        size = SIZEL{s.cx, s.cy};
        return TRUE;
    }

    // The control's window: the template as a DS_CONTROL child of `parent` at `position` (client
    // pixels of the parent), after WM_INITDIALOG (with initParam) has built its children.
    HWND Create(HWND parent, RECT& position, LPARAM initParam = 0)
    {
        if (!this->HasDialogTemplate()) return nullptr;
        DialogTemplate asControl = T::GetDialogTemplate();
        asControl.style = (asControl.style | DS_CONTROL | WS_CHILD) & ~WS_POPUP;
        HWND hwnd = this->CreateFrom(asControl, parent, initParam);
        if (hwnd)
            ::MoveWindow(hwnd, position.left, position.top, position.right - position.left,
                         position.bottom - position.top, TRUE);
        return hwnd;
    }
    HWND Create(HWND parent, LPARAM initParam = 0)
    {
        RECT none{};
        return Create(parent, none, initParam);
    }

    // A keyboard message for one of the control's windows goes through the dialog's own keyboard
    // handling (tab, arrows, default button); true when that took it.
    BOOL PreTranslateAccelerator(LPMSG message)
    {
        if (!this->m_hWnd || message->message < WM_KEYFIRST || message->message > WM_KEYLAST) return FALSE;
        if (message->hwnd != this->m_hWnd && !::IsChild(this->m_hWnd, message->hwnd)) return FALSE;
        return ::IsDialogMessageW(this->m_hWnd, message);
    }

private:
    // Focus given to the control window goes on to its first tab stop, so the keyboard reaches
    // the controls inside.
    LRESULT OnSetFocus(UINT, WPARAM, LPARAM, BOOL& bHandled)
    {
        HWND first = ::GetNextDlgTabItem(this->m_hWnd, nullptr, FALSE);
        if (!first || first == this->m_hWnd) {
            bHandled = FALSE;
            return 0;
        }
        ::SetFocus(first);
        return 0;
    }
};
