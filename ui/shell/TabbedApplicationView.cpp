/*
 * Shows one of several pages in the display area of a tab control. CTabbedControl owns the pages;
 * SelectPage swaps the one that is enabled and visible, and LayoutCurrentPage fits it into place.
 * A click on a tab goes through OnSelChange, which selects the page and then calls the owner's
 * OnTabChanged; there the old page is deactivated, the new one activated and the controller told.
 * SelectPage alone sends no such notice. The dialog has to be initialised before pages are added,
 * since OnInitDialog creates the tab control they are inserted into.
 */
#include "ui/shell/TabbedApplicationView.h"

#include "platform/ui/Dialogs.h"
#include "platform/ui/Gdi.h"
#include "ui/shell/ApplicationViewBase.h"
#include "ui/shell/IUIController.h"
#include "ui/shell/UIEvents.h"

CTabbedControl::~CTabbedControl()
{
    m_pages.clear();
    FreeFonts();
}

void CTabbedControl::FreeFonts()
{
    for (HFONT& font : m_fonts) {
        if (font) DeleteObject(font);
        font = nullptr;
    }
}

int CTabbedControl::AddPage(const std::wstring& caption, std::unique_ptr<IApplicationView> page)
{
    if (!page) return -1;
    // A page starts disabled and hidden; SelectPage is what brings it into view.
    HWND window = page->GetWindow();
    ::EnableWindow(window, FALSE);
    ::ShowWindow(window, SW_HIDE);
    m_pages.push_back(std::move(page));
    // pszText is not const, so the caption is copied into a writable string.
    std::wstring text = caption;
    TCITEMW item;
    item.mask = TCIF_TEXT;
    item.pszText = text.data();
    const auto count = static_cast<int>(m_pages.size());
    const auto inserted = static_cast<int>(
        ::SendMessageW(m_hWnd, TCM_INSERTITEMW, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(&item)));
    if (inserted < 0) return inserted;
    // The first page is selected at once, so that the view does not stay empty until a click.
    if (count == 1) {
        SelectPage(0);
        return 0;
    }
    return count - 1;
}

void CTabbedControl::SelectPage(int index)
{
    // The -1 a tab control answers when nothing is selected is turned away here too.
    if (index < 0 || index >= static_cast<int>(m_pages.size()) || index == m_current) return;
    bool focusInside = false;
    if (m_currentWindow && ::IsWindow(m_currentWindow)) {
        // The focus is read before the old page is disabled and hidden, since that can take it
        // away.
        HWND focus = ::GetFocus();
        focusInside = focus && (focus == m_currentWindow || ::IsChild(m_currentWindow, focus));
        ::EnableWindow(m_currentWindow, FALSE);
        ::ShowWindow(m_currentWindow, SW_HIDE);
    }
    m_currentWindow = m_pages[static_cast<std::size_t>(index)]->GetWindow();
    m_current = index;
    // After a click the control has already moved its selection; a call from code has to move it.
    // TCM_SETCURSEL sends no TCN_SELCHANGE, so this does not lead back into OnSelChange.
    if (::SendMessageW(m_hWnd, TCM_GETCURSEL, 0, 0) != index) ::SendMessageW(m_hWnd, TCM_SETCURSEL, index, 0);
    ::EnableWindow(m_currentWindow, TRUE);
    ::ShowWindow(m_currentWindow, SW_SHOW);
    // Focus that was in the old page moves to the new page's first tab stop, or to the tab control
    // if there is none. Focus elsewhere is left alone.
    if (focusInside) {
        HWND first = ::GetNextDlgTabItem(m_currentWindow, nullptr, FALSE);
        ::SetFocus(first ? first : m_hWnd);
    }
    LayoutCurrentPage();
}

IApplicationView* CTabbedControl::GetCurrentPage() const
{
    return m_current >= 0 ? m_pages[static_cast<std::size_t>(m_current)].get() : nullptr;
}

RECT CTabbedControl::GetDisplayRect() const
{
    RECT r{};
    ::GetClientRect(m_hWnd, &r);
    if (r.right <= r.left || r.bottom <= r.top) return r;
    RECT tab{};
    ::SendMessageW(m_hWnd, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tab));
    const auto rows = static_cast<LONG>(::SendMessageW(m_hWnd, TCM_GETROWCOUNT, 0, 0));
    const LONG h = tab.bottom - tab.top;
    const LONG w = tab.right - tab.left;
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE));
    // On the strip's side the margin is taken back below and kStripExtra stands in its place: one
    // row 20 high on top gives top = 3 + (5 + 20 - 3) = 25, with the other sides 3 in.
    r.left += kMargin;
    r.top += kMargin;
    r.right -= kMargin;
    r.bottom -= kMargin;
    // TCS_BOTTOM and TCS_RIGHT are the same bit, so TCS_VERTICAL has to be tested first to know
    // which is meant.
    if (!(style & TCS_VERTICAL)) {
        if (style & TCS_BOTTOM)
            r.bottom -= kStripExtra + rows * h - kMargin;
        else
            r.top += kStripExtra + rows * h - kMargin;
    } else if (style & TCS_RIGHT) {
        r.right -= kStripExtra + rows * w - kMargin;
    } else {
        r.left += kStripExtra + rows * w - kMargin;
    }
    return r;
}

void CTabbedControl::LayoutCurrentPage()
{
    if (!m_currentWindow || !::IsWindow(m_currentWindow)) return;
    const RECT r = GetDisplayRect();
    // The page is a sibling of the tab control, so the display area is mapped to their parent;
    // it goes above the tab control, which would otherwise paint over it.
    POINT origin{r.left, r.top};
    ::MapWindowPoints(m_hWnd, ::GetParent(m_currentWindow), &origin, 1);
    ::SetWindowPos(m_currentWindow, HWND_TOP, origin.x, origin.y, r.right - r.left, r.bottom - r.top, SWP_SHOWWINDOW);
    ::InvalidateRect(m_currentWindow, nullptr, TRUE);
}

LRESULT CTabbedControl::OnCreate(UINT message, WPARAM wParam, LPARAM lParam, BOOL&)
{
    // The system tab control has to finish its own creation before it is sent a font.
    const LRESULT created = DefWindowProc(message, wParam, lParam);
    NONCLIENTMETRICSW metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
        LOGFONTW font = metrics.lfMessageFont;
        m_fonts[0] = CreateFontIndirectW(&font);
        // Angles are in tenths of a degree: 900 is a quarter turn for tabs on the left, 2700 three
        // quarters for tabs on the right.
        font.lfEscapement = font.lfOrientation = 900;
        m_fonts[1] = CreateFontIndirectW(&font);
        font.lfEscapement = font.lfOrientation = 2700;
        m_fonts[2] = CreateFontIndirectW(&font);
    }
    const auto style = static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE));
    HFONT chosen = !(style & TCS_VERTICAL) ? m_fonts[0] : (style & TCS_RIGHT) ? m_fonts[2] : m_fonts[1];
    ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(chosen), TRUE);
    return created;
}

LRESULT CTabbedControl::OnWindowPosChanged(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    LayoutCurrentPage();
    // The tab control still needs this message, from which the default handling produces WM_SIZE.
    bHandled = FALSE;
    return 0;
}

LRESULT CTabbedControl::OnSelChange(int, LPNMHDR, BOOL&)
{
    // Fetched first, because SelectPage changes what GetCurrentPage returns.
    IApplicationView* old = GetCurrentPage();
    SelectPage(static_cast<int>(::SendMessageW(m_hWnd, TCM_GETCURSEL, 0, 0)));
    if (m_owner) m_owner->OnTabChanged(GetCurrentPage(), old);
    if (m_currentWindow) ::InvalidateRect(m_currentWindow, nullptr, TRUE);
    LayoutCurrentPage();
    return 0;
}

CGenericTabbedApplicationView::~CGenericTabbedApplicationView()
{
    // Takes the tab control's window down while m_tabs still exists to receive its last messages.
    if (m_hWnd && ::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

const DialogTemplate& CGenericTabbedApplicationView::GetDialogTemplate()
{
    static const DialogTemplate dialog = ApplicationViewDetail::ViewTemplate(0);
    return dialog;
}

void CGenericTabbedApplicationView::Activate()
{
    m_active = true;
    // With no old page given, nothing is deactivated.
    OnTabChanged(m_tabs.GetCurrentPage(), nullptr);
}

void CGenericTabbedApplicationView::Deactivate()
{
    m_active = false;
    if (IApplicationView* page = m_tabs.GetCurrentPage()) page->Deactivate();
}

void CGenericTabbedApplicationView::UpdateFromViewData(const std::wstring& viewData)
{
    if (IApplicationView* page = m_tabs.GetCurrentPage()) page->UpdateFromViewData(viewData);
}

int CGenericTabbedApplicationView::GetState() const
{
    int state = 0;
    // Hidden pages count too: states 0, 2 and 1 give 2, and no pages give 0.
    for (const auto& page : m_tabs.GetPages()) state = std::max(state, page->GetState());
    return state;
}

void CGenericTabbedApplicationView::OnUpdateUI(int notificationId, const std::wstring& text)
{
    if (IApplicationView* page = m_tabs.GetCurrentPage()) page->OnUpdateUI(notificationId, text);
}

// Without pages there is no list of the current page: the view's own list without controls.
std::wstring CGenericTabbedApplicationView::GetListOfControls() const
{
    if (IApplicationView* page = m_tabs.GetCurrentPage()) return page->GetListOfControls();
    return ApplicationViewDetail::ListOfControls(m_viewId, {});
}

void CGenericTabbedApplicationView::RefreshControlsEnabled()
{
    for (const auto& page : m_tabs.GetPages()) page->RefreshControlsEnabled();
}

ViewSummarizedInfo CGenericTabbedApplicationView::GetSummary() const
{
    ViewSummarizedInfo summary;
    for (const auto& page : m_tabs.GetPages()) {
        const ViewSummarizedInfo own = page->GetSummary();
        // The comparison is strict, so of pages with equal states the first supplies the summary.
        if (own.state > summary.state) summary = own;
    }
    summary.viewId = m_viewId;
    return summary;
}

// The event goes out last, when the new page is already active, and carries the page's id and not
// this view's.
void CGenericTabbedApplicationView::OnTabChanged(IApplicationView* newPage, IApplicationView* oldPage)
{
    if (oldPage) oldPage->Deactivate();
    if (!newPage) return;
    newPage->Activate();
    if (!m_controller) return;
    CViewActivatedEventImpl activated(static_cast<int>(newPage->GetViewId()));
    m_controller->DispatchEvent(activated);
}

LRESULT CGenericTabbedApplicationView::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&)
{
    RECT empty{};
    // The empty rectangle will do, because OnSize gives the control its size.
    m_tabs.Create(m_hWnd, empty, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_TABSTOP);
    m_tabs.SetOwner(this);
    return TRUE;
}

LRESULT CGenericTabbedApplicationView::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    // WM_SIZE can arrive before OnInitDialog has created the tab control.
    if (m_tabs.m_hWnd) ::SetWindowPos(m_tabs.m_hWnd, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER);
    return 0;
}

LRESULT CGenericTabbedApplicationView::OnHelp(UINT, WPARAM, LPARAM lParam, BOOL&)
{
    const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
    // Help is requested under this view's id, whichever page is on show.
    if (m_controller && info) m_controller->ShowHelp(static_cast<int>(m_viewId), info->dwContextId);
    return TRUE;
}
