#include "ui/controls/FdtBitEnumeratedControl.h"

#include <algorithm>

#include "platform/com/ComError.h"
#include "ui/controls/BlockEvents.h"
#include "ui/edit/Conversions.h"
#include "ui/edit/ValidatorFactory.h"
#include "ui/shell/IUIController.h"
#include "ui/shell/ResourceLibrary.h"
#include "ui/shell/UIEvents.h"

namespace {

constexpr DWORD kLabelStyle = 0x52000100;      // child, visible, clip children, notify
constexpr DWORD kStateIconStyle = 0x50000103;  // child, visible, notify, icon
constexpr DWORD kBoxStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr int kStateIconSize = 16;
constexpr int kBoxWidth = 16;      // the box before the text
constexpr int kBoxTextExtra = 25;  // box and margins beyond the widest label

HWND CreateStatic(HWND parent, DWORD style, int x, int width, int height)
{
    const HWND window =
        CreateWindowExW(0, L"STATIC", L"", style, x, 0, width, height, parent, nullptr, nullptr, nullptr);
    if (window) SendMessage(window, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    return window;
}

}  // namespace

void CBitEnumeratedCheckBox::OnClicked()
{
    if (m_owner) m_owner->OnBitClicked(m_mask, IsChecked());
}

CFdtBitEnumeratedControl::CFdtBitEnumeratedControl(int controlId, IApplicationView* ownerView,
                                                   IUIController* controller, bool iconTooltipEnabled,
                                                   bool showInstanceDatasetIcon)
    : CFdtControlBase(controlId, ownerView, controller, iconTooltipEnabled, showInstanceDatasetIcon)
{
    m_labelHeight = 32;
    m_gapBeforeStateIcon = 0;
    m_gapAfterStateIcon = 10;
}

CFdtBitEnumeratedControl::~CFdtBitEnumeratedControl() { DestroyWindows(); }

void CFdtBitEnumeratedControl::Create()
{
    const HWND parent = GetParentWindow();
    m_label = CreateStatic(parent, kLabelStyle, 0, m_labelWidth, m_labelHeight);
    const int iconX = m_labelWidth + m_gapBeforeStateIcon;
    m_stateIcon = CreateStatic(parent, kStateIconStyle, iconX, kStateIconSize, kStateIconSize);
    SetStateIcon(m_stateIcon, GetResourceIcon(GetStateIconId(FdtControlState::None)));

    const auto font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    m_widestLabel = 0;
    for (const CBitEnumerator& entry : m_bitEnumerators)
        m_widestLabel = std::max(m_widestLabel, MeasureTextWidth(entry.GetLabel(), font));

    const int x0 = iconX + m_gapAfterStateIcon + kStateIconSize;
    int y = 0;
    m_boxes.clear();
    for (const CBitEnumerator& entry : m_bitEnumerators) {
        auto box = std::make_unique<CBitEnumeratedCheckBox>(this, entry.GetMask());
        const int right = x0 + m_widestLabel + kBoxTextExtra;
        box->CreateWithPlaceholder(parent, RECT{x0, y, right, y + m_lineHeight}, kBoxStyle,
                                   RECT{x0 + kBoxWidth, y + 1, right, y + m_lineHeight - 1}, entry.GetLabel());
        if (!entry.GetTooltip().empty() && m_ownerView) {
            m_ownerView->SetTooltip(box->m_hWnd, entry.GetTooltip());
            m_ownerView->SetTooltip(box->GetPlaceholder(), entry.GetTooltip());
        }
        m_boxes.push_back(std::move(box));
        y += m_lineHeight + m_itemSpacing;
    }
    SetChecks();
}

void CFdtBitEnumeratedControl::DestroyWindows()
{
    m_boxes.clear();
    for (HWND* window : {&m_label, &m_stateIcon}) {
        if (IsWindow(*window)) DestroyWindow(*window);
        *window = nullptr;
    }
}

void CFdtBitEnumeratedControl::SetLabelText(const std::wstring& text) { SetWindowTextIfWindow(m_label, text); }

void CFdtBitEnumeratedControl::SetChecks()
{
    for (const auto& box : m_boxes) box->SetChecked((m_value & box->GetMask()) == box->GetMask());
}

void CFdtBitEnumeratedControl::OnBitClicked(std::uint32_t mask, bool checked)
{
    const std::uint32_t value = checked ? (m_value | mask) : (m_value & ~mask);
    if (value != m_value) {
        m_value = value;
        if (m_controller && !m_eventsBlocked) {
            bool valid = true;
            if (m_validator) {
                // Unsigned, so that a pattern with bit 31 is checked as the number it is.
                valid = m_validator->Validate(_variant_t(static_cast<unsigned long>(value)));
                m_validationText = valid ? std::wstring() : m_validator->GetMessage();
            }
            CBitEnumSetEventImpl event(ControlEventSource{GetViewId(), GetControlId(), GetTag()}, value, valid,
                                       GetShowInstanceDatasetIcon());
            m_controller->DispatchEvent(event);
            if (event.IsRejected()) SetSemanticError(event.GetEditError());
        }
    }
    ChooseStateIcon();
}

void CFdtBitEnumeratedControl::Update(XmlNode controlData)
{
    if (!controlData) _com_issue_error(E_POINTER);
    CBlockEvents block(&m_eventsBlocked);
    m_validator = m_controller
                      ? CValidatorFactory::Instance().CreateValidator(controlData, m_controller->GetTextProvider(),
                                                                      m_controller->GetCustomValidatorFactory())
                      : nullptr;
    UpdateTooltip(controlData, m_label);
    UpdateLabelText(controlData, m_label);
    ReadRefreshing(controlData);
    ReadAvailable(controlData);
    if (!IsAvailable()) {
        m_value = 0;
        SetChecks();
    } else if (const auto value = ReadAttribute(controlData, L"./@value")) {
        try {
            m_value = StringToULong(*value, 10);
            SetChecks();
        } catch (const std::exception&) {
        }
    }
    // This control shows the DTM's inconsistency mark as its semantic error.
    ReadInconsistentFlag(controlData);
    ReadEnabled(controlData);
    ApplyEnabled();
    ReadModified(controlData);
    ReadRefreshing(controlData);
    ChooseStateIcon();
}

void CFdtBitEnumeratedControl::ChooseStateIcon()
{
    FdtStateChoice choice = ChooseState(IsModified());
    // A value the validator refused ranks after not available, before the semantic error.
    if (!m_validationText.empty() && choice.kind != FdtControlState::NotAvailable)
        choice = FdtStateChoice{FdtControlState::SemanticError, GetStateIconId(FdtControlState::SemanticError),
                                m_validationText};
    ShowState(m_stateIcon, choice);
}

void CFdtBitEnumeratedControl::ApplyEnabled()
{
    if (!IsDisabledByLayout()) EnableCheckBoxes(IsEnabled());
}

void CFdtBitEnumeratedControl::EnableCheckBoxes(bool enable)
{
    for (const auto& box : m_boxes) box->ShowEnabled(enable);
}

RECT CFdtBitEnumeratedControl::GetBoundingRect() const
{
    RECT rect{};
    AddWindowRect(rect, m_label);
    AddWindowRect(rect, m_stateIcon);
    if (!m_boxes.empty()) AddWindowRect(rect, m_boxes.back()->m_hWnd);
    return rect;
}

void CFdtBitEnumeratedControl::GetSize(int& width, int& height) const { GetRectSize(GetBoundingRect(), width, height); }

void CFdtBitEnumeratedControl::GetPosition(int& x, int& y) const
{
    x = y = 0;
    if (!IsWindow(m_label)) return;
    ScreenToView(GetBoundingRect(), x, y);
}

void CFdtBitEnumeratedControl::Move(int x, int y)
{
    int left = 0;
    int top = 0;
    GetPosition(left, top);
    const int dx = x - left;
    const int dy = y - top;
    MoveWindowBy(m_label, dx, dy);
    MoveWindowBy(m_stateIcon, dx, dy);
    for (const auto& box : m_boxes) {
        MoveWindowBy(box->m_hWnd, dx, dy);
        MoveWindowBy(box->GetPlaceholder(), dx, dy);
    }
}
