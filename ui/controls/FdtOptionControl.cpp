/*
 * Builds a radio group from a choice collection and keeps the checked button and m_choices in
 * agreement. A click runs from COptionButton to OnOptionSelected, which updates m_choices and
 * dispatches the event. Update goes the other way, from the node's value through m_choices to the
 * buttons, with events blocked. Create reads the choices and the arrangement, so both are set
 * before it.
 */
#include "ui/controls/FdtOptionControl.h"

#include <algorithm>

#include "platform/com/ComError.h"
#include "platform/ui/Buttons.h"
#include "ui/controls/BlockEvents.h"
#include "ui/shell/IUIController.h"
#include "ui/shell/UIEvents.h"

namespace {

constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | BS_AUTORADIOBUTTON;
constexpr int kBoxWidth = 16;  // the radio circle before the button's text

}  // namespace

void COptionButton::OnClicked()
{
    if (m_owner && IsChecked()) m_owner->OnOptionSelected(m_value);
}

CFdtOptionControl::CFdtOptionControl(int controlId, IApplicationView* ownerView, IUIController* controller,
                                     bool iconTooltipEnabled, bool showInstanceDatasetIcon)
    : CFdtButtonGroupControl(controlId, ownerView, controller, iconTooltipEnabled, showInstanceDatasetIcon)
{
}

CFdtOptionControl::~CFdtOptionControl() { DestroyWindows(); }

void CFdtOptionControl::SetChoices(const CChoiceCollection& choices)
{
    m_choices.CopyFrom(choices);
    // Create, SetChecks and OnOptionSelected use GetSelected without testing for a selection, so
    // the first choice stands in when the copied collection has none.
    if (m_choices.GetSelectedIndex() < 0) m_choices.SelectByValue(m_choices.GetAt(0).GetValue());
}

void CFdtOptionControl::SetArrangement(bool horizontal, unsigned int itemsPerLine)
{
    m_horizontal = horizontal;
    m_itemsPerLine = itemsPerLine == 0 ? kNoLimit : itemsPerLine;
}

void CFdtOptionControl::Create()
{
    const int x0 = CreateLabelAndStateIcon();
    const HWND parent = GetParentWindow();
    int x = x0;
    int y = 0;
    const std::wstring& selected = m_choices.GetSelected().GetValue();
    for (int i = 0; i < m_choices.GetCount(); ++i) {
        const CChoice& choice = m_choices.GetAt(i);
        auto button = std::make_unique<COptionButton>(this, choice.GetValue());
        // WS_GROUP on the first button alone puts all of them in one group, in which Windows
        // unchecks the others when one is clicked.
        const DWORD style = kButtonStyle | (i == 0 ? WS_GROUP | WS_TABSTOP : 0);
        button->CreateWithPlaceholder(parent, RECT{x, y, x + m_buttonWidth, y + m_lineHeight}, style,
                                      RECT{x + kBoxWidth, y - 1, x + m_buttonWidth, y + m_lineHeight - 1},
                                      choice.GetDisplayText());
        button->SetChecked(choice.GetValue() == selected);
        // A new column (line) after every k-th button.
        const bool newLine = (static_cast<unsigned int>(i) + 1) % m_itemsPerLine == 0;
        // With 3 per column, height 16 and spacing 10, y runs 0, 26, 52; then y returns to 0 and x
        // grows by 110. With kNoLimit the remainder is never 0, so a single column or line
        // results.
        if (!m_horizontal) {
            if (newLine) {
                y = 0;
                x += m_buttonWidth + m_spacing;
            } else {
                y += m_lineHeight + m_spacing;
            }
        } else if (newLine) {
            x = x0;
            y += m_lineHeight + m_spacing;
        } else {
            x += m_buttonWidth + m_spacing;
        }
        // Tab order follows the choices.
        if (!m_buttons.empty())
            SetWindowPos(button->m_hWnd, m_buttons.back()->m_hWnd, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOOWNERZORDER);
        // Stored after the tab-order step, which needs back() to be still the previous button.
        m_buttons.push_back(std::move(button));
    }
}

void CFdtOptionControl::DestroyWindows()
{
    m_buttons.clear();
    DestroyLabelAndStateIcon();
}

void CFdtOptionControl::SetChecks()
{
    const std::wstring& selected = m_choices.GetSelected().GetValue();
    for (const auto& button : m_buttons) button->SetChecked(button->GetValue() == selected);
}

void CFdtOptionControl::OnOptionSelected(const std::wstring& value)
{
    if (value == m_choices.GetSelected().GetValue()) return;
    // Selected before the dispatch because the event carries GetSelected(). A rejection does not
    // undo the choice here; it is recorded as a semantic error before the state icon is updated.
    m_choices.SelectByValue(value);
    if (m_controller && !m_eventsBlocked) {
        COptionSetEventImpl event(ControlEventSource{GetViewId(), GetControlId(), GetTag()}, m_choices.GetSelected(),
                                  GetShowInstanceDatasetIcon());
        m_controller->DispatchEvent(event);
        if (event.IsRejected()) SetSemanticError(event.GetEditError());
    }
    UpdateStateIcon(m_stateIcon);
}

void CFdtOptionControl::Update(XmlNode controlData)
{
    if (!controlData) _com_issue_error(E_POINTER);
    CBlockEvents block(&m_eventsBlocked);
    UpdateTooltip(controlData, m_label);
    UpdateLabelText(controlData, m_label);
    ReadAvailable(controlData);
    ReadSemanticError(controlData);
    ReadModified(controlData);
    ReadRefreshing(controlData);
    const auto value = ReadAttribute(controlData, L"./@value");
    m_choices.SelectByValue(value ? *value : m_choices.GetAt(0).GetValue());
    SetChecks();
    ReadEnabled(controlData);
    ApplyEnabled();
    UpdateStateIcon(m_stateIcon);
}

void CFdtOptionControl::ApplyEnabled()
{
    // While the layout disables the control, the buttons are left as they are, whatever the
    // parameter's own flag says.
    if (!IsDisabledByLayout()) EnableButtons(IsEnabled());
}

void CFdtOptionControl::EnableButtons(bool enable)
{
    for (const auto& button : m_buttons) button->ShowEnabled(enable);
}

std::vector<HWND> CFdtOptionControl::GetButtonWindows() const { return WindowsOf(m_buttons); }

std::vector<HWND> CFdtOptionControl::GetOuterButtonWindows() const
{
    // The last button of the first column (line) and the first of the last one.
    const auto count = static_cast<unsigned int>(m_buttons.size());
    if (count == 0) return {};
    const unsigned int k = m_itemsPerLine;
    // Seven buttons with k = 3 make 3 lines, giving buttons 2 and 6 by index. With kNoLimit there
    // is one line and its last button is the whole answer. Adding k - 1 before dividing instead
    // would wrap around for kNoLimit.
    const unsigned int lines = count / k + (count % k != 0 ? 1 : 0);
    std::vector<HWND> windows{m_buttons[std::min(count, k) - 1]->m_hWnd};
    if (lines >= 2) windows.push_back(m_buttons[(lines - 1) * k]->m_hWnd);
    return windows;
}
