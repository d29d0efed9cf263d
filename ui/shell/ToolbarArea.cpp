/*
 * Runs a common-controls toolbar whose messages pass through this object. Create must come first,
 * since it makes the window and the image list that the add methods fill; they all end in
 * AddButton, which stores the button's text in the toolbar's string pool and the pool index in the
 * button's data. GetTooltipText follows that index back to the text. Clicks and PressButton both
 * arrive in OnCommand as a reflected command, which becomes an action event for the controller.
 */
#include "ui/shell/ToolbarArea.h"

#include "platform/ui/Buttons.h"
#include "platform/ui/Toolbar.h"
#include "ui/shell/ITextResource.h"
#include "ui/shell/IUIController.h"
#include "ui/shell/UIEvents.h"

namespace {

constexpr DWORD kToolbarStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | TBSTYLE_TOOLTIPS;
// The size of the button record the toolbar is told of.
constexpr WPARAM kButtonRecordSize = 20;
constexpr int kImageWidth = 16;
constexpr int kImageHeight = 15;
// A check button's state in an action event: 0 checked now, 1 not checked.
constexpr int kCheckedNow = 0;
constexpr int kUncheckedNow = 1;

struct KindLook {
    BYTE state;
    BYTE style;
};

// An unknown kind gets state 0, without TBSTATE_ENABLED, and so appears as a greyed push button.
KindLook LookOf(int kind)
{
    switch (kind) {
    case CToolbarArea::kChecked: return {TBSTATE_CHECKED | TBSTATE_ENABLED, BTNS_CHECK};
    case CToolbarArea::kCheck: return {TBSTATE_ENABLED, BTNS_CHECK};
    case CToolbarArea::kPush: return {TBSTATE_ENABLED, BTNS_BUTTON};
    default: return {0, BTNS_BUTTON};
    }
}

}  // namespace

CToolbarArea::~CToolbarArea()
{
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        // UnsubclassWindow clears m_hWnd, so the handle is kept for DestroyWindow. Unsubclassing
        // first also keeps the messages of the destruction away from this half-destroyed object;
        // OnDestroy then does not run, and the images are freed below.
        HWND toolbar = m_hWnd;
        UnsubclassWindow(TRUE);
        ::DestroyWindow(toolbar);
    }
    FreeImages();
}

// Can run twice, from OnDestroy and again from the destructor; the null handle and the emptied
// list make the second run do nothing.
void CToolbarArea::FreeImages()
{
    if (m_images) ImageList_Destroy(m_images);
    m_images = nullptr;
    for (HBITMAP bitmap : m_bitmaps) DeleteObject(bitmap);
    m_bitmaps.clear();
}

LRESULT CToolbarArea::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    // Left unhandled so that the toolbar's own window procedure still gets WM_DESTROY.
    bHandled = FALSE;
    // The toolbar lets go of the image list before the list is destroyed.
    if (m_hWnd) SendMessageW(m_hWnd, TB_SETIMAGELIST, 0, 0);
    FreeImages();
    return 0;
}

// The toolbar keeps its class; its messages pass through this object's map first.
HWND CToolbarArea::Create(HWND parent)
{
    HWND toolbar = CreateWindowExW(WS_EX_CONTROLPARENT, TOOLBARCLASSNAMEW, L"", kToolbarStyle, 0, 0, 0, 0, parent,
                                   nullptr, nullptr, nullptr);
    if (!toolbar || !SubclassWindow(toolbar)) return nullptr;
    // The toolbar must know the record size before the first button is added.
    SendMessageW(toolbar, TB_BUTTONSTRUCTSIZE, kButtonRecordSize, 0);
    RECT r{};
    ::GetWindowRect(toolbar, &r);
    // Measured once, before there are any buttons; GetHeight keeps reporting this value.
    m_toolbarHeight = r.bottom - r.top;
    m_images = ImageList_Create(kImageWidth, kImageHeight, ILC_COLOR32 | ILC_MASK, 4, 4);
    SendMessageW(toolbar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_images));
    return toolbar;
}

std::wstring CToolbarArea::ButtonText(const std::wstring& text)
{
    if (text.size() <= kMaxTextLength) return text;
    // A text of 300 characters becomes 255 plus the three dots, 258 in all; one of exactly 255
    // stays whole.
    return text.substr(0, kMaxTextLength) + L"...";
}

bool CToolbarArea::AddButton(int image, int commandId, int kind, const std::wstring& text)
{
    // The image list functions return -1 on failure, so a picture that could not be added ends
    // here without a button.
    if (image < 0 || !m_hWnd) return false;
    std::wstring strings = ButtonText(text);
    // TB_ADDSTRINGW takes a list of strings, each ended by a null and the list by one more.
    strings.push_back(L'\0');
    strings.push_back(L'\0');
    const LRESULT index = SendMessageW(m_hWnd, TB_ADDSTRINGW, 0, reinterpret_cast<LPARAM>(strings.data()));
    const KindLook look = LookOf(kind);
    TBBUTTON button;
    button.iBitmap = image;
    button.idCommand = commandId;
    button.fsState = look.state;
    button.fsStyle = look.style;
    // The pool index travels in the button's data, while iString stays -1 so that no label is
    // drawn beside the image.
    button.dwData = static_cast<DWORD_PTR>(index);
    button.iString = -1;
    return SendMessageW(m_hWnd, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&button)) != FALSE;
}

bool CToolbarArea::AddIconButton(int commandId, HICON icon, int kind, const std::wstring& text)
{
    if (!m_hWnd || !icon) return false;
    // The image list copies the icon, so the caller still owns it.
    return AddButton(ImageList_AddIcon(m_images, icon), commandId, kind, text);
}

bool CToolbarArea::AddBitmapButton(HBITMAP bitmap, int commandId, int kind, const std::wstring& text)
{
    if (!bitmap) return false;
    // From here the area owns the bitmap, even if adding the button fails; FreeImages deletes it.
    m_bitmaps.push_back(bitmap);
    // Black pixels become the transparent ones.
    return AddButton(ImageList_AddMasked(m_images, bitmap, 0x000000), commandId, kind, text);
}

bool CToolbarArea::AddResourceButton(int commandId, int bitmapResource, int kind, const std::wstring& text)
{
    if (!m_module || !m_hWnd) return false;
    auto bitmap = static_cast<HBITMAP>(
        LoadImageW(m_module, MAKEINTRESOURCEW(bitmapResource), IMAGE_BITMAP, kImageWidth, kImageHeight, 0));
    return AddBitmapButton(bitmap, commandId, kind, text);
}

bool CToolbarArea::AddFileButton(int commandId, const std::wstring& bitmapFile, int kind, const std::wstring& text)
{
    if (!m_hWnd) return false;
    auto bitmap = static_cast<HBITMAP>(
        LoadImageW(nullptr, bitmapFile.c_str(), IMAGE_BITMAP, kImageWidth, kImageHeight, LR_LOADFROMFILE));
    return AddBitmapButton(bitmap, commandId, kind, text);
}

void CToolbarArea::RemoveButton(int commandId)
{
    if (!m_hWnd) return;
    const LRESULT index = SendMessageW(m_hWnd, TB_COMMANDTOINDEX, static_cast<WPARAM>(commandId), 0);
    // TB_DELETEBUTTON wants a position, not a command id. The image and the pooled text stay
    // behind, so the indexes held by the other buttons remain valid.
    if (index >= 0) SendMessageW(m_hWnd, TB_DELETEBUTTON, static_cast<WPARAM>(index), 0);
}

void CToolbarArea::EnableButton(int commandId, bool enable)
{
    if (m_hWnd) SendMessageW(m_hWnd, TB_ENABLEBUTTON, static_cast<WPARAM>(commandId), MAKELPARAM(enable ? 1 : 0, 0));
}

void CToolbarArea::AddSeparator()
{
    if (!m_hWnd) return;
    TBBUTTON separator;
    separator.iBitmap = -1;
    separator.fsStyle = TBSTYLE_SEP;
    separator.iString = -1;
    SendMessageW(m_hWnd, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&separator));
}

bool CToolbarArea::HandOver(const std::wstring& text, NMTTDISPINFOW* request)
{
    // The tooltip reads the text through a pointer after this call has returned, so it lives in a
    // member until the next request replaces it. The null hinst marks lpszText as a pointer, not a
    // resource id.
    m_tooltipText = text;
    request->lpszText = m_tooltipText.data();
    request->hinst = nullptr;
    return true;
}

// A disabled button says so whatever text it was added with.
bool CToolbarArea::GetTooltipText(int commandId, NMTTDISPINFOW* request)
{
    if (!m_hWnd || !request) return false;
    if (!SendMessageW(m_hWnd, TB_ISBUTTONENABLED, static_cast<WPARAM>(commandId), 0))
        return HandOver(m_textProvider ? m_textProvider->GetTextById(kDisabledText) : L"", request);
    const LRESULT index = SendMessageW(m_hWnd, TB_COMMANDTOINDEX, static_cast<WPARAM>(commandId), 0);
    TBBUTTON button;
    if (index < 0 || !SendMessageW(m_hWnd, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button)))
        return false;
    const auto stringIndex = static_cast<WORD>(button.dwData);
    // Without a buffer the toolbar returns just the length, not counting the terminator. For
    // "Print" that is 5, so the buffer gets 6 characters and is cut back to 5 after the second
    // call.
    const LRESULT length = SendMessageW(m_hWnd, TB_GETSTRINGW, MAKEWPARAM(0, stringIndex), 0);
    if (length < 0) return false;
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    if (SendMessageW(m_hWnd, TB_GETSTRINGW, MAKEWPARAM(static_cast<WORD>(text.size()), stringIndex),
                     reinterpret_cast<LPARAM>(text.data())) < 0)
        return false;
    text.resize(static_cast<std::size_t>(length));
    return HandOver(text, request);
}

bool CToolbarArea::PressButton(int commandId)
{
    if (!m_hWnd || !::IsWindowVisible(m_hWnd)) return false;
    const LRESULT state = SendMessageW(m_hWnd, TB_GETSTATE, static_cast<WPARAM>(commandId), 0);
    // An unknown command id gives -1, which must be ruled out before the bits are tested, because
    // -1 has every bit set.
    if (state < 0 || !(state & TBSTATE_ENABLED)) return false;
    const LRESULT index = SendMessageW(m_hWnd, TB_COMMANDTOINDEX, static_cast<WPARAM>(commandId), 0);
    TBBUTTON button;
    if (index < 0 || !SendMessageW(m_hWnd, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button)))
        return false;
    // Turned over before the command goes out, because OnCommand reads the new state: an unchecked
    // button is checked here and reported as 0, checked now.
    if (button.fsStyle & BTNS_CHECK)
        SendMessageW(m_hWnd, TB_CHECKBUTTON, static_cast<WPARAM>(commandId),
                     MAKELPARAM((state & TBSTATE_CHECKED) ? 0 : 1, 0));
    // The way of a click: the parent hears the command and reflects it back to this area.
    if (HWND parent = ::GetParent(m_hWnd))
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(commandId), BN_CLICKED),
                     reinterpret_cast<LPARAM>(m_hWnd));
    return true;
}

LRESULT CToolbarArea::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL&)
{
    if (HIWORD(static_cast<DWORD>(wParam)) != BN_CLICKED || !m_controller) return 0;
    const int commandId = LOWORD(static_cast<DWORD>(wParam));
    CActionEventImpl event(commandId);
    const LRESULT index = SendMessageW(m_hWnd, TB_COMMANDTOINDEX, static_cast<WPARAM>(commandId), 0);
    TBBUTTON button;
    // The toolbar has already changed a check button's state when the command arrives, so this is
    // the state after the click. For other buttons the event keeps the state it was built with.
    if (index >= 0 &&
        SendMessageW(m_hWnd, TB_GETBUTTON, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&button)) &&
        (button.fsStyle & BTNS_CHECK))
        event.SetButtonState((button.fsState & TBSTATE_CHECKED) ? kCheckedNow : kUncheckedNow);
    m_controller->DispatchEvent(event);
    return 0;
}
