/*
 * Builds a white page out of static child windows, fills it from the DTM's items and the about
 * page, and opens the company's home page on a click or a key. Create makes the window with empty
 * items; Init then takes the DTM's services and calls Fill, which writes the texts and ends in
 * Layout, so Create has to come before Init for the page to show them. WindowProc finds the object
 * through the window's user data and hands messages to Handle, while LinkProc sits on the link for
 * its keys and painting. A null m_hWnd means there is no window.
 */
#include "ui/about/AboutControl.h"

#include <algorithm>
#include <cwchar>

#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/UrlOpener.h"
#include "ui/about/AboutPage.h"

namespace {

constexpr wchar_t kWindowClass[] = L"OrrickAboutControl";
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kLinkBlue = RGB(0, 102, 204);
constexpr int kMargin = 12;
// A fixed pixel height, not measured from the fonts: a larger font for the title, version, label,
// link or note needs a larger value here.
constexpr int kLineHeight = 18;
constexpr int kGap = 4;

void RegisterWindowClass(WNDPROC procedure)
{
    WNDCLASSEXW windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.lpszClassName = kWindowClass;
    RegisterClassExW(&windowClass);  // a second control finds its class registered
}

void Place(HWND item, int x, int y, int width, int height)
{
    // A narrow window can make Layout's widths negative: 100 wide with the title starting at 136
    // gives 100 - 136 - 12 = -48, which becomes 0.
    MoveWindow(item, x, y, std::max(width, 0), std::max(height, 0), TRUE);
}

// The tag of the about page's part in the DTM's language, from the DTM's language id (its
// primary language), for the languages the DTM speaks; empty for another.
std::wstring LanguageTagOf(const std::wstring& languageId)
{
    // The low ten bits are the primary language, so 1031 (0x407) gives 0x07 and "de", and 2057
    // (0x809) gives 0x09 and "en". Text that is no number reads as 0 and gives the empty tag.
    switch (std::wcstol(languageId.c_str(), nullptr, 10) & 0x3FF) {
    case 0x07: return L"de";
    case 0x09: return L"en";
    default: return L"";
    }
}

std::wstring Joined(const std::vector<std::wstring>& paragraphs)
{
    std::wstring text;
    for (const std::wstring& paragraph : paragraphs) text += (text.empty() ? L"" : L"\n\n") + paragraph;
    return text;
}

}  // namespace

CAboutControl::~CAboutControl()
{
    // If the window has already gone, WM_NCDESTROY has freed the drawing objects and set them to
    // null, and the second call below does nothing.
    DeactivateInPlace();
    FreeDrawingObjects();
}

void CAboutControl::FreeDrawingObjects()
{
    for (HGDIOBJ object : {static_cast<HGDIOBJ>(m_logo), static_cast<HGDIOBJ>(m_titleFont),
                           static_cast<HGDIOBJ>(m_linkFont), static_cast<HGDIOBJ>(m_background)})
        if (object) DeleteObject(object);
    // Set to null because both the destructor and WM_NCDESTROY come through here; a handle left
    // behind would be deleted twice.
    m_logo = nullptr;
    m_titleFont = nullptr;
    m_linkFont = nullptr;
    m_background = nullptr;
}

HWND CAboutControl::Create(HWND parent, RECT& position)
{
    RegisterWindowClass(&CAboutControl::WindowProc);
    // The returned handle is not needed: WindowProc stores it in m_hWnd during WM_NCCREATE, from
    // the `this` passed as the last argument. A creation that fails later clears it again through
    // WM_NCDESTROY, so the test below covers both cases.
    CreateWindowExW(0, kWindowClass, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, position.left, position.top,
                    position.right - position.left, position.bottom - position.top, parent, nullptr, nullptr, this);
    if (!m_hWnd) return nullptr;
    CreateItems();
    Layout();
    return m_hWnd;
}

BOOL CAboutControl::ProcessWindowMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    // Handle works on m_hWnd and not on the window passed in, so without a window the message is
    // reported as not handled.
    if (!m_hWnd) return FALSE;
    result = Handle(message, wParam, lParam);
    return TRUE;
}

HRESULT CAboutControl::Init(BSTR invokeId, BSTR, IDtm* dtm, VARIANT_BOOL* result)
{
    // The result says whether the DTM offers its services, while the call itself returns S_OK
    // either way. A failed registration does not turn it to FALSE; it only leaves m_registered
    // false, so that PrepareToRelease has nothing to unregister.
    if (result) *result = VARIANT_FALSE;
    m_invokeId = BstrText(invokeId);
    m_services = nullptr;
    if (dtm) ComPtr<IDtm>(dtm).As(m_services);
    if (m_services) {
        VARIANT_BOOL registered = VARIANT_FALSE;
        m_services->RegisterActiveXControl(_bstr_t(kProgId), _bstr_t(m_invokeId.c_str()), this, VARIANT_FALSE,
                                           &registered);
        m_registered = registered == VARIANT_TRUE;
    }
    Fill();
    if (result && m_services) *result = VARIANT_TRUE;
    return S_OK;
}

HRESULT CAboutControl::PrepareToRelease(VARIANT_BOOL* result)
{
    // Checked before anything is let go, so a call without a result pointer leaves the
    // registration as it was. A repeated call finds no services, skips the unregistering and still
    // answers TRUE.
    if (!result) return E_POINTER;
    if (m_services && m_registered) {
        VARIANT_BOOL done = VARIANT_FALSE;
        m_services->UnregisterActiveXControl(_bstr_t(m_invokeId.c_str()), VARIANT_FALSE, &done);
    }
    m_registered = false;
    // From here on DtmItem gives empty texts and DtmText the English ones, so a click on the link
    // still works, with its note in English.
    m_services = nullptr;
    *result = VARIANT_TRUE;
    return S_OK;
}

HWND CAboutControl::ItemWindow(int id) const { return m_hWnd ? GetDlgItem(m_hWnd, id) : nullptr; }

void CAboutControl::CreateItems()
{
    struct ItemStyle {
        int id;
        DWORD style;
    };
    // SS_NOTIFY makes the logo and the link report clicks and take part in mouse hit testing,
    // which the hand cursor needs too. SS_NOPREFIX keeps an ampersand in a text or address from
    // turning into an underline.
    const ItemStyle items[] = {{kLogo, SS_BITMAP | SS_NOTIFY},
                               {kTitle, SS_LEFT | SS_NOPREFIX},
                               {kVersion, SS_LEFT | SS_NOPREFIX},
                               {kText, SS_LEFT | SS_NOPREFIX},
                               {kLink, SS_LEFT | SS_NOPREFIX | SS_NOTIFY},
                               {kNote, SS_LEFT | SS_NOPREFIX},
                               {kHomePage, SS_LEFT | SS_NOPREFIX}};
    const auto font = reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT));
    for (const ItemStyle& item : items) {
        // The id travels in the menu argument, as is usual for a child window, and is what
        // ItemWindow looks up. The items start with no size; Layout gives them their places.
        HWND window = CreateWindowExW(0, WC_STATIC, L"", WS_CHILD | WS_VISIBLE | item.style, 0, 0, 0, 0, m_hWnd,
                                      reinterpret_cast<HMENU>(static_cast<LONG_PTR>(item.id)), nullptr, nullptr);
        SendMessageW(window, WM_SETFONT, font, FALSE);
    }
    // The negative height asks for a character height of 16 units, not a cell height. WM_SETFONT
    // does not hand the font over, so m_titleFont has to be kept as long as the item uses it.
    m_titleFont = CreateFontW(-16, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, L"Tahoma");
    SendMessageW(ItemWindow(kTitle), WM_SETFONT, reinterpret_cast<WPARAM>(m_titleFont), FALSE);
    // A link is underlined (and blue, WM_CTLCOLORSTATIC).
    LOGFONTW link{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof(link), &link);
    link.lfUnderline = TRUE;
    m_linkFont = CreateFontIndirectW(&link);
    SendMessageW(ItemWindow(kLink), WM_SETFONT, reinterpret_cast<WPARAM>(m_linkFont), FALSE);
    m_background = CreateSolidBrush(kWhite);
    const HWND linkItem = ItemWindow(kLink);
    // The static's own procedure has to be saved before it is replaced, since LinkProc passes on
    // to it what it does not handle itself.
    m_linkProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(linkItem, GWLP_WNDPROC));
    SetWindowLongPtrW(linkItem, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CAboutControl::LinkProc));
}

// The item's text; empty for one the DTM does not answer.
std::wstring CAboutControl::DtmItem(const wchar_t* name) const
{
    if (!m_services) return {};
    _variant_t value;
    if (FAILED(m_services->GetItem(_bstr_t(name), &value))) return {};
    _variant_t text;
    // Brings a value of another type, such as a number, to text; a value that cannot be converted
    // counts as no answer.
    if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR))) return {};
    return BstrText(text.bstrVal);
}

// The key's text in the DTM's language; the English one where the DTM has none ("##" and the key).
std::wstring CAboutControl::DtmText(const wchar_t* key, const wchar_t* english) const
{
    _bstr_t text;
    if (!m_services || FAILED(m_services->GetText(_bstr_t(key), text.GetAddress()))) return english;
    const std::wstring found = text.str();
    // An answer such as "##ABOUTUI_VERSION" is therefore never shown; the caller's English text
    // takes its place.
    return found.empty() || found.rfind(L"##", 0) == 0 ? english : found;
}

void CAboutControl::Fill()
{
    if (!m_hWnd) return;
    // An unknown language gives an empty tag, and ReadAboutPage then falls back on the page's own
    // language or its first.
    const AboutPage page = ReadAboutPage(DtmItem(L"ABOUT_VIEW_URL"), LanguageTagOf(DtmItem(L"LanguageCode")));
    const std::wstring version = DtmItem(L"DTMVersion");
    m_homePage = DtmItem(L"CompanyHomePageURL");
    SetLogo(DtmItem(L"CompanyLogoPath"));
    SetWindowTextW(ItemWindow(kTitle), page.title.c_str());
    SetWindowTextW(ItemWindow(kVersion),
                   version.empty() ? L"" : (DtmText(L"ABOUTUI_VERSION", L"Version") + L" " + version).c_str());
    // The joined text is a temporary, but it lives until the whole call has returned, so its
    // pointer stays valid for SetWindowTextW. A page that could not be read shows its reason here.
    SetWindowTextW(ItemWindow(kText), page.error.empty() ? Joined(page.paragraphs).c_str() : page.error.c_str());
    SetWindowTextW(ItemWindow(kHomePage),
                   m_homePage.empty() ? L"" : DtmText(L"ABOUTUI_HOME_PAGE", L"Home page:").c_str());
    SetWindowTextW(ItemWindow(kLink), m_homePage.c_str());
    // Only a link that leads somewhere is a stop of the keyboard.
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(ItemWindow(kLink), GWL_STYLE));
    // WS_TABSTOP is what FirstStop searches for, so this bit decides whether the page takes the
    // keyboard to the link or keeps it.
    SetWindowLongPtrW(ItemWindow(kLink), GWL_STYLE, m_homePage.empty() ? style & ~WS_TABSTOP : style | WS_TABSTOP);
    SetWindowTextW(ItemWindow(kNote), L"");
    // Has to come last: the logo's size and the texts set above decide where the items go and how
    // large they are.
    Layout();
}

void CAboutControl::SetLogo(const std::wstring& path)
{
    if (m_logo) DeleteObject(m_logo);
    m_logo = nullptr;
    // Reset before loading, so that a missing or unreadable logo counts as 0 by 0 and Layout moves
    // the title to the left margin.
    m_logoSize = {};
    if (!path.empty())
        m_logo = static_cast<HBITMAP>(
            LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE | LR_CREATEDIBSECTION));
    if (m_logo) {
        BITMAP description{};
        GetObjectW(m_logo, sizeof(description), &description);
        m_logoSize = {description.bmWidth, description.bmHeight};
    }
    SendMessageW(ItemWindow(kLogo), STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_logo));
}

// What the item's text takes, wrapped at the width, in the item's font.
SIZE CAboutControl::TextSize(HWND item, int width) const
{
    const int length = GetWindowTextLengthW(item);
    if (length <= 0 || width <= 0) return SIZE{};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    // The length reported beforehand may be larger than the text really is, so the string is cut
    // to the count of characters actually copied. The extra place holds the terminating null.
    text.resize(static_cast<std::size_t>(GetWindowTextW(item, text.data(), length + 1)));
    HDC dc = GetDC(item);
    // A fresh device context carries the system font, and measuring with that would give the wrong
    // size. The earlier font is put back before the context is released.
    const HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(item, WM_GETFONT, 0, 0)));
    RECT bounds{0, 0, width, 0};
    // DT_CALCRECT draws nothing and only adjusts the rectangle. A single word wider than the given
    // width can widen it beyond that width.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &bounds, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    SelectObject(dc, previous);
    ReleaseDC(item, dc);
    return SIZE{bounds.right - bounds.left, bounds.bottom - bounds.top};
}

// The logo at the top left with the title and version beside it; the page below, the home page
// and the note under the page. The link is as wide as its text, so that only the text is one.
void CAboutControl::Layout()
{
    if (!m_hWnd) return;
    RECT client{};
    GetClientRect(m_hWnd, &client);
    const int width = client.right - client.left;
    Place(ItemWindow(kLogo), kMargin, kMargin, m_logoSize.cx, m_logoSize.cy);
    // With a logo 100 wide the title starts at 12 + 100 + 24 = 136; without one it starts at 12.
    const int left = m_logo ? kMargin + m_logoSize.cx + 2 * kMargin : kMargin;
    Place(ItemWindow(kTitle), left, kMargin, width - left - kMargin, kLineHeight + 4);
    Place(ItemWindow(kVersion), left, kMargin + kLineHeight + 8, width - left - kMargin, kLineHeight);
    // The page text starts below the taller of the logo and the two heading lines. A logo 60 high
    // gives max(72, 60) + 24 = 96; without a logo it is max(12, 60) + 24 = 84.
    int top = std::max<int>(kMargin + m_logoSize.cy, 2 * kLineHeight + 2 * kMargin) + 2 * kMargin;
    const int textWidth = width - 2 * kMargin;
    // One line more than measured: the page never loses its last line to a rounding.
    const int textHeight = static_cast<int>(TextSize(ItemWindow(kText), textWidth).cy) + kLineHeight;
    Place(ItemWindow(kText), kMargin, top, textWidth, textHeight);
    top += textHeight + kMargin;
    const int labelWidth = static_cast<int>(TextSize(ItemWindow(kHomePage), textWidth).cx);
    Place(ItemWindow(kHomePage), kMargin, top, labelWidth, kLineHeight);
    // A label 60 wide puts the link at 12 + 60 + 4 = 76. With no label there is no gap either, and
    // the link starts at the margin.
    const int linkLeft = kMargin + (labelWidth > 0 ? labelWidth + kGap : 0);
    const int linkRoom = textWidth - (linkLeft - kMargin);
    // An address cannot wrap at a space, so its measured width may exceed the room; the limit
    // keeps it inside the right margin.
    Place(ItemWindow(kLink), linkLeft, top, std::min<int>(TextSize(ItemWindow(kLink), linkRoom).cx, linkRoom),
          kLineHeight);
    Place(ItemWindow(kNote), kMargin, top + kLineHeight + kMargin / 2, textWidth, kLineHeight);
}

bool CAboutControl::IsLinkItem(HWND item) const
{
    // The first test matters when there is no window: ItemWindow then gives null, and a null item
    // would otherwise match it. Without a home page neither the logo nor the link acts as one.
    return item && (item == ItemWindow(kLogo) || item == ItemWindow(kLink)) && !m_homePage.empty();
}

// Only a web page opens, through the layer's opener; what it refuses is said under the link.
void CAboutControl::OpenHomePage()
{
    std::wstring reason;
    const bool opened = quillon::ui::OpenWebUrl(m_homePage, reason);
    // A successful opening writes an empty note and so clears the reason left by an earlier
    // failure.
    SetWindowTextW(
        ItemWindow(kNote),
        opened ? L""
               : (DtmText(L"ABOUTUI_HOME_PAGE_NOT_OPENED", L"The home page was not opened:") + L" " + reason).c_str());
}

COLORREF CAboutControl::TextColour(HWND item) const
{
    return item == ItemWindow(kLink) ? kLinkBlue : GetSysColor(COLOR_WINDOWTEXT);
}

// The link draws itself as the static would, and with the keyboard a frame round it.
void CAboutControl::PaintLink(HWND link, HDC dc) const
{
    RECT client{};
    GetClientRect(link, &client);
    FillRect(dc, &client, m_background);
    const HGDIOBJ previous = SelectObject(dc, m_linkFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kLinkBlue);
    // Draws m_homePage itself, not the window's text; Fill sets both together, and Layout's width
    // is measured from the window's text in the same font.
    DrawTextW(dc, m_homePage.c_str(), static_cast<int>(m_homePage.size()), &client, DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, previous);
    if (GetFocus() != link) return;
    const HBRUSH frame = CreateSolidBrush(kLinkBlue);
    FrameRect(dc, &client, frame);
    DeleteObject(frame);
}

HWND CAboutControl::FirstStop() const { return m_hWnd ? GetNextDlgTabItem(m_hWnd, nullptr, FALSE) : nullptr; }

// Enter and the space bar open the link; Tab and Shift+Tab leave the page, which has no other
// stop, for the next stop of the window it stands in (the frame's list of functions).
bool CAboutControl::TakeKey(WPARAM key)
{
    if ((key == VK_RETURN || key == VK_SPACE) && GetFocus() == ItemWindow(kLink) && IsLinkItem(GetFocus())) {
        OpenHomePage();
        return true;
    }
    if (key != VK_TAB) return false;
    const HWND root = GetAncestor(m_hWnd, GA_ROOT);
    // The search starts from the page as a whole, so it goes on to the stop after it, or with
    // Shift held (a negative key state) to the one before it.
    const HWND next = root && root != m_hWnd ? GetNextDlgTabItem(root, m_hWnd, GetKeyState(VK_SHIFT) < 0) : nullptr;
    if (next && next != GetFocus()) FocusTabStop(next);
    // Tab counts as taken even where no other stop was found, so it does not reach the default
    // handling.
    return true;
}

LRESULT CALLBACK CAboutControl::LinkProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND page = GetParent(hwnd);
    auto* self = page ? reinterpret_cast<CAboutControl*>(GetWindowLongPtrW(page, GWLP_USERDATA)) : nullptr;
    // Once the page's WM_NCDESTROY has cleared its user data, the object is no longer reached from
    // here.
    if (!self || !self->m_linkProc) return DefWindowProcW(hwnd, message, wParam, lParam);
    const WNDPROC own = self->m_linkProc;
    switch (message) {
    case WM_KEYDOWN:
        if (self->TakeKey(wParam)) return 0;
        break;
    case WM_SETFOCUS:
    // The frame depends on the focus, so the link is repainted on gaining and on losing it; the
    // message still goes on to the static's procedure.
    case WM_KILLFOCUS: InvalidateRect(hwnd, nullptr, TRUE); break;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(hwnd, &paint);
        if (dc) self->PaintLink(hwnd, dc);
        EndPaint(hwnd, &paint);
        // The static's procedure must not see this message, or it would paint over the link and
        // its frame.
        return 0;
    }
    default: break;
    }
    return CallWindowProcW(own, hwnd, message, wParam, lParam);
}

LRESULT CALLBACK CAboutControl::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* created =
            reinterpret_cast<CAboutControl*>(reinterpret_cast<const CREATESTRUCTW*>(lParam)->lpCreateParams);
        // Stored this early because the messages that follow during creation already go to Handle,
        // which uses m_hWnd.
        created->m_hWnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    }
    auto* self = reinterpret_cast<CAboutControl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // This is the window's last message: clearing the user data and m_hWnd cuts the tie both
        // ways, and Layout, Fill and ItemWindow do nothing from then on.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->m_hWnd = nullptr;
        // Made with the window's items, they go with them.
        self->FreeDrawingObjects();
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    return self->Handle(message, wParam, lParam);
}

LRESULT CAboutControl::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // This also arrives while the window is being created, before CreateItems has run; Layout then
    // finds no items to move.
    case WM_SIZE: Layout(); return 0;
    // The keyboard given to the page goes to its stop; a page without one keeps it and hands
    // Tab on.
    case WM_SETFOCUS:
        if (const HWND stop = FirstStop()) SetFocus(stop);
        return 0;
    case WM_KEYDOWN:
        if (TakeKey(wParam)) return 0;
        break;
    case WM_ERASEBKGND: {
        RECT client{};
        GetClientRect(m_hWnd, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, m_background);
        // Tells the system that the background is done, so it does not erase again.
        return 1;
    }
    case WM_CTLCOLORSTATIC:
        SetBkColor(reinterpret_cast<HDC>(wParam), kWhite);
        SetTextColor(reinterpret_cast<HDC>(wParam), TextColour(reinterpret_cast<HWND>(lParam)));
        // The system uses this brush for the item's background but does not own it; it stays the
        // control's to delete.
        return reinterpret_cast<LRESULT>(m_background);
    case WM_COMMAND:
        // The high word is the notification and lParam the item's window. A command without a
        // window fails in IsLinkItem.
        if (HIWORD(static_cast<DWORD>(wParam)) == STN_CLICKED && IsLinkItem(reinterpret_cast<HWND>(lParam)))
            OpenHomePage();
        return 0;
    case WM_SETCURSOR:
        if (!IsLinkItem(reinterpret_cast<HWND>(wParam))) break;
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        // TRUE stops further processing, which would otherwise set the cursor back; other items
        // fall through to the default.
        return TRUE;
    default: break;
    }
    return DefWindowProcW(m_hWnd, message, wParam, lParam);
}
