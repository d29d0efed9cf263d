/*
 * Keeps a 32-bit pattern in m_value and mirrors it in a column of check boxes, one per bit
 * enumerator. Two paths change the pattern: a click runs from the box through OnBitClicked to the
 * controller, and Update reads it from the DTM's XML and sets the boxes. Both end in
 * ChooseStateIcon, which weighs the validator's verdict against the other states. The enumerators
 * must be set before Create, which builds the boxes from them; a value that came earlier waits in
 * m_value until Create ticks the boxes.
 */
#include "ui/controls/FdtBitEnumeratedControl.h"

#include <algorithm>

#include "platform/com/ComError.h"
#include "ui/controls/BlockEvents.h"
#include "ui/edit/Conversions.h"
#include "ui/edit/ValidatorFactory.h"
#include "ui/shell/IUIController.h"
#include "ui/shell/UIEvents.h"

namespace {

// With BS_AUTOCHECKBOX Windows toggles the box before it reports the click, so OnClicked reads the
// new state, not the old one.
constexpr DWORD kBoxStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr int kBoxWidth = 16;      // the box before the text
constexpr int kBoxTextExtra = 25;  // box and margins beyond the widest label

}  // namespace

void CBitEnumeratedCheckBox::OnClicked()
{
    if (m_owner) m_owner->OnBitClicked(m_mask, IsChecked());
}

CFdtBitEnumeratedControl::CFdtBitEnumeratedControl(int controlId, IApplicationView* ownerView,
                                                   IUIController* controller, bool iconTooltipEnabled,
                                                   bool showInstanceDatasetIcon)
    : CFdtButtonGroupControl(controlId, ownerView, controller, iconTooltipEnabled, showInstanceDatasetIcon)
{
}

// In a destructor the call resolves to this class's DestroyWindows, so the boxes are dropped here,
// before the label and icon.
CFdtBitEnumeratedControl::~CFdtBitEnumeratedControl() { DestroyWindows(); }

void CFdtBitEnumeratedControl::Create()
{
    const int x0 = CreateLabelAndStateIcon();
    const HWND parent = GetParentWindow();

    const auto font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    // All labels are measured before any box is made, because every box gets the same width;
    // GetOuterButtonWindows relies on that.
    m_widestLabel = 0;
    for (const CBitEnumerator& entry : m_bitEnumerators)
        m_widestLabel = std::max(m_widestLabel, MeasureTextWidth(entry.GetLabel(), font));

    int y = 0;
    m_boxes.clear();
    for (const CBitEnumerator& entry : m_bitEnumerators) {
        auto box = std::make_unique<CBitEnumeratedCheckBox>(this, entry.GetMask());
        // With a widest label of 80 the box ends at x0 + 105 and its text runs from x0 + 16. Rows
        // are 16 high and 10 apart, so they start at 0, 26, 52.
        const int right = x0 + m_widestLabel + kBoxTextExtra;
        box->CreateWithPlaceholder(parent, RECT{x0, y, right, y + m_lineHeight}, kBoxStyle,
                                   RECT{x0 + kBoxWidth, y + 1, right, y + m_lineHeight - 1}, entry.GetLabel());
        // Box and text are separate windows, so each needs the tooltip for it to appear over both.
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
    DestroyLabelAndStateIcon();
}

void CFdtBitEnumeratedControl::SetChecks()
{
    // An entry may cover several bits and is ticked only when all of them are set: mask 6 is clear
    // for value 2 and ticked for value 7.
    for (const auto& box : m_boxes) box->SetChecked((m_value & box->GetMask()) == box->GetMask());
}

void CFdtBitEnumeratedControl::OnBitClicked(std::uint32_t mask, bool checked)
{
    // Only the entry's own bits change: ticking mask 2 on value 5 gives 7, and clearing mask 4
    // then gives 3.
    const std::uint32_t value = checked ? (m_value | mask) : (m_value & ~mask);
    if (value != m_value) {
        // Stored before the check below, since ValidateValue judges m_value. A refused value is
        // still sent, marked as not valid.
        m_value = value;
        if (m_controller && !m_eventsBlocked) {
            const bool valid = ValidateValue();
            CBitEnumSetEventImpl event(ControlEventSource{GetViewId(), GetControlId(), GetTag()}, value, valid,
                                       GetShowInstanceDatasetIcon());
            m_controller->DispatchEvent(event);
            // A rejection leaves m_value and the box as the user set them; the error is recorded
            // before the icon is chosen.
            if (event.IsRejected()) SetSemanticError(event.GetEditError());
        }
    }
    ChooseStateIcon();
}

bool CFdtBitEnumeratedControl::ValidateValue()
{
    // Unsigned, so that a pattern with bit 31 is checked as the number it is.
    const bool valid = !m_validator || m_validator->Validate(_variant_t(static_cast<unsigned long>(m_value)));
    // Without a validator every value passes. Both members are rewritten on each call, so flag and
    // message always belong to the same value.
    m_valueRefused = !valid;
    m_validationText = valid ? std::wstring() : m_validator->GetMessage();
    return valid;
}

void CFdtBitEnumeratedControl::Update(XmlNode controlData)
{
    if (!controlData) _com_issue_error(E_POINTER);
    // While this object lives, OnBitClicked dispatches nothing, so a value from the DTM is not
    // sent back to it as a user's change.
    CBlockEvents block(&m_eventsBlocked);
    // Rebuilt on each update, which also replaces a validator given through SetValidator; without
    // a controller there is none.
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
        // A missing value attribute, or text whose conversion throws, leaves the previous value
        // and ticks in place.
        SetChecks();
    } else if (const auto value = ReadAttribute(controlData, L"./@value")) {
        try {
            m_value = StringToULong(*value, 10);
            SetChecks();
        } catch (const std::exception&) {
        }
    }
    // A refusal of an earlier value must not outlive the value: the icon shows what the
    // validator says of the value shown now.
    ValidateValue();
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
    if (m_valueRefused && choice.kind != FdtControlState::NotAvailable)
        choice = FdtStateChoice{FdtControlState::SemanticError, GetStateIconId(FdtControlState::SemanticError),
                                m_validationText};
    ShowState(m_stateIcon, choice);
}

void CFdtBitEnumeratedControl::ApplyEnabled()
{
    // While the layout has disabled the control, the boxes keep their state whatever the DTM's
    // enabled flag says.
    if (!IsDisabledByLayout()) EnableCheckBoxes(IsEnabled());
}

void CFdtBitEnumeratedControl::EnableCheckBoxes(bool enable)
{
    for (const auto& box : m_boxes) box->ShowEnabled(enable);
}

std::vector<HWND> CFdtBitEnumeratedControl::GetButtonWindows() const { return WindowsOf(m_boxes); }

std::vector<HWND> CFdtBitEnumeratedControl::GetOuterButtonWindows() const
{
    // One column: the last box reaches furthest down and is as wide as every other.
    if (m_boxes.empty()) return {};
    return {m_boxes.back()->m_hWnd};
}
