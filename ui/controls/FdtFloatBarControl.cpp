/*
 * Shows a number, its bounds and its unit as texts around a progress bar. Create lays out six
 * child windows, flat or upright according to m_vertical. Update then takes the texts into
 * m_value, m_min and m_max, and both the bar and the range check parse those strings anew, so
 * UpdateTexts has to run before UpdateBar and UpdateStateIcon. A text that does not parse leaves
 * the bar where it was and counts as out of range.
 */
#include "ui/controls/FdtFloatBarControl.h"

#include <cmath>
#include <stdexcept>

#include "platform/com/ComError.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ProgressBar.h"
#include "ui/controls/BlockEvents.h"
#include "ui/controls/CurrentLabelWidth.h"
#include "ui/edit/Conversions.h"
#include "ui/shell/ITextResource.h"
#include "ui/shell/IUIController.h"
#include "ui/shell/ResourceLibrary.h"

namespace {

constexpr DWORD kLabelStyle = 0x52000100;      // child, visible, clip children, notify
constexpr DWORD kStateIconStyle = 0x50000103;  // child, visible, notify, icon
constexpr int kStateIconSize = 16;
constexpr LONG kBold = 700;

HWND CreateChild(const wchar_t* className, DWORD style, RECT r, HWND parent, HFONT font)
{
    const HWND window = CreateWindowExW(0, className, L"", style, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                        parent, nullptr, nullptr, nullptr);
    if (window) SendMessage(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    return window;
}

RECT At(int x, int y, int width, int height) { return RECT{x, y, x + width, y + height}; }

// The default GUI font's size in points on the window's device context.
int FontPoints(HWND window)
{
    LOGFONTW description{};
    ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(description), &description);
    const HDC dc = ::GetDC(window);
    const int perInch = ::GetDeviceCaps(dc, LOGPIXELSY);
    ::ReleaseDC(window, dc);
    // A negative lfHeight is the character height in pixels, hence the sign: -11 at 96 pixels per
    // inch gives 11 * 72 / 96 = 8 points, with the fraction dropped. A resolution of 0 gives 0
    // instead of a division by zero.
    return perInch ? -description.lfHeight * 72 / perInch : 0;
}

std::optional<double> Parse(const std::wstring& text)
{
    try {
        return StringToDouble(text);
    } catch (const std::exception&) {
        return std::nullopt;
    } catch (const _com_error&) {
        return std::nullopt;
    }
}

}  // namespace

CFdtFloatBarControl::CFdtFloatBarControl(int controlId, IApplicationView* ownerView, IUIController* controller,
                                         bool iconTooltipEnabled, bool showInstanceDatasetIcon)
    : CFdtControlBase(controlId, ownerView, controller, iconTooltipEnabled, showInstanceDatasetIcon)
{
    m_labelWidth = CurrentLabelWidth;
    m_labelHeight = 24;
}

CFdtFloatBarControl::~CFdtFloatBarControl()
{
    DestroyWindows();
    // The font goes after the windows, because the value text uses it until it is destroyed.
    if (m_boldFont) ::DeleteObject(m_boldFont);
}

void CFdtFloatBarControl::Create()
{
    const HWND parent = GetParentWindow();
    const auto font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    if (!m_boldFont) {
        LOGFONTW description{};
        ::GetObjectW(font, sizeof(description), &description);
        description.lfWeight = kBold;
        m_boldFont = ::CreateFontIndirectW(&description);
    }
    const int w = m_labelWidth;
    const int h = m_labelHeight;
    const int m = m_margin;
    // With a margin of 5 the column right of the icon starts at x 5 + 16 = 21. The layout follows
    // m_vertical as it is now; a later SetVertical does not move existing windows.
    const int x = m + kStateIconSize;
    const DWORD right = m_vertical ? 0 : SS_RIGHT;
    m_stateIcon = CreateChild(L"STATIC", kStateIconStyle, At(0, 0, kStateIconSize, kStateIconSize), parent, font);
    SetStateIcon(m_stateIcon, GetResourceIcon(GetStateIconId(FdtControlState::None)));
    m_label = CreateChild(L"STATIC", kLabelStyle, At(x, 0, w, h), parent, font);
    const RECT valueAt = m_vertical ? At(x, h + m, w, h) : At(x + m + w, 0, w, h);
    m_valueText = CreateChild(L"STATIC", kLabelStyle | right, valueAt, parent, m_boldFont);
    const DWORD barStyle = WS_CHILD | WS_VISIBLE | PBS_SMOOTH | (m_vertical ? PBS_VERTICAL : 0);
    // Lying flat, the bar spans both text columns and the gap between them, 2 * w + m, so its
    // right edge meets that of the value text.
    const RECT barAt = m_vertical ? At(x, 2 * (h + m), h, w * 3 / 2) : At(x, h + m, 2 * w + m, h);
    m_bar = CreateChild(PROGRESS_CLASSW, barStyle, barAt, parent, font);
    const int points = m_vertical ? FontPoints(parent) : 0;
    // An upright bar has the minimum at its foot: 2 * (h + m) + w * 3 / 2 is the bar's lower edge,
    // and the text starts twice the font's points above it, 16 pixels for 8 points.
    const RECT minAt =
        m_vertical ? At(x + m + h, 2 * (h + m) + w * 3 / 2 - 2 * points, w / 2, 32) : At(x, 2 * (h + m), w / 2, 32);
    const RECT maxAt =
        m_vertical ? At(x + m + h, 2 * (h + m), w / 2, 32) : At(x + 2 * w + m - w / 2, 2 * (h + m), w / 2, 32);
    m_minText = CreateChild(L"STATIC", kLabelStyle, minAt, parent, font);
    m_maxText = CreateChild(L"STATIC", kLabelStyle | right, maxAt, parent, font);
}

void CFdtFloatBarControl::DestroyWindows()
{
    // Clearing the handles lets the destructor call this again after an earlier call.
    for (HWND* window : {&m_stateIcon, &m_label, &m_valueText, &m_bar, &m_minText, &m_maxText}) {
        if (::IsWindow(*window)) ::DestroyWindow(*window);
        *window = nullptr;
    }
}

int CFdtFloatBarControl::BarPosition(double value, double minimum, double maximum)
{
    // Comparisons with NaN are false, so a NaN value would pass the range tests and reach the cast
    // to int, which is undefined for it.
    if (std::isnan(value) || std::isnan(minimum) || std::isnan(maximum)) return 0;
    if (value < minimum) return 0;
    if (value > maximum) return 100;
    // After the two tests above this holds only when all three numbers are equal, as with 5, 5, 5,
    // and it prevents a division by zero.
    if (!(maximum > minimum)) return 0;
    // A value of 25 between 0 and 200 gives 12.5 and so position 12. The result fits the progress
    // bar's default range of 0 to 100, which Create does not change.
    return static_cast<int>(std::trunc((value - minimum) * 100.0 / (maximum - minimum)));
}

int CFdtFloatBarControl::GetBarPosition() const
{
    return m_bar ? static_cast<int>(::SendMessage(m_bar, PBM_GETPOS, 0, 0)) : 0;
}

void CFdtFloatBarControl::Update(XmlNode controlData)
{
    CBlockEvents block(&m_eventsBlocked);
    UpdateQuietly([&] {
        if (!controlData) _com_issue_error(E_POINTER);
        m_refreshing = false;
        // The attributes every control shares, as the label button reads them: the edit model
        // and the help key read the modified flag and the help context id of each control.
        ReadCommonAttributes(controlData, m_label);
        UpdateTexts(controlData);
        UpdateBar();
        UpdateLabelText(controlData, m_label);
        ReadEnabled(controlData);
        ApplyEnabled();
        ShowAll(ReadRuntimeFlag(controlData, L"./@visible"));
        UpdateStateIcon();
    });
}

void CFdtFloatBarControl::UpdateTexts(const XmlNode& controlData)
{
    const std::wstring unit = ReadAttribute(controlData, L"./@unit").value_or(L"");
    const auto show = [&](const wchar_t* xpath, std::wstring& kept, HWND window) {
        // A missing attribute keeps the earlier text. The unit is added only on screen; the kept
        // string stays bare so that Parse gets the number alone.
        if (const auto text = ReadAttribute(controlData, xpath)) {
            kept = *text;
            SetWindowTextIfWindow(window, kept + unit);
        }
    };
    show(L"./@value", m_value, m_valueText);
    show(L"./@min", m_min, m_minText);
    show(L"./@max", m_max, m_maxText);
}

void CFdtFloatBarControl::UpdateBar()
{
    const auto value = Parse(m_value);
    const auto minimum = Parse(m_min);
    const auto maximum = Parse(m_max);
    if (!value || !minimum || !maximum || !m_bar) return;
    ::SendMessage(m_bar, PBM_SETPOS, static_cast<WPARAM>(BarPosition(*value, *minimum, *maximum)), 0);
}

bool CFdtFloatBarControl::IsValueInRange() const
{
    const auto value = Parse(m_value);
    const auto minimum = Parse(m_min);
    const auto maximum = Parse(m_max);
    return value && minimum && maximum && *minimum <= *value && *value <= *maximum;
}

void CFdtFloatBarControl::UpdateStateIcon()
{
    FdtStateChoice choice = ChooseState(false);
    // Being out of range overrides ChooseState's choice, also when one of the three texts does not
    // parse. An unavailable parameter keeps the icon ChooseState gave it.
    if (IsAvailable() && !IsValueInRange()) {
        choice.kind = FdtControlState::SemanticError;
        choice.iconId = GetStateIconId(choice.kind);
        ITextResource* texts = m_controller ? m_controller->GetTextProvider() : nullptr;
        choice.tooltip = texts ? texts->GetTextByName(L"FdtFloatBarControl_Value_Out_Of_Range")
                               : L"##FdtFloatBarControl_Value_Out_Of_Range";
    }
    ShowState(m_stateIcon, choice);
}

void CFdtFloatBarControl::ShowAll(bool show)
{
    for (HWND window : {m_stateIcon, m_label, m_valueText, m_bar, m_minText, m_maxText})
        if (window) ::ShowWindow(window, show ? SW_SHOW : SW_HIDE);
}

RECT CFdtFloatBarControl::GetBoundingRect() const
{
    return GetWindowsRect({m_stateIcon, m_label, m_valueText, m_bar, m_minText, m_maxText});
}

void CFdtFloatBarControl::GetSize(int& width, int& height) const { GetRectSize(GetBoundingRect(), width, height); }

void CFdtFloatBarControl::GetPosition(int& x, int& y) const
{
    x = y = 0;
    if (m_stateIcon) ScreenToView(GetBoundingRect(), x, y);
}

void CFdtFloatBarControl::Move(int x, int y)
{
    MoveWindowsTo({m_stateIcon, m_label, m_valueText, m_bar, m_minText, m_maxText}, x, y);
}
