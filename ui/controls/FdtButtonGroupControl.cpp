/*
 * Treats a label, a state icon and the derived class's buttons as one block. Its size and position
 * are not stored but worked out from the windows' current rectangles on each call. A derived class
 * calls CreateLabelAndStateIcon, starts its buttons at the returned x, and reports their windows
 * through the two virtual lists.
 */
#include "ui/controls/FdtButtonGroupControl.h"

#include "ui/shell/ResourceLibrary.h"

namespace {

constexpr DWORD kLabelStyle = 0x52000100;      // child, visible, clip children, notify
constexpr DWORD kStateIconStyle = 0x50000103;  // child, visible, notify, icon
constexpr int kStateIconSize = 16;

}  // namespace

CFdtButtonGroupControl::CFdtButtonGroupControl(int controlId, IApplicationView* ownerView, IUIController* controller,
                                               bool iconTooltipEnabled, bool showInstanceDatasetIcon)
    : CFdtControlBase(controlId, ownerView, controller, iconTooltipEnabled, showInstanceDatasetIcon)
{
    m_labelHeight = 32;
    m_gapBeforeStateIcon = 0;
    m_gapAfterStateIcon = 10;
}

int CFdtButtonGroupControl::CreateLabelAndStateIcon()
{
    const HWND parent = GetParentWindow();
    m_label = CreateChildWindow(L"STATIC", kLabelStyle, 0, 0, m_labelWidth, m_labelHeight, parent);
    const int iconX = m_labelWidth + m_gapBeforeStateIcon;
    m_stateIcon = CreateChildWindow(L"STATIC", kStateIconStyle, 0, iconX, kStateIconSize, kStateIconSize, parent);
    SetStateIcon(m_stateIcon, GetResourceIcon(GetStateIconId(FdtControlState::None)));
    // With a label width of 200 and the gaps set in the constructor, the icon stands at 200 and
    // the buttons start at 200 + 10 + 16 = 226.
    return iconX + m_gapAfterStateIcon + kStateIconSize;
}

void CFdtButtonGroupControl::DestroyLabelAndStateIcon()
{
    // The loop runs over the members' addresses so that it can null them; a second call then finds
    // nothing to destroy.
    for (HWND* window : {&m_label, &m_stateIcon}) {
        if (IsWindow(*window)) DestroyWindow(*window);
        *window = nullptr;
    }
}

void CFdtButtonGroupControl::SetLabelText(const std::wstring& text) { SetWindowTextIfWindow(m_label, text); }

RECT CFdtButtonGroupControl::GetBoundingRect() const
{
    RECT rect{};
    AddWindowRect(rect, m_label);
    AddWindowRect(rect, m_stateIcon);
    for (HWND window : GetOuterButtonWindows()) AddWindowRect(rect, window);
    return rect;
}

void CFdtButtonGroupControl::GetSize(int& width, int& height) const { GetRectSize(GetBoundingRect(), width, height); }

void CFdtButtonGroupControl::GetPosition(int& x, int& y) const
{
    x = y = 0;
    if (!IsWindow(m_label)) return;
    ScreenToView(GetBoundingRect(), x, y);
}

void CFdtButtonGroupControl::Move(int x, int y)
{
    int left = 0;
    int top = 0;
    // Read before any window moves, since the position comes from those windows. Each is shifted
    // by the same distance, which keeps the arrangement: from (10, 40) to (10, 100) all go down by
    // 60.
    GetPosition(left, top);
    std::vector<HWND> windows{m_label, m_stateIcon};
    for (HWND window : GetButtonWindows()) windows.push_back(window);
    for (HWND window : windows) MoveWindowBy(window, x - left, y - top);
}
