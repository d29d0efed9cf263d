/*
 * Stands in for a control of a named type with plain static windows: either a full row of label,
 * state icon, value and unit, or the value window alone. The value window starts with the type
 * name in parentheses. Update applies the common view data (texts, tooltip, enabled, visible,
 * state) but writes no parameter value. In the single shape the other three handles stay null, and
 * the methods here work with that.
 */
#include "ui/controls/FdtPlaceholderControl.h"

#include <utility>

#include "platform/ui/Buttons.h"
#include "ui/controls/BlockEvents.h"
#include "ui/shell/ResourceLibrary.h"

namespace {

constexpr DWORD kLabelStyle = 0x52000100;      // child, visible, clip children, notify
constexpr DWORD kStateIconStyle = 0x50000103;  // child, visible, notify, icon
constexpr DWORD kValueStyle = 0x52000000;      // child, visible, clip children
constexpr int kStateIconSize = 16;

}  // namespace

CFdtPlaceholderControl::CFdtPlaceholderControl(std::wstring typeName, Shape shape, int controlId,
                                               IApplicationView* ownerView, IUIController* controller,
                                               bool iconTooltipEnabled, bool showInstanceDatasetIcon)
    : CFdtControlBase(controlId, ownerView, controller, iconTooltipEnabled, showInstanceDatasetIcon),
      m_typeName(std::move(typeName)),
      m_shape(shape)
{
    SetRowMetrics(shape == Shape::Row ? 150 : 180, 70);
}

CFdtPlaceholderControl::~CFdtPlaceholderControl() { DestroyWindows(); }

HWND CFdtPlaceholderControl::CreateChild(const wchar_t* text, DWORD style, DWORD exStyle, int x, int width,
                                         int height) const
{
    const HWND window = CreateWindowExW(exStyle, L"STATIC", text, style, x, 0, width, height, GetParentWindow(),
                                        nullptr, nullptr, nullptr);
    // A new static window would otherwise draw in the system font. The stock font is shared and
    // needs no deletion.
    if (window) SendMessage(window, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    return window;
}

void CFdtPlaceholderControl::Create()
{
    const std::wstring marker = L"(" + m_typeName + L")";
    // The single shape has no label window, so its value window starts at x = 0 and later takes
    // the label text.
    if (m_shape == Shape::Single) {
        m_value = CreateChild(marker.c_str(), kValueStyle, WS_EX_CLIENTEDGE, 0, m_controlWidth, m_controlHeight);
        return;
    }
    m_label = CreateChild(L"", kLabelStyle, 0, 0, m_labelWidth, m_labelHeight);
    const int iconX = m_labelWidth + m_gapBeforeStateIcon;
    m_stateIcon = CreateChild(L"", kStateIconStyle, 0, iconX, kStateIconSize, kStateIconSize);
    SetStateIcon(m_stateIcon, GetResourceIcon(GetStateIconId(FdtControlState::None)));
    // Each x builds on the one before: a label 150 wide with gaps of 0 and 10 puts the icon at 150
    // and the value at 176.
    const int valueX = iconX + kStateIconSize + m_gapAfterStateIcon;
    m_value = CreateChild(marker.c_str(), kValueStyle, WS_EX_CLIENTEDGE, valueX, m_controlWidth, m_controlHeight);
    m_unit = CreateChild(L"", kValueStyle, 0, valueX + m_controlWidth + m_gapBeforeUnit, m_unitWidth, m_unitHeight);
}

void CFdtPlaceholderControl::DestroyWindows()
{
    // An attached control keeps both its windows and its handles, even when the call comes from
    // the destructor.
    if (IsAttached()) return;
    for (HWND* window : {&m_label, &m_stateIcon, &m_unit, &m_value}) {
        if (IsWindow(*window)) DestroyWindow(*window);
        *window = nullptr;
    }
}

void CFdtPlaceholderControl::SetLabelText(const std::wstring& text)
{
    // In the single shape the label text replaces the type name marker; in a row the marker stays
    // in the value window.
    SetWindowTextIfWindow(m_shape == Shape::Single ? m_value : m_label, text);
}

void CFdtPlaceholderControl::SetUnitText(const std::wstring& text) { SetWindowTextIfWindow(m_unit, text); }

void CFdtPlaceholderControl::Update(XmlNode controlData)
{
    CBlockEvents block(&m_eventsBlocked);
    ReadModified(controlData);
    ReadAvailable(controlData);
    ReadRefreshing(controlData);
    ReadSemanticError(controlData);
    UpdateLabelText(controlData, m_shape == Shape::Single ? m_value : m_label);
    UpdateUnitText(controlData, m_unit);
    UpdateTooltip(controlData, m_value);
    ReadEnabled(controlData);
    ApplyEnabled();
    Show(ReadRuntimeFlag(controlData, L"./@visible"));
    // Comes after the flags and the semantic error are read, so the icon reflects this update; the
    // single shape has no icon to change.
    if (m_stateIcon) UpdateStateIcon(m_stateIcon);
}

void CFdtPlaceholderControl::ApplyEnabled()
{
    // The value window is greyed unless both the parameter and the layout allow it; label, icon
    // and unit keep their look.
    if (IsWindow(m_value)) EnableWindow(m_value, IsEnabled() && !IsDisabledByLayout());
}

void CFdtPlaceholderControl::Show(bool visible)
{
    for (HWND window : {m_label, m_stateIcon, m_value, m_unit})
        if (IsWindow(window)) ShowWindow(window, visible ? SW_SHOW : SW_HIDE);
}

RECT CFdtPlaceholderControl::GetBoundingRect() const { return GetWindowsRect({m_label, m_stateIcon, m_value, m_unit}); }

void CFdtPlaceholderControl::GetSize(int& width, int& height) const { GetRectSize(GetBoundingRect(), width, height); }

void CFdtPlaceholderControl::GetPosition(int& x, int& y) const
{
    // Without a value window the position is 0, 0. Otherwise it comes from the rectangle around
    // the control's windows, converted from screen to view coordinates.
    x = y = 0;
    if (!IsWindow(m_value)) return;
    ScreenToView(GetBoundingRect(), x, y);
}

void CFdtPlaceholderControl::Move(int x, int y) { MoveWindowsTo({m_label, m_stateIcon, m_value, m_unit}, x, y); }
