/*
 * Runs a combo box that stays an enabled window even when editing is not allowed, and undoes picks
 * instead. Update records the reported index in m_valueIndex and m_savedSelection; the first tells
 * whether a choice is unsent, the second is what a forbidden pick returns to. Closing the list,
 * moving the focus on or pressing Enter leads to Commit, which sends the choice only if something
 * changed. While m_eventsBlocked is set, Commit sends nothing.
 */
#include "ui/controls/FdtCustomComboBoxControl.h"

#include "platform/ui/Dialogs.h"
#include "ui/controls/BlockEvents.h"
#include "ui/shell/IUIController.h"
#include "ui/shell/UIEvents.h"

void CFdtCustomComboBoxControl::Update(XmlNode controlData)
{
    if (!controlData) _com_issue_error(E_POINTER);
    // A pick the user has made but not yet sent (the list is still open, or the focus has not
    // left): an update that reports the same value must not take it away, or the change would
    // be lost without a word when the list closes.
    const int pick = GetCurSel();
    const int reported = m_valueIndex;
    // Has to be worked out before the fields below are reset. With reported index 1 and selection
    // 3 the pick is pending.
    const bool pending = m_valueKnown && IsEnabled() && pick >= 0 && pick != reported;
    // ApplyEnabled closes the list below, which can bring a close notification into
    // OnCloseOrLeave; the block keeps that from sending a half-updated selection.
    CBlockEvents block(&m_eventsBlocked);
    m_valueKnown = false;
    m_valueIndex = -1;
    UpdateChoices(controlData);
    ReadAvailable(controlData);
    if (!IsAvailable()) {
        SetCurSel(-1);
        m_savedSelection = -1;
    }
    if (const auto value = ReadAttribute(controlData, L"./@value")) {
        m_valueIndex = m_choices.SelectByValue(*value);
        m_valueKnown = true;
        SetCurSel(m_valueIndex);
        m_savedSelection = m_valueIndex;
    } else {
        SetCurSel(-1);
        m_savedSelection = -1;
    }
    UpdateTexts(controlData);
    ReadEnabled(controlData);
    ApplyEnabled();
    // The pick returns only if the DTM repeats its value: reported 1, picked 3, again 1 shows 3,
    // but a new 2 stays 2. IsEnabled is asked again because ReadEnabled may have changed it.
    if (pending && m_valueKnown && m_valueIndex == reported && IsEnabled()) SetCurSel(pick);
    Show(ReadRuntimeFlag(controlData, L"./@visible"));
    ReadModified(controlData);
    ShowStateIcon();
}

bool CFdtCustomComboBoxControl::IsEnabled() const { return !IsDisabledByLayout() && CFdtControlBase::IsEnabled(); }

void CFdtCustomComboBoxControl::ApplyEnabled()
{
    if (!m_hWnd) return;
    ::SendMessage(m_hWnd, CB_SHOWDROPDOWN, FALSE, 0);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    ::UpdateWindow(m_hWnd);
}

bool CFdtCustomComboBoxControl::IsModifiedNow() const
{
    // Until a value is known the selection says nothing about a change, so only the flag counts.
    return IsModified() || (m_valueKnown && GetCurSel() != m_valueIndex);
}

void CFdtCustomComboBoxControl::Commit()
{
    if (!m_controller || m_eventsBlocked || !IsModifiedNow()) return;
    const int selected = GetCurSel();
    CComboBoxSetEventImpl event(ControlEventSource{GetViewId(), GetControlId(), GetTag()}, selected,
                                m_choices.GetAt(selected), GetShowInstanceDatasetIcon());
    m_controller->DispatchEvent(event);
    // The rejected choice stays selected; callers show the state icon after Commit, so the error
    // appears there.
    if (event.IsRejected()) SetSemanticError(event.GetEditError());
}

LRESULT CFdtCustomComboBoxControl::OnKeyUp(UINT, WPARAM key, LPARAM, BOOL&)
{
    if (key == VK_RETURN && IsEnabled()) {
        Commit();
        ShowStateIcon();
        AnswerMethodPage();
    }
    return 0;
}

bool CFdtCustomComboBoxControl::HoldsUnsentChoice() const
{
    // While the list is open, Escape belongs to the list itself, so an open list does not count.
    return m_hWnd && IsEnabled() && m_valueKnown && GetCurSel() != m_valueIndex &&
           !::SendMessage(m_hWnd, CB_GETDROPPEDSTATE, 0, 0);
}

LRESULT CFdtCustomComboBoxControl::OnGetDlgCode(UINT, WPARAM, LPARAM message, BOOL& handled)
{
    // The message is null when the dialog asks in general rather than about one key.
    const auto* msg = reinterpret_cast<const MSG*>(message);
    handled = msg && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE && HoldsUnsentChoice();
    return handled ? DLGC_WANTARROWS | DLGC_WANTMESSAGE : 0;
}

// The value the DTM reported is shown again, as the person had never chosen: nothing is sent.
LRESULT CFdtCustomComboBoxControl::OnEscape(UINT, WPARAM key, LPARAM, BOOL& handled)
{
    // Leaving the key unhandled passes it on to OnKeyDown, the next handler for the same message.
    handled = key == VK_ESCAPE && HoldsUnsentChoice();
    if (!handled) return 0;
    SetCurSel(m_valueIndex);
    ShowStateIcon();
    return 0;
}

LRESULT CFdtCustomComboBoxControl::OnColor(UINT, WPARAM deviceContext, LPARAM, BOOL&)
{
    const int colour = IsEnabled() ? COLOR_WINDOW : COLOR_BTNFACE;
    ::SetBkColor(reinterpret_cast<HDC>(deviceContext), ::GetSysColor(colour));
    // System colour brushes are owned by the system and must not be deleted.
    return reinterpret_cast<LRESULT>(::GetSysColorBrush(colour));
}

LRESULT CFdtCustomComboBoxControl::OnCloseOrLeave(WORD code, WORD, HWND, BOOL&)
{
    // Losing the focus to a dialog or another program keeps the choice unsent. Closing the list is
    // not subject to this test.
    if (code == CBN_KILLFOCUS && IsEnabled() && !KeyboardMovedOn(m_hWnd, ::GetFocus())) return 0;
    if (IsEnabled()) {
        Commit();
        if (!m_eventsBlocked) ShowStateIcon();
    } else {
        SetCurSel(m_savedSelection);
    }
    return 0;
}

LRESULT CFdtCustomComboBoxControl::OnSelEndOk(WORD, WORD, HWND, BOOL&)
{
    // This notification comes before the list closes, so a forbidden pick is already undone when
    // OnCloseOrLeave runs.
    if (!IsEnabled()) SetCurSel(m_savedSelection);
    return 0;
}
