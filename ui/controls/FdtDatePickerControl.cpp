/*
 * Lets the user pick a date, checks it and sends it to the edit model. Update reads the parameter,
 * rebuilds the validator and keeps in m_lastShown what the picker then holds. OnDateTimeChange
 * only marks a different day in m_changed; closing the calendar, losing the focus or Enter then
 * leads through CommitIfValid to Commit, which dispatches the event. m_eventsBlocked holds commits
 * back while Update writes, and m_changed, m_hasFocus and m_enter decide whether Update may write
 * at all. Create must come first, since the message handlers run only once the picker is
 * subclassed.
 */
#include "ui/controls/FdtDatePickerControl.h"

#include <chrono>
#include <cstdio>

#include "platform/com/ComError.h"
#include "platform/ui/Gdi.h"
#include "ui/controls/BlockEvents.h"
#include "ui/edit/ValidatorFactory.h"
#include "ui/shell/ITextResource.h"
#include "ui/shell/IUIController.h"
#include "ui/shell/ResourceLibrary.h"
#include "ui/shell/UIEvents.h"
#include "ui/shell/UIUtilities.h"

namespace {

constexpr DWORD kLabelStyle = 0x52000000;      // child, visible, clip children
constexpr DWORD kStateIconStyle = 0x50000103;  // child, visible, notify, icon
constexpr DWORD kPickerStyle = 0x52010000;     // child, visible, clip children, tab stop
constexpr int kStateIconSize = 16;
// The message of a date text that names no day, from the DTM's language table; "{date}" stands
// for the text. The English text serves where the DTM has none.
constexpr wchar_t kNoValidDateKey[] = L"FdtDatePickerControl_No_Valid_Date";
constexpr wchar_t kNoValidDateFallback[] = L"The date '{date}' is no valid date.";
constexpr wchar_t kMissingTextMarker[] = L"##";

// Compares the day alone, because a SYSTEMTIME also carries a weekday and a time of day, which may
// differ between two readings of the same date.
bool SameDay(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    return a.wYear == b.wYear && a.wMonth == b.wMonth && a.wDay == b.wDay;
}

// Set for the length of a scope, however it is left.
class CFlagScope {
public:
    explicit CFlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    CFlagScope(const CFlagScope&) = delete;
    CFlagScope& operator=(const CFlagScope&) = delete;
    // Clears the flag instead of restoring its earlier value, so two scopes on one flag must not
    // be nested: the inner one would end both.
    ~CFlagScope() { flag_ = false; }

private:
    bool& flag_;
};

}  // namespace

CFdtDatePickerControl::CFdtDatePickerControl(int controlId, IApplicationView* ownerView, IUIController* controller,
                                             bool iconTooltipEnabled, bool showInstanceDatasetIcon)
    : CFdtControlBase(controlId, ownerView, controller, iconTooltipEnabled, showInstanceDatasetIcon)
{
    m_labelWidth = 160;  // fixed: not the view's default label width
    m_labelHeight = 32;
    m_gapBeforeStateIcon = 0;
    m_gapAfterStateIcon = 10;
    m_controlWidth = 150;
    m_controlHeight = 24;
}

CFdtDatePickerControl::~CFdtDatePickerControl()
{
    DestroyWindows();
    for (HBRUSH brush : {m_faceBrush, m_windowBrush})
        if (brush) DeleteObject(brush);
}

void CFdtDatePickerControl::Create()
{
    if (IsAttached()) return;
    const HWND parent = GetParentWindow();
    m_label = CreateChildWindow(L"STATIC", kLabelStyle, 0, 0, m_labelWidth, m_labelHeight, parent);
    // With the constructor's sizes the icon stands at x 0 + 160 = 160 and the picker at 160 + 10 +
    // 16 = 186.
    const int iconX = m_gapBeforeStateIcon + m_labelWidth;
    m_stateIcon = CreateChildWindow(L"STATIC", kStateIconStyle, 0, iconX, kStateIconSize, kStateIconSize, parent);
    SetStateIcon(m_stateIcon, GetResourceIcon(GetStateIconId(FdtControlState::None)));
    const HWND picker =
        CreateChildWindow(DATETIMEPICK_CLASSW, kPickerStyle, WS_EX_CLIENTEDGE,
                          iconX + m_gapAfterStateIcon + kStateIconSize, m_controlWidth, m_controlHeight, parent);
    if (picker) {
        SubclassWindow(picker);
        ShowWindow(SW_SHOW);
    }
    if (!m_faceBrush) m_faceBrush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    if (!m_windowBrush) m_windowBrush = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
}

void CFdtDatePickerControl::DestroyWindows()
{
    if (IsAttached()) return;
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        // UnsubclassWindow clears m_hWnd, so the handle is kept for DestroyWindow.
        const HWND picker = m_hWnd;
        UnsubclassWindow();
        ::DestroyWindow(picker);
    }
    for (HWND* window : {&m_label, &m_stateIcon}) {
        if (::IsWindow(*window)) ::DestroyWindow(*window);
        *window = nullptr;
    }
}

std::optional<SYSTEMTIME> CFdtDatePickerControl::ParseDate(const std::wstring& text)
{
    int year = 0;
    int month = 0;
    int day = 0;
    if (std::swscanf(text.c_str(), L"%4d-%2d-%2d", &year, &month, &day) != 3) return std::nullopt;
    // The picker's calendar starts in 1601.
    if (year < 1601 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    using namespace std::chrono;
    // The range tests above let 2023-02-29 through; only the calendar check knows that February
    // 2023 has 28 days. They must come first, since a negative number would not survive the cast
    // to unsigned.
    if (!year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                        std::chrono::day{static_cast<unsigned>(day)}}
             .ok())
        return std::nullopt;
    SYSTEMTIME date{};
    date.wYear = static_cast<WORD>(year);
    date.wMonth = static_cast<WORD>(month);
    date.wDay = static_cast<WORD>(day);
    return date;
}

std::wstring CFdtDatePickerControl::FormatDate(const SYSTEMTIME& date)
{
    wchar_t text[16];
    std::swprintf(text, std::size(text), L"%04d-%02d-%02d", date.wYear, date.wMonth, date.wDay);
    return text;
}

std::optional<SYSTEMTIME> CFdtDatePickerControl::GetDate() const
{
    SYSTEMTIME date{};
    if (!m_hWnd || ::SendMessage(m_hWnd, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&date)) != GDT_VALID)
        return std::nullopt;
    return date;
}

void CFdtDatePickerControl::ShowDate(const std::optional<SYSTEMTIME>& date)
{
    if (!m_hWnd) return;
    SYSTEMTIME shown = date.value_or(SYSTEMTIME{});
    ::SendMessage(m_hWnd, DTM_SETSYSTEMTIME, date ? GDT_VALID : GDT_NONE, reinterpret_cast<LPARAM>(&shown));
}

std::wstring CFdtDatePickerControl::NoValidDateText(const std::wstring& value) const
{
    ITextResource* texts = m_controller ? m_controller->GetTextProvider() : nullptr;
    std::wstring text = texts ? texts->GetTextByName(kNoValidDateKey) : std::wstring();
    if (text.empty() || text.starts_with(kMissingTextMarker)) text = kNoValidDateFallback;
    return StrReplace(text, L"{date}", value);
}

void CFdtDatePickerControl::ReadValue(const XmlNode& controlData)
{
    const auto value = ReadAttribute(controlData, L"./@value");
    // An update without a value attribute leaves the picker, m_stored and an earlier m_dateError
    // as they were.
    if (!value) return;
    m_stored = ParseDate(*value);
    m_dateError = m_stored ? std::wstring() : NoValidDateText(*value);
    ShowDate(m_stored);
}

void CFdtDatePickerControl::Update(XmlNode controlData)
{
    if (!controlData) _com_issue_error(E_POINTER);
    CBlockEvents block(&m_eventsBlocked);
    // The user's date in the focused, enabled picker stays until the user is done with it, and so
    // does a date left unsent for a dialog.
    if ((m_hasFocus || m_changed) && IsEnabled() && !m_enter) return;
    // The validator is rebuilt from this update's data before UpdateStateIcon, which checks the
    // shown date against it. Without a controller there is none, and Validate accepts the date.
    m_validator = m_controller
                      ? CValidatorFactory::Instance().CreateValidator(controlData, m_controller->GetTextProvider(),
                                                                      m_controller->GetCustomValidatorFactory())
                      : nullptr;
    ReadAvailable(controlData);
    ReadValue(controlData);
    ReadSemanticError(controlData);
    // An error sent by the DTM wins; the message for the unreadable date is used only when there
    // is none.
    if (!HasSemanticError() && !m_dateError.empty()) SetSemanticError(m_dateError);
    ReadEnabled(controlData);
    ApplyEnabled();
    UpdateTooltip(controlData, m_hWnd);
    UpdateLabelText(controlData, m_label);
    ReadModified(controlData);
    UpdateStateIcon();
    m_lastShown = GetDate();
    if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
    m_changed = false;
}

bool CFdtDatePickerControl::Validate()
{
    const auto date = GetDate();
    // No validator or no date counts as valid, and the message of an earlier check is dropped.
    if (!m_validator || !date) {
        m_validationText.clear();
        return true;
    }
    const bool valid = m_validator->Validate(_variant_t(FormatDate(*date)));
    m_validationText = valid ? std::wstring() : m_validator->GetMessage();
    return valid;
}

void CFdtDatePickerControl::UpdateStateIcon()
{
    FdtStateChoice choice = ChooseState(m_modified);
    // A failed check replaces whatever ChooseState picked, except for a parameter that is not
    // available.
    if (choice.kind != FdtControlState::NotAvailable && !Validate())
        choice = {FdtControlState::SemanticError, GetStateIconId(FdtControlState::SemanticError), m_validationText};
    ShowState(m_stateIcon, choice);
}

void CFdtDatePickerControl::Commit()
{
    if (!m_controller || m_eventsBlocked) return;
    const auto date = GetDate();
    if (!date) return;  // no date chosen: nothing to send
    // The event carries the result of the check, so a direct call to Commit can send a date that
    // fails it; CommitIfValid does not.
    CGenericSetEventImpl event(ControlEventSource{GetViewId(), GetControlId(), GetTag()}, FormatDate(*date), Validate(),
                               GetShowInstanceDatasetIcon());
    // m_changed is still true here, so an Update that arrives during the dispatch is turned away
    // while the control is enabled, unless OnKeyUp has set m_enter.
    m_controller->DispatchEvent(event);
    // This date has gone to the DTM; leaving the field afterwards does not send it again.
    m_lastShown = date;
    m_changed = false;
    if (event.IsRejected()) {
        SetSemanticError(event.GetEditError());
        UpdateStateIcon();
    }
}

void CFdtDatePickerControl::CommitIfValid()
{
    // The icon comes first so that a failing date shows its message even though nothing is sent.
    // m_changed then stays true, which keeps later updates from overwriting that date while the
    // control is enabled.
    UpdateStateIcon();
    if (Validate()) Commit();
}

LRESULT CFdtDatePickerControl::OnSetFocus(UINT, WPARAM, LPARAM, BOOL& handled)
{
    m_hasFocus = true;
    // Passes the message on to the picker, which needs it to track and draw its own focus.
    handled = FALSE;
    return 0;
}

LRESULT CFdtDatePickerControl::OnKillFocus(UINT, WPARAM to, LPARAM, BOOL& handled)
{
    m_hasFocus = false;
    if (IsEnabled() && m_changed && KeyboardMovedOn(m_hWnd, reinterpret_cast<HWND>(to))) CommitIfValid();
    handled = FALSE;
    return 0;
}

LRESULT CFdtDatePickerControl::OnKey(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // The message map sets handled to TRUE before the call, so leaving it alone swallows the key
    // and a disabled picker cannot be typed into.
    if (IsEnabled()) handled = FALSE;
    return 0;
}

LRESULT CFdtDatePickerControl::OnKeyUp(UINT, WPARAM key, LPARAM, BOOL&)
{
    if (IsEnabled() && key == VK_RETURN && m_changed) {
        // After Enter the focus is still in the field, which would make Update return early. The
        // flag lets an update through for the length of the commit, and the scope clears it even
        // if the commit throws.
        CFlagScope enter(m_enter);
        CommitIfValid();
    }
    return 0;
}

LRESULT CFdtDatePickerControl::OnEraseBackground(UINT, WPARAM dc, LPARAM, BOOL&)
{
    RECT client{};
    GetClientRect(&client);
    FillRect(reinterpret_cast<HDC>(dc), &client, IsEnabled() ? m_windowBrush : m_faceBrush);
    return TRUE;
}

LRESULT CFdtDatePickerControl::OnDateTimeChange(int, LPNMHDR header, BOOL&)
{
    if (!IsEnabled()) return 0;
    const auto& change = *reinterpret_cast<const NMDATETIMECHANGE*>(header);
    // Going back to the last shown day clears the mark: a step from 2024-05-06 to 2024-05-07 sets
    // it, the step back unsets it, and nothing is sent.
    m_changed = change.dwFlags == GDT_VALID && (!m_lastShown || !SameDay(change.st, *m_lastShown));
    return 0;
}

LRESULT CFdtDatePickerControl::OnCloseUp(int, LPNMHDR, BOOL&)
{
    // ApplyEnabled leaves the window itself enabled, so the mouse can still open the calendar of a
    // disabled control.
    if (!IsEnabled())
        ShowDate(m_stored);  // a disabled picker keeps no change
    else if (!m_eventsBlocked && m_changed)
        CommitIfValid();
    return 0;
}

RECT CFdtDatePickerControl::GetBoundingRect() const { return GetWindowsRect({m_label, m_stateIcon, m_hWnd}); }

void CFdtDatePickerControl::GetSize(int& width, int& height) const { GetRectSize(GetBoundingRect(), width, height); }

void CFdtDatePickerControl::GetPosition(int& x, int& y) const
{
    x = y = 0;
    if (!m_hWnd && !m_label) return;
    ScreenToView(GetBoundingRect(), x, y);
}

void CFdtDatePickerControl::Move(int x, int y) { MoveWindowsTo({m_label, m_stateIcon, m_hWnd}, x, y); }
