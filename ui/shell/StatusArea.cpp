/*
 * Turns state codes into icons, texts and tooltips in the panes of a status bar, with a progress
 * bar as a child window over one pane. Codes come straight through the setters or as names in an
 * XML notice, which OnUpdateUI translates first; the table lookups then feed ShowPane. The panes
 * are laid out again when the bar moves, the free text changes or the progress bar is shown or
 * hidden. Create has to run before a pane can show anything, though some codes and the free text
 * are stored without a window.
 */
#include "ui/shell/StatusArea.h"

#include <algorithm>
#include <array>

#include "dtm/interfaces/NotificationIds.h"
#include "platform/com/ComError.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/StatusBar.h"
#include "ui/shell/AreaWindow.h"
#include "ui/shell/ITextResource.h"
#include "ui/shell/IUIController.h"
#include "ui/shell/ResourceLibrary.h"
#include "ui/shell/UIEvents.h"
#include "ui/shell/UIUtilities.h"

namespace {

constexpr int kStatusBarId = 0xE801;
constexpr DWORD kStatusBarStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | SBARS_TOOLTIPS;
constexpr DWORD kProgressStyle = WS_CHILD | PBS_SMOOTH;
// Widths in pane order, not edges; the -1 lets the last pane run to the bar's right end. The nine
// others add up to 616 before borders.
constexpr std::array<int, CStatusArea::kPaneCount> kPaneWidths{120, 24, 136, 24, 24, 24, 24, 140, 100, -1};
// Communication activity: two icons shown in turn, one notice after the other.
constexpr int kCommunicationIcon = 16;
constexpr int kCommunicationIconAlternate = 44;
constexpr int kCommunicationText = 7;
constexpr int kDirectModeIcon = 15;
constexpr int kDirectModeText = 26;

// What a code shows in a pane: an icon number (0 none) and a text number (-1 none).
struct PaneLook {
    int icon;
    int text;
};
constexpr PaneLook kEmpty{0, -1};

// The connection code is the index. Code 1, which also stands in for unknown names and codes,
// shows icon 2 and text 1.
constexpr std::array<PaneLook, 6> kConnection{{{5, 0}, {2, 1}, {4, 41}, {3, 42}, {38, 43}, {1, 44}}};
constexpr std::array<PaneLook, 6> kDataTarget{{{6, 8}, {7, 9}, {8, 10}, {9, 11}, {39, 33}, {40, 34}}};
constexpr PaneLook kDataSetDiffers{41, 40};
// Only codes 0 to 2 have a look, so the initial value state 3 lies past the end and shows nothing.
constexpr std::array<PaneLook, 3> kValueState{{{29, 37}, {30, 35}, {31, 39}}};
// Six entries, so kNoDiagnosticStatus (6) is the first code past the end and gives the empty look.
constexpr std::array<PaneLook, 6> kDiagnosis{{{42, 18}, {12, 13}, {13, 14}, {35, 15}, {11, 16}, {36, 17}}};
// The user levels' texts are numbered in sequence: code 2 shows text 45 + 2 = 47.
constexpr int kFirstUserLevelText = 45;
constexpr int kUserLevelCount = 6;

// A code outside the table, negative ones included, gives the empty look instead of reading past
// the array.
template <std::size_t N>
PaneLook LookOf(const std::array<PaneLook, N>& table, int code)
{
    return code >= 0 && code < static_cast<int>(N) ? table[static_cast<std::size_t>(code)] : kEmpty;
}

// The match is exact and case-sensitive: "online" does not find "Online" and yields other.
int CodeOf(const std::wstring& text, std::initializer_list<std::pair<const wchar_t*, int>> table, int other)
{
    for (const auto& [name, code] : table)
        if (text == name) return code;
    return other;
}

}  // namespace

// The 1 selects the alternate message map, so the bar's messages are handled under ALT_MSG_MAP(1).
CStatusArea::CStatusArea() : m_statusBar(this, 1) {}

CStatusArea::~CStatusArea()
{
    HWND bar = m_statusBar.m_hWnd;
    if (bar && IsWindow(bar)) {
        KillTimer(bar, kCommunicationTimer);
        // The subclassing ends before the window does, so that the bar's last messages go to its
        // own procedure and not to an object being destroyed.
        m_statusBar.UnsubclassWindow(TRUE);
        // The progress bar is a child of the status bar and is destroyed with it.
        DestroyWindow(bar);
    }
}

HWND CStatusArea::Create(HWND parent)
{
    HWND bar = CreateWindowExW(0, STATUSCLASSNAMEW, L"", kStatusBarStyle, 0, 0, 0, 0, parent,
                               reinterpret_cast<HMENU>(static_cast<LONG_PTR>(kStatusBarId)), nullptr, nullptr);
    if (!bar) return nullptr;
    m_statusBar.SubclassWindow(bar);
    LayOutPanes();
    // On a first creation LayOutPanes had no progress bar to place yet, so the new window gets its
    // position here, two pixels inside the pane on each side.
    const RECT pane = PaneRect(kProgressPane);
    m_progressBar =
        CreateWindowExW(0, PROGRESS_CLASSW, L"", kProgressStyle, pane.left + 2, pane.top + 2,
                        pane.right - pane.left - 4, pane.bottom - pane.top - 4, bar, nullptr, nullptr, nullptr);
    m_diagnosticStatus = kNoDiagnosticStatus;
    return bar;
}

void CStatusArea::Move(int x, int y, int width, int height, bool repaint)
{
    if (!m_statusBar.m_hWnd) return;
    MoveWindow(m_statusBar.m_hWnd, x, y, width, height, repaint ? TRUE : FALSE);
    // The room left for the free text depends on the bar's width, so a move can change the other
    // panes too.
    LayOutPanes();
}

void CStatusArea::LayOutPanes()
{
    HWND bar = m_statusBar.m_hWnd;
    if (!bar) return;
    // Of the three values only the last is used: the gap between neighbouring panes.
    int borders[3] = {};
    SendMessageW(bar, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
    std::array<int, kPaneCount> widths = kPaneWidths;
    RECT client{};
    GetClientRect(bar, &client);
    // The text's width, its pane's margins and the size grip's room.
    constexpr int kFreeTextSlack = 24;
    const int needed = m_freeText.empty() ? 0 : MeasureTextWidth(bar, m_freeText) + kFreeTextSlack;
    int fixed = 0;
    for (int i = 0; i < kFreeTextPane; ++i) fixed += widths[static_cast<std::size_t>(i)] + borders[2];
    // With a client width of 700 and gaps of 2, the nine panes take 616 + 18 = 634 and leave 66; a
    // text that needs 150 is then 84 short.
    int missing = needed > 0 ? needed - std::max(static_cast<int>(client.right - client.left) - fixed, 0) : 0;
    // A text pane keeps at least an icon's room; the progress pane gives all of its while its bar
    // is hidden.
    constexpr int kNarrowest = 24;
    // The order decides who gives first. In that example a hidden progress pane gives 84 of its
    // 100 and the other three keep their widths.
    for (const int pane : {kProgressPane, kUserLevelPane, kDataTargetPane, kConnectionPane}) {
        if (pane == kProgressPane && m_progressShown) continue;
        int& width = widths[static_cast<std::size_t>(pane)];
        const int narrowest = pane == kProgressPane ? 0 : kNarrowest;
        // missing is negative when the text already fits; the clamp then takes nothing.
        const int taken = std::clamp(missing, 0, std::max(width - narrowest, 0));
        width -= taken;
        missing -= taken;
    }
    // SB_SETPARTS wants right edges, so the widths are summed up. With gaps of 2 the first three
    // are 120, 120 + 2 + 24 = 146 and 146 + 2 + 136 = 284.
    std::array<int, kPaneCount> edges{};
    for (int i = 0; i < kPaneCount; ++i) {
        const int width = widths[static_cast<std::size_t>(i)];
        edges[static_cast<std::size_t>(i)] = width < 0 ? -1
                                             : i == 0  ? width
                                                       : edges[static_cast<std::size_t>(i - 1)] + borders[2] + width;
    }
    SendMessageW(bar, SB_SETPARTS, kPaneCount, reinterpret_cast<LPARAM>(edges.data()));
    // Has to follow SB_SETPARTS, because the position is read back from the pane's new rectangle.
    PlaceProgressBar();
}

void CStatusArea::PlaceProgressBar()
{
    if (!m_progressBar) return;
    const RECT pane = PaneRect(kProgressPane);
    MoveWindow(m_progressBar, pane.left + 2, pane.top + 2, pane.right - pane.left - 4, pane.bottom - pane.top - 4,
               TRUE);
}

int CStatusArea::GetHeight() const { return WindowHeight(m_statusBar.m_hWnd); }

// Without a window the rectangle is all zeros.
RECT CStatusArea::PaneRect(int pane) const
{
    RECT r{};
    if (m_statusBar.m_hWnd) SendMessageW(m_statusBar.m_hWnd, SB_GETRECT, pane, reinterpret_cast<LPARAM>(&r));
    return r;
}

// A name that is not listed, the empty one included, becomes code 1.
int CStatusArea::ConnectionStateFromText(const std::wstring& state)
{
    return CodeOf(
        state, {{L"Online", 0}, {L"GoingOnline", 2}, {L"GoingOffline", 3}, {L"CommunicationSet", 4}, {L"Aborted", 5}},
        1);
}

// An unknown name counts as default, so it shows no icon.
int CStatusArea::DataSetStateFromText(const std::wstring& state)
{
    return CodeOf(state, {{L"default", 0}, {L"validModified", 1}, {L"invalidModified", 2}, {L"allDataLoaded", 3}}, 0);
}

int CStatusArea::UserLevelFromText(const std::wstring& level)
{
    return CodeOf(level,
                  {{L"observer", 0},
                   {L"operator", 1},
                   {L"maintenance", 2},
                   {L"planningEngineer", 3},
                   {L"administrator", 4},
                   {L"oemService", 5}},
                  -1);
}

// A negative number means no text; without a provider the result is empty for any number.
std::wstring CStatusArea::Text(int number) const
{
    if (number < 0 || !m_textProvider) return L"";
    return m_textProvider->GetTextById(static_cast<unsigned long>(number));
}

void CStatusArea::ClearPane(int pane)
{
    HWND bar = m_statusBar.m_hWnd;
    if (!bar) return;
    SendMessageW(bar, SB_SETTEXTW, static_cast<WPARAM>(pane), reinterpret_cast<LPARAM>(L""));
    SendMessageW(bar, SB_SETTIPTEXTW, static_cast<WPARAM>(pane), reinterpret_cast<LPARAM>(L""));
    SendMessageW(bar, SB_SETICON, static_cast<WPARAM>(pane), 0);
}

void CStatusArea::ShowPane(int pane, int icon, int text, int tooltip)
{
    // What is absent is not sent below, so without this the previous state's icon, text or tooltip
    // would stay.
    ClearPane(pane);
    HWND bar = m_statusBar.m_hWnd;
    if (!bar) return;
    if (icon > 0)
        SendMessageW(bar, SB_SETICON, static_cast<WPARAM>(pane), reinterpret_cast<LPARAM>(GetResourceIcon(icon)));
    if (text >= 0) {
        // The local keeps the characters alive while the message is being handled.
        const std::wstring shown = Text(text);
        SendMessageW(bar, SB_SETTEXTW, static_cast<WPARAM>(pane), reinterpret_cast<LPARAM>(shown.c_str()));
    }
    if (tooltip >= 0) {
        const std::wstring tip = Text(tooltip);
        SendMessageW(bar, SB_SETTIPTEXTW, static_cast<WPARAM>(pane), reinterpret_cast<LPARAM>(tip.c_str()));
    }
}

void CStatusArea::SetFreeText(const std::wstring& text)
{
    // Stored before the layout, which measures m_freeText to decide how much room the other panes
    // give up.
    m_freeText = text;
    LayOutPanes();
    ClearPane(kFreeTextPane);
    if (m_statusBar.m_hWnd)
        SendMessageW(m_statusBar.m_hWnd, SB_SETTEXTW, kFreeTextPane, reinterpret_cast<LPARAM>(text.c_str()));
}

void CStatusArea::SetConnectionState(int code)
{
    // The code is kept as given, even outside 0 to 5, while the pane then shows the look of code
    // 1.
    m_connectionState = code;
    const PaneLook look = LookOf(kConnection, code >= 0 && code < 6 ? code : 1);
    ShowPane(kConnectionPane, look.icon, look.text, -1);
}

void CStatusArea::SetDataSetState(int code)
{
    // Codes 0 and 3 leave the pane empty; any other code, even one no name maps to, shows the
    // icon.
    const bool differs = code != 0 && code != 3;
    ShowPane(kDataSetStatePane, differs ? kDataSetDiffers.icon : 0, -1, differs ? kDataSetDiffers.text : -1);
}

void CStatusArea::SetDataTarget(int code)
{
    const PaneLook look = LookOf(kDataTarget, code);
    ShowPane(kDataTargetPane, look.icon, look.text, -1);
}

void CStatusArea::SetDiagnosticStatus(int code)
{
    const PaneLook look = LookOf(kDiagnosis, code);
    // Each entry of the table has a non-zero icon, so icon 0 means a code outside it. Storing
    // kNoDiagnosticStatus then also turns clicks on the pane off.
    m_diagnosticStatus = look.icon ? code : kNoDiagnosticStatus;
    ShowPane(kDiagnosticPane, look.icon, -1, look.text);
}

void CStatusArea::SetValueState(int code)
{
    m_valueState = code;
    const PaneLook look = LookOf(kValueState, code);
    ShowPane(kValueStatePane, look.icon, -1, look.text);
}

void CStatusArea::SetUserLevel(int code)
{
    // The -1 that UserLevelFromText gives for an unknown name ends up here and empties the pane.
    const bool known = code >= 0 && code < kUserLevelCount;
    ShowPane(kUserLevelPane, 0, known ? kFirstUserLevelText + code : -1, -1);
}

void CStatusArea::SetDirectMode(bool on)
{
    ShowPane(kDirectModePane, on ? kDirectModeIcon : 0, -1, on ? kDirectModeText : -1);
}

// Each notice of activity turns the icon over, so that a run of notices makes it blink; the end
// of the activity leaves it shown a moment longer, so that a short exchange is seen at all.
void CStatusArea::SetCommunicating(bool communicating)
{
    HWND bar = m_statusBar.m_hWnd;
    if (!bar) return;
    if (!communicating) {
        SendMessageW(bar, SB_SETTEXTW, kCommunicationPane, reinterpret_cast<LPARAM>(L""));
        SendMessageW(bar, SB_SETTIPTEXTW, kCommunicationPane, reinterpret_cast<LPARAM>(L""));
        // The icon stays until OnTimer removes it 100 ms later; a further end notice before then
        // restarts the wait.
        SetTimer(bar, kCommunicationTimer, kCommunicationLinger, nullptr);
        return;
    }
    // A timer still pending from an earlier end would remove the icon in the middle of the new
    // activity.
    KillTimer(bar, kCommunicationTimer);
    const std::wstring tip = Text(kCommunicationText);
    SendMessageW(bar, SB_SETTIPTEXTW, kCommunicationPane, reinterpret_cast<LPARAM>(tip.c_str()));
    // The icon on show is itself the blink state. The turn relies on GetResourceIcon giving the
    // same handle for the same number; an empty pane starts with icon 16.
    const auto shown = reinterpret_cast<HICON>(SendMessageW(bar, SB_GETICON, kCommunicationPane, 0));
    const bool first = shown && shown == GetResourceIcon(kCommunicationIcon);
    const HICON next = GetResourceIcon(first ? kCommunicationIconAlternate : kCommunicationIcon);
    SendMessageW(bar, SB_SETICON, kCommunicationPane, reinterpret_cast<LPARAM>(next));
}

LRESULT CStatusArea::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& bHandled)
{
    if (wParam != kCommunicationTimer) {
        // Other timers belong to the status bar, so they are passed on to its own procedure.
        bHandled = FALSE;
        return 0;
    }
    // A window timer repeats until it is killed; this makes it fire once.
    KillTimer(m_statusBar.m_hWnd, kCommunicationTimer);
    SendMessageW(m_statusBar.m_hWnd, SB_SETICON, kCommunicationPane, 0);
    SendMessageW(m_statusBar.m_hWnd, SB_SETTIPTEXTW, kCommunicationPane, reinterpret_cast<LPARAM>(L""));
    return 0;
}

void CStatusArea::HideDataSetState()
{
    // Status notices leave the pane alone from now on, but a direct call of SetDataSetState still
    // changes it.
    m_showDataSetState = false;
    SetDataSetState(0);
}

void CStatusArea::ShowProgress(bool show)
{
    // Set before the layout, which takes width from the progress pane only while the flag is off.
    m_progressShown = show;
    LayOutPanes();
    if (m_progressBar) ShowWindow(m_progressBar, show ? SW_SHOW : SW_HIDE);
}

LRESULT CStatusArea::SendProgress(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Without a progress bar each of the progress calls does nothing and answers 0.
    return m_progressBar ? SendMessageW(m_progressBar, message, wParam, lParam) : 0;
}

void CStatusArea::SetProgressRange(int minimum, int maximum)
{
    // Both limits travel as 16-bit words, so they have to lie between 0 and 65535.
    SendProgress(PBM_SETRANGE, 0, MAKELPARAM(static_cast<WORD>(minimum), static_cast<WORD>(maximum)));
}

int CStatusArea::SetProgressPos(int position)
{
    // The control answers with the position it had before the change.
    return static_cast<int>(SendProgress(PBM_SETPOS, static_cast<WPARAM>(position), 0));
}

int CStatusArea::OffsetProgressPos(int delta)
{
    return static_cast<int>(SendProgress(PBM_DELTAPOS, static_cast<WPARAM>(delta), 0));
}

int CStatusArea::SetProgressStep(int step)
{
    return static_cast<int>(SendProgress(PBM_SETSTEP, static_cast<WPARAM>(step), 0));
}

void CStatusArea::SetVisible(bool visible)
{
    m_visible = visible;
    if (m_statusBar.m_hWnd) ShowWindow(m_statusBar.m_hWnd, visible ? SW_SHOW : SW_HIDE);
}

// A notice that is not a document changes nothing.
void CStatusArea::OnUpdateUI(int notificationId, const std::wstring& text)
{
    if (notificationId != NotificationId::StatusNotice) return;
    const XmlDocument notice = CreateXmlDocument(text);
    if (!notice) return;
    // An error while reading ends the handling there; panes already updated keep their new state.
    try {
        // An absent or empty attribute leaves its pane as it is, so a notice may carry just one of
        // the three.
        if (const std::wstring state = GetXmlNodeValue(notice, L"//@state", L""); !state.empty())
            SetConnectionState(ConnectionStateFromText(state));
        if (m_showDataSetState) {
            if (const std::wstring state = GetXmlNodeValue(notice, L"//@dataSetState", L""); !state.empty())
                SetDataSetState(DataSetStateFromText(state));
        }
        // Any value other than "1" counts as the end of the activity.
        if (const std::wstring busy = GetXmlNodeValue(notice, L"//@isCommunicating", L""); !busy.empty())
            SetCommunicating(busy == L"1");
    } catch (const _com_error&) {
    }
}

bool CStatusArea::IsDiagnosticClickable() const
{
    return m_diagnosticClickEnabled && m_diagnosticStatus != kNoDiagnosticStatus;
}

LRESULT CStatusArea::OnClick(int, LPNMHDR header, BOOL&)
{
    const auto* mouse = reinterpret_cast<const NMMOUSE*>(header);
    // dwItemSpec is the index of the clicked pane. TRUE tells the bar that the click needs no
    // default handling.
    if (mouse->dwItemSpec != kDiagnosticPane || !IsDiagnosticClickable() || !m_controller) return TRUE;
    CStatusAreaEventImpl event(kDiagnosticPane, m_diagnosticStatus);
    m_controller->DispatchEvent(event);
    return TRUE;
}

LRESULT CStatusArea::OnMouseMove(UINT, WPARAM, LPARAM lParam, BOOL& bHandled)
{
    // Left unhandled so that the bar still sees the mouse, which its tooltips depend on.
    bHandled = FALSE;
    if (!IsDiagnosticClickable()) return 0;
    // The casts to SHORT keep negative coordinates negative.
    const POINT at{static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam))),
                   static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)))};
    const RECT pane = PaneRect(kDiagnosticPane);
    if (at.x >= pane.left && at.x <= pane.right && at.y >= pane.top && at.y <= pane.bottom)
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
    return 0;
}
