#include "ui/controls/FdtOptionControl.h"

#include <algorithm>

#include "platform/com/ComError.h"
#include "platform/ui/Buttons.h"
#include "ui/controls/BlockEvents.h"
#include "ui/shell/IUIController.h"
#include "ui/shell/ResourceLibrary.h"
#include "ui/shell/UIEvents.h"

namespace {

constexpr DWORD kLabelStyle = 0x52000100;      // child, visible, clip children, notify
constexpr DWORD kStateIconStyle = 0x50000103;  // child, visible, notify, icon
constexpr DWORD kButtonStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | BS_AUTORADIOBUTTON;
constexpr int kStateIconSize = 16;
constexpr int kBoxWidth = 16;  // the radio circle before the button's text

HWND CreateStatic(HWND parent, DWORD style, int x, int width, int height)
{
    const HWND window =
        CreateWindowExW(0, L"STATIC", L"", style, x, 0, width, height, parent, nullptr, nullptr, nullptr);
    if (window) SendMessage(window, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    return window;
}

}  // namespace

void COptionButton::OnClicked()
{
    if (m_owner && IsChecked()) m_owner->OnOptionSelected(m_value);
}

CFdtOptionControl::CFdtOptionControl(int controlId, IApplicationView* ownerView, IUIController* controller,
                                     bool iconTooltipEnabled, bool showInstanceDatasetIcon)
    : CFdtControlBase(controlId, ownerView, controller, iconTooltipEnabled, showInstanceDatasetIcon)
{
    m_labelHeight = 32;
    m_gapBeforeStateIcon = 0;
    m_gapAfterStateIcon = 10;
}

CFdtOptionControl::~CFdtOptionControl() { DestroyWindows(); }

void CFdtOptionControl::SetChoices(const CChoiceCollection& choices)
{
    m_choices.CopyFrom(choices);
    if (m_choices.GetSelectedIndex() < 0) m_choices.SelectByValue(m_choices.GetAt(0).GetValue());
}

void CFdtOptionControl::SetArrangement(bool horizontal, unsigned int itemsPerLine)
{
    m_horizontal = horizontal;
    m_itemsPerLine = itemsPerLine == 0 ? kNoLimit : itemsPerLine;
}

void CFdtOptionControl::Create()
{
    const HWND parent = GetParentWindow();
    m_label = CreateStatic(parent, kLabelStyle, 0, m_labelWidth, m_labelHeight);
    const int iconX = m_labelWidth + m_gapBeforeStateIcon;
    m_stateIcon = CreateStatic(parent, kStateIconStyle, iconX, kStateIconSize, kStateIconSize);
    SetStateIcon(m_stateIcon, GetResourceIcon(GetStateIconId(FdtControlState::None)));

    const int x0 = iconX + m_gapAfterStateIcon + kStateIconSize;
    int x = x0;
    int y = 0;
    const std::wstring& selected = m_choices.GetSelected().GetValue();
    for (int i = 0; i < m_choices.GetCount(); ++i) {
        const CChoice& choice = m_choices.GetAt(i);
        auto button = std::make_unique<COptionButton>(this, choice.GetValue());
        const DWORD style = kButtonStyle | (i == 0 ? WS_GROUP | WS_TABSTOP : 0);
        button->CreateWithPlaceholder(parent, RECT{x, y, x + m_buttonWidth, y + m_lineHeight}, style,
                                      RECT{x + kBoxWidth, y - 1, x + m_buttonWidth, y + m_lineHeight - 1},
                                      choice.GetDisplayText());
        button->SetChecked(choice.GetValue() == selected);
        // A new column (line) after every k-th button.
        const bool newLine = (static_cast<unsigned int>(i) + 1) % m_itemsPerLine == 0;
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
        m_buttons.push_back(std::move(button));
    }
}

void CFdtOptionControl::DestroyWindows()
{
    m_buttons.clear();
    for (HWND* window : {&m_label, &m_stateIcon}) {
        if (IsWindow(*window)) DestroyWindow(*window);
        *window = nullptr;
    }
}

void CFdtOptionControl::SetLabelText(const std::wstring& text) { SetWindowTextIfWindow(m_label, text); }

void CFdtOptionControl::SetChecks()
{
    const std::wstring& selected = m_choices.GetSelected().GetValue();
    for (const auto& button : m_buttons) button->SetChecked(button->GetValue() == selected);
}

void CFdtOptionControl::OnOptionSelected(const std::wstring& value)
{
    if (value == m_choices.GetSelected().GetValue()) return;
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
    if (!IsDisabledByLayout()) EnableButtons(IsEnabled());
}

void CFdtOptionControl::EnableButtons(bool enable)
{
    for (const auto& button : m_buttons) button->ShowEnabled(enable);
}

std::vector<HWND> CFdtOptionControl::AllWindows() const
{
    std::vector<HWND> windows{m_label, m_stateIcon};
    for (const auto& button : m_buttons) {
        windows.push_back(button->m_hWnd);
        windows.push_back(button->GetPlaceholder());
    }
    return windows;
}

RECT CFdtOptionControl::GetBoundingRect() const
{
    RECT rect{};
    AddWindowRect(rect, m_label);
    AddWindowRect(rect, m_stateIcon);
    const auto count = static_cast<unsigned int>(m_buttons.size());
    if (count == 0) return rect;
    const unsigned int k = m_itemsPerLine;
    const unsigned int lines = count / k + (count % k != 0 ? 1 : 0);
    AddWindowRect(rect, m_buttons[std::min(count, k) - 1]->m_hWnd);
    if (lines >= 2) AddWindowRect(rect, m_buttons[(lines - 1) * k]->m_hWnd);
    return rect;
}

void CFdtOptionControl::GetSize(int& width, int& height) const { GetRectSize(GetBoundingRect(), width, height); }

void CFdtOptionControl::GetPosition(int& x, int& y) const
{
    x = y = 0;
    if (!IsWindow(m_label)) return;
    ScreenToView(GetBoundingRect(), x, y);
}

void CFdtOptionControl::Move(int x, int y)
{
    int left = 0;
    int top = 0;
    GetPosition(left, top);
    for (HWND window : AllWindows()) MoveWindowBy(window, x - left, y - top);
}
