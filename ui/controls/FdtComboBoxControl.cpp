/*
 * Links the drop-down list with the edit model in both directions: Update fills choices and
 * selection from the XML, and OnSelChange sends the user's pick to the controller. While Update
 * holds m_eventsBlocked, a selection change neither sends an event nor touches the icon.
 */
#include "ui/controls/FdtComboBoxControl.h"

#include "ui/controls/BlockEvents.h"
#include "ui/shell/IUIController.h"
#include "ui/shell/UIEvents.h"

void CFdtComboBoxControl::Update(XmlNode controlData)
{
    if (!controlData) _com_issue_error(E_POINTER);
    CBlockEvents block(&m_eventsBlocked);
    // The choices must be in place before SelectByValue looks the value up among them.
    UpdateChoices(controlData);
    ReadAvailable(controlData);
    if (!IsAvailable()) SetCurSel(-1);
    const auto value = ReadAttribute(controlData, L"./@value");
    SetCurSel(value ? m_choices.SelectByValue(*value) : -1);
    UpdateTexts(controlData);
    ReadEnabled(controlData);
    ApplyEnabled();
    Show(ReadRuntimeFlag(controlData, L"./@visible"));
    ReadModified(controlData);
    UpdateStateIcon(m_stateIcon);
}

void CFdtComboBoxControl::ApplyEnabled()
{
    if (!IsDisabledByLayout() && m_hWnd) ::EnableWindow(m_hWnd, IsEnabled());
}

LRESULT CFdtComboBoxControl::OnSelChange(WORD, WORD, HWND, BOOL&)
{
    if (m_controller && !m_eventsBlocked) {
        const int selected = GetCurSel();
        CComboBoxSetEventImpl event(ControlEventSource{GetViewId(), GetControlId(), GetTag()}, selected,
                                    m_choices.GetAt(selected), GetShowInstanceDatasetIcon());
        m_controller->DispatchEvent(event);
        if (event.IsRejected()) SetSemanticError(event.GetEditError());
    }
    // Chosen after the dispatch, so that an error from a rejection is already recorded.
    if (!m_eventsBlocked) UpdateStateIcon(m_stateIcon);
    return 0;
}

LRESULT CFdtComboBoxControl::OnKeyUp(UINT, WPARAM key, LPARAM, BOOL& handled)
{
    // The key still gets its default processing, whether or not Enter is acted on here.
    handled = FALSE;
    if (key == VK_RETURN && IsEnabled()) AnswerMethodPage();
    return 0;
}
