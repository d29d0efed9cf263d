/*
 * Shows a number on a gauge, in a row with a label, a state icon and a unit. Create makes the
 * windows and has to run before Update, which takes value, format, texts and states from an XML
 * node. The value is kept as text for the validator and goes to the gauge as a double. The gauge
 * takes its place from the state icon, so PlaceGauge has to follow whenever the icon is created or
 * moved.
 */
#include "ui/controls/FdtAnalogDisplayControl.h"

#include <stdexcept>

#include "platform/com/ComError.h"
#include "platform/com/Variant.h"
#include "platform/ui/AnalogGauge.h"
#include "ui/controls/BlockEvents.h"
#include "ui/controls/CurrentLabelWidth.h"
#include "ui/edit/Conversions.h"
#include "ui/edit/ValidatorFactory.h"
#include "ui/shell/IUIController.h"
#include "ui/shell/ResourceLibrary.h"

namespace {

constexpr DWORD kLabelStyle = 0x52000100;      // child, visible, clip children, notify
constexpr DWORD kStateIconStyle = 0x50000103;  // child, visible, notify, icon
constexpr DWORD kUnitStyle = 0x52000000;       // child, visible, clip children
constexpr int kStateIconSize = 16;
constexpr COLORREF kGaugeColour = 65280;  // green, 0x00BBGGRR
// Digits are optional on both sides of the point, so "-.5" matches; an exponent has one to three
// digits, as in "1.5e-100".
constexpr wchar_t kFloatingInput[] = L"^(-)?{\\d*}(\\.{\\d*})?([eE](-)?(\\d)?(\\d)?\\d)?$";
constexpr wchar_t kDecimalInput[] = L"^(-)?{\\d+}$";
constexpr wchar_t kHexadecimalInput[] = L"^{[0-9A-Fa-f]+}$";

}  // namespace

CFdtAnalogDisplayControl::CFdtAnalogDisplayControl(int controlId, IApplicationView* ownerView,
                                                   IUIController* controller, bool iconTooltipEnabled,
                                                   bool showInstanceDatasetIcon)
    : CFdtControlBase(controlId, ownerView, controller, iconTooltipEnabled, showInstanceDatasetIcon)
{
    m_labelWidth = CurrentLabelWidth;
    m_labelHeight = 32;
    m_gapBeforeStateIcon = 0;
    m_gapAfterStateIcon = 10;
    m_controlWidth = 150;
    m_controlHeight = 24;
    m_unitWidth = 40;
    m_unitHeight = 24;
}

CFdtAnalogDisplayControl::~CFdtAnalogDisplayControl()
{
    DestroyWindows();
    // DestroyWindows covers label, unit and icon only, so the gauge is destroyed here. The
    // IsWindow check matters because Windows destroys child windows together with their parent,
    // which may have gone first.
    if (::IsWindow(m_gauge)) ::DestroyWindow(m_gauge);
}

void CFdtAnalogDisplayControl::Create()
{
    const HWND parent = GetParentWindow();
    m_label = CreateChildWindow(L"STATIC", kLabelStyle, 0, 0, m_labelWidth, m_labelHeight, parent);
    m_stateIcon = CreateChildWindow(L"STATIC", kStateIconStyle, 0, m_labelWidth + m_gapBeforeStateIcon, kStateIconSize,
                                    kStateIconSize, parent);
    SetStateIcon(m_stateIcon, GetResourceIcon(GetStateIconId(FdtControlState::None)));
    ApplyHelpContextId();
    m_gauge = CreateChildWindow(WC_ANALOGGAUGE, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, m_controlWidth,
                                m_controlHeight, parent);
    // A missing gauge ends the creation with an error, because SetValue and Update use its handle
    // without a check.
    if (!m_gauge) _com_issue_error(E_POINTER);
    ::SendMessage(m_gauge, AGM_SETCOLOR, kGaugeColour, 0);
    ::SendMessage(m_gauge, AGM_SETPRECISION, 0, 0);
    // With a label width of 160 and the constructor's other sizes this is 160 + 0 + 20 + 150 =
    // 330, plus m_gaugeToUnitGap.
    const int unitX = m_labelWidth + m_gapBeforeStateIcon + 2 * m_gapAfterStateIcon + m_controlWidth + m_gaugeToUnitGap;
    m_unit = CreateChildWindow(L"STATIC", kUnitStyle, 0, unitX, m_unitWidth, m_unitHeight, parent);
    // The gauge was created at x 0; this moves it beside the icon, to 160 + 16 + 10 = 186 for a
    // label width of 160.
    PlaceGauge();
}

void CFdtAnalogDisplayControl::DestroyWindows()
{
    for (HWND* window : {&m_label, &m_unit, &m_stateIcon}) {
        if (::IsWindow(*window)) ::DestroyWindow(*window);
        *window = nullptr;
    }
}

void CFdtAnalogDisplayControl::PlaceGauge()
{
    if (!m_gauge || !m_stateIcon) return;
    RECT icon{};
    ::GetWindowRect(m_stateIcon, &icon);
    int x = 0;
    int y = 0;
    ScreenToView(icon, x, y);
    ::MoveWindow(m_gauge, x + kStateIconSize + m_gapAfterStateIcon, y, m_controlWidth, m_controlHeight, TRUE);
}

// The order matters: the validator is replaced and the value set before UpdateStateIcon, which
// validates that value and so comes last.
void CFdtAnalogDisplayControl::Update(XmlNode controlData)
{
    CBlockEvents block(&m_eventsBlocked);
    UpdateQuietly([&] {
        if (!controlData) _com_issue_error(E_POINTER);
        m_refreshing = false;
        // Without a controller there is no validator, and Validate then accepts every value.
        SetValidator(m_controller
                         ? CValidatorFactory::Instance().CreateValidator(controlData, m_controller->GetTextProvider(),
                                                                         m_controller->GetCustomValidatorFactory())
                         : nullptr);
        ReadAvailable(controlData);
        ReadSemanticError(controlData);
        ReadRefreshing(controlData);
        // A node without the attribute leaves the former value on the gauge.
        if (const auto value = ReadAttribute(controlData, L"./@value")) SetValue(*value);
        // A missing format arrives as empty text, which changes nothing, so the former precision
        // is sent to the gauge again.
        ApplyEditFormat(ReadAttribute(controlData, L"./@editFormat").value_or(L""));
        ::SendMessage(m_gauge, AGM_SETPRECISION, m_precision, 0);
        UpdateLabelText(controlData, m_label);
        if (const auto unit = ReadAttribute(controlData, L"./@unit")) SetUnitText(*unit);
        UpdateTooltip(controlData, m_label);
        ReadEnabled(controlData);
        ApplyEnabled();
        // Has to come after SetValue, which leaves the gauge shown even if it was hidden before.
        Show(ReadRuntimeFlag(controlData, L"./@visible"));
        ReadHelpContextId(controlData);
        ApplyHelpContextId();
        UpdateStateIcon();
    });
}

// F1 over the state icon asks for the parameter's help.
void CFdtAnalogDisplayControl::ApplyHelpContextId()
{
    if (m_stateIcon) ::SetWindowContextHelpId(m_stateIcon, static_cast<DWORD>(GetHelpContextId()));
}

void CFdtAnalogDisplayControl::SetValue(const std::wstring& text)
{
    m_value = text;
    // The gauge gets the address of this local variable; SendMessage returns only after the
    // message is handled, so it lives long enough.
    double number = StringToDouble(text);
    ::SendMessage(m_gauge, AGM_SETVALUE, 0, reinterpret_cast<LPARAM>(&number));
    ::ShowWindow(m_gauge, SW_HIDE);
    ::ShowWindow(m_gauge, SW_SHOW);
}

// Asks the gauge for the number it holds instead of converting m_value again; 0 without a gauge.
double CFdtAnalogDisplayControl::GetGaugeValue() const
{
    double value = 0;
    if (m_gauge) ::SendMessage(m_gauge, AGM_GETVALUE, 0, reinterpret_cast<LPARAM>(&value));
    return value;
}

// Empty or unknown formats change nothing, and a part the format lacks keeps its former value:
// "%8.3f" sets width 8 and precision 3, and a later "%d" changes kind and pattern but keeps both
// numbers.
void CFdtAnalogDisplayControl::ApplyEditFormat(const std::wstring& format)
{
    if (format.empty()) return;
    const auto parsed = ParseEditFormat(format);
    if (!parsed) return;
    m_editFormatKind = parsed->kind;
    if (parsed->width) m_width = *parsed->width;
    if (parsed->precision) m_precision = static_cast<unsigned char>(*parsed->precision);
    m_inputPattern = parsed->kind == EditFormatKind::Floating  ? kFloatingInput
                     : parsed->kind == EditFormatKind::Decimal ? kDecimalInput
                                                               : kHexadecimalInput;
}

void CFdtAnalogDisplayControl::SetUnitText(const std::wstring& text)
{
    if (!m_unit) return;
    ::SetWindowTextW(m_unit, text.c_str());
    const int textWidth = MeasureTextWidth(text, GuiFont());
    RECT rect{};
    ::GetWindowRect(m_unit, &rect);
    // The field only grows: a text of 55 pixels in a field of 40 widens it to 65, and a shorter
    // text later does not narrow it.
    if (textWidth <= rect.right - rect.left) return;
    POINT corner{rect.left, rect.top};
    ::ScreenToClient(::GetParent(m_unit), &corner);
    ::MoveWindow(m_unit, corner.x, corner.y, textWidth + 10, rect.bottom - rect.top, TRUE);
}

void CFdtAnalogDisplayControl::Show(bool visible)
{
    for (HWND window : {m_stateIcon, m_label, m_unit, m_gauge})
        if (window) ::ShowWindow(window, visible ? SW_SHOW : SW_HIDE);
}

bool CFdtAnalogDisplayControl::Validate()
{
    // Returns without touching m_validationText, which is rewritten only when a validator has
    // judged the value.
    if (!m_validator) return true;
    const bool valid = m_validator->Validate(_variant_t(m_value.c_str()));
    m_validationText = valid ? std::wstring() : m_validator->GetMessage();
    return valid;
}

void CFdtAnalogDisplayControl::UpdateStateIcon()
{
    FdtStateChoice choice = ChooseState(false);
    // A failed validation overrides the state chosen before. For an unavailable value Validate is
    // not even called, so the chosen state stands.
    if (IsAvailable() && !Validate()) {
        choice.kind = FdtControlState::SemanticError;
        choice.iconId = GetStateIconId(choice.kind);
        choice.tooltip = m_validationText;
    }
    ShowState(m_stateIcon, choice);
}

RECT CFdtAnalogDisplayControl::GetBoundingRect() const
{
    return GetWindowsRect({m_label, m_stateIcon, m_gauge, m_unit});
}

void CFdtAnalogDisplayControl::GetSize(int& width, int& height) const { GetRectSize(GetBoundingRect(), width, height); }

void CFdtAnalogDisplayControl::GetPosition(int& x, int& y) const
{
    x = y = 0;
    if (m_label) ScreenToView(GetBoundingRect(), x, y);
}

void CFdtAnalogDisplayControl::Move(int x, int y)
{
    // The gauge is left out of this list, because PlaceGauge derives its position from the icon
    // once that has moved.
    MoveWindowsTo({m_label, m_stateIcon, m_unit}, x, y);
    PlaceGauge();
}
