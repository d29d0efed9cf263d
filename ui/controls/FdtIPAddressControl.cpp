/*
 * Shows an IPv4 address in the platform's IP-address field, with a label and a state icon beside
 * it. The windows are either made by Create or taken over by AttachWindows, and that choice
 * decides who may destroy them. Both paths subclass the address window and the edit fields inside
 * it, so that focus and key messages arrive here. Update carries the address from the XML node
 * into the field, and Commit carries it back to the controller as an event. m_address holds the
 * text last received or sent, and comparing it with the field tells whether the user changed
 * anything.
 */
#include "ui/controls/FdtIPAddressControl.h"

#include <vector>

#include "platform/com/ComError.h"
#include "ui/controls/BlockEvents.h"
#include "ui/edit/Conversions.h"
#include "ui/shell/IUIController.h"
#include "ui/shell/ResourceLibrary.h"
#include "ui/shell/UIEvents.h"
#include "ui/shell/UIUtilities.h"

namespace {

constexpr DWORD kLabelStyle = 0x52000100;      // child, visible, clip children, notify
constexpr DWORD kStateIconStyle = 0x50000103;  // child, visible, notify, icon
constexpr DWORD kAddressStyle = 0x52010000;    // child, visible, clip children, tab stop
constexpr int kStateIconSize = 16;
// Must read exactly as GetAddressText writes a zero address, or an untouched empty field would
// count as changed.
constexpr wchar_t kNoAddress[] = L"0.0.0.0";

}  // namespace

CFdtIPAddressControl::CFdtIPAddressControl(int controlId, IApplicationView* ownerView, IUIController* controller,
                                           bool iconTooltipEnabled, bool showInstanceDatasetIcon)
    : CFdtControlBase(controlId, ownerView, controller, iconTooltipEnabled, showInstanceDatasetIcon)
{
    m_labelHeight = 32;
    m_gapBeforeStateIcon = 0;
    m_gapAfterStateIcon = 10;
    m_controlWidth = 150;
    m_controlHeight = 24;
}

void CFdtIPAddressControl::Create()
{
    if (IsAttached()) return;
    const HWND parent = GetParentWindow();
    m_label = CreateChildWindow(L"STATIC", kLabelStyle, 0, 0, m_labelWidth, m_labelHeight, parent);
    const int iconX = m_labelWidth + m_gapBeforeStateIcon;
    m_stateIcon = CreateChildWindow(L"STATIC", kStateIconStyle, 0, iconX, kStateIconSize, kStateIconSize, parent);
    SetStateIcon(m_stateIcon, GetResourceIcon(GetStateIconId(FdtControlState::None)));
    // The parts stand in a row: with a label width of 100 the icon starts at 100 and the address
    // field at 100 + 16 + 10 = 126.
    const HWND address =
        CreateChildWindow(WC_IPADDRESSW, kAddressStyle, WS_EX_CLIENTEDGE, iconX + kStateIconSize + m_gapAfterStateIcon,
                          m_controlWidth, m_controlHeight, parent);
    if (!address) return;
    SubclassWindow(address);
    SubclassFields();
}

// Subclassing the fields brings their WM_PASTE and WM_KEYUP to this object. The handles are
// collected first, then each child takes the first free slot of m_fields; a child beyond the
// fourth is left alone.
void CFdtIPAddressControl::SubclassFields()
{
    std::vector<HWND> children;
    EnumChildWindows(
        m_hWnd,
        [](HWND child, LPARAM all) {
            reinterpret_cast<std::vector<HWND>*>(all)->push_back(child);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&children));
    for (HWND child : children) {
        for (CContainedWindow& field : m_fields) {
            if (field.m_hWnd) continue;
            field.SubclassWindow(child);
            break;
        }
    }
}

void CFdtIPAddressControl::AttachWindows(HWND label, HWND stateIcon, HWND address)
{
    // Set before anything else, because Create, DestroyWindows and OnDestroy all decide by this
    // flag who owns the windows.
    SetAttached(true);
    TakeOverStatic(label, m_label);
    TakeOverStatic(stateIcon, m_stateIcon);
    if (!::IsWindow(address)) return;
    // A field the dialog disabled stays disabled, whatever the DTM's updates say.
    if (!::IsWindowEnabled(address)) SetDisabledByLayout(true);
    if (SubclassWindow(address)) SubclassFields();
}

// Gives the fields and the address window their former procedures back. The fields are forced
// (TRUE), so theirs are restored even if someone else has subclassed them since.
void CFdtIPAddressControl::ReleaseAddressWindow()
{
    for (CContainedWindow& field : m_fields)
        if (field.m_hWnd) field.UnsubclassWindow(TRUE);
    UnsubclassWindow();
}

LRESULT CFdtIPAddressControl::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled)
{
    // A parent gets WM_DESTROY before its children are destroyed, so the fields still exist here
    // and can be released.
    if (IsAttached()) ReleaseAddressWindow();
    handled = FALSE;
    return 0;
}

void CFdtIPAddressControl::DestroyWindows()
{
    if (IsAttached()) return;
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        // The handle is kept in a local because UnsubclassWindow clears m_hWnd. Releasing first
        // also keeps the messages of the destruction out of this object's handlers.
        const HWND address = m_hWnd;
        ReleaseAddressWindow();
        ::DestroyWindow(address);
    }
    for (HWND* window : {&m_label, &m_stateIcon}) {
        if (::IsWindow(*window)) ::DestroyWindow(*window);
        *window = nullptr;
    }
}

std::wstring CFdtIPAddressControl::GetAddressText() const
{
    // The message fills in one packed number with the first field in the top byte: 0xC0A80001
    // becomes 192.168.0.1. Without a window it stays 0 and the result is 0.0.0.0.
    DWORD address = 0;
    if (m_hWnd) ::SendMessage(m_hWnd, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address));
    return UIntToString(address >> 24) + L"." + UIntToString((address >> 16) & 0xFF) + L"." +
           UIntToString((address >> 8) & 0xFF) + L"." + UIntToString(address & 0xFF);
}

void CFdtIPAddressControl::SetAddressText(const std::wstring& text)
{
    LPARAM address = 0;
    std::vector<std::wstring> parts;
    StrSplit(text, L".", parts);
    if (parts.size() == 4) {
        try {
            address = MAKEIPADDRESS(StringToByte(parts[0], 10), StringToByte(parts[1], 10), StringToByte(parts[2], 10),
                                    StringToByte(parts[3], 10));
        } catch (const std::exception&) {
            address = 0;
        }
    }
    if (m_hWnd) ::SendMessage(m_hWnd, IPM_SETADDRESS, 0, address);
}

void CFdtIPAddressControl::Update(XmlNode controlData)
{
    if (!controlData) _com_issue_error(E_POINTER);
    // Commit does nothing while m_eventsBlocked is set, so filling the field from the model is not
    // sent back as a user's edit.
    CBlockEvents block(&m_eventsBlocked);
    m_refreshing = false;
    m_address = kNoAddress;
    ReadAvailable(controlData);
    ReadSemanticError(controlData);
    UpdateLabelText(controlData, m_label);
    UpdateTooltip(controlData, m_label);
    ReadRefreshing(controlData);
    ReadModified(controlData);
    if (const auto value = ReadAttribute(controlData, L"./@value")) {
        m_address = *value;
        SetAddressText(*value);
    } else {
        SetAddressText(kNoAddress);
    }
    ReadEnabled(controlData);
    ApplyEnabled();
    Show(ReadRuntimeFlag(controlData, L"./@visible"));
    UpdateStateIcon(m_stateIcon);
}

void CFdtIPAddressControl::ApplyEnabled()
{
    // When the layout disabled the field, its window state is not touched at all, whatever
    // IsEnabled says.
    if (!IsDisabledByLayout() && m_hWnd) ::EnableWindow(m_hWnd, IsEnabled());
}

void CFdtIPAddressControl::Commit()
{
    if (!m_controller || m_eventsBlocked) return;
    // Remembered before the event goes out, so the same text does not count as changed when the
    // focus leaves later. A rejected address stays in the field with its error; Enter sends it
    // again, since OnKeyUp does not ask for a change.
    m_address = GetAddressText();
    CTextDataSetEventImpl event(ControlEventSource{GetViewId(), GetControlId(), GetTag()}, m_address, true,
                                GetShowInstanceDatasetIcon());
    m_controller->DispatchEvent(event);
    if (event.IsRejected()) {
        SetSemanticError(event.GetEditError());
        UpdateStateIcon(m_stateIcon);
    }
}

LRESULT CFdtIPAddressControl::OnKillFocus(WORD, WORD, HWND, BOOL& handled)
{
    // Moving between the four fields is no leaving.
    const HWND focus = ::GetFocus();
    if (IsAddressChanged() && !(focus && ::IsChild(m_hWnd, focus)) && KeyboardMovedOn(m_hWnd, focus)) {
        Commit();
        // Commit refreshes the icon itself only after a rejection; this covers an accepted address
        // too.
        UpdateStateIcon(m_stateIcon);
    }
    // Left unhandled so that the platform's address field also gets the notification from its edit
    // field.
    handled = FALSE;
    return 0;
}

LRESULT CFdtIPAddressControl::OnKeyUp(UINT, WPARAM key, LPARAM, BOOL&)
{
    if (key == VK_RETURN) {
        Commit();
        UpdateStateIcon(m_stateIcon);
    }
    return 0;
}

void CFdtIPAddressControl::Show(bool visible)
{
    for (HWND window : {m_hWnd, m_label, m_stateIcon})
        if (::IsWindow(window)) ::ShowWindow(window, visible ? SW_SHOW : SW_HIDE);
}

RECT CFdtIPAddressControl::GetBoundingRect() const { return GetWindowsRect({m_label, m_stateIcon, m_hWnd}); }

void CFdtIPAddressControl::GetSize(int& width, int& height) const { GetRectSize(GetBoundingRect(), width, height); }

void CFdtIPAddressControl::GetPosition(int& x, int& y) const
{
    x = y = 0;
    if (!m_hWnd) return;
    ScreenToView(GetBoundingRect(), x, y);
}

void CFdtIPAddressControl::Move(int x, int y) { MoveWindowsTo({m_label, m_stateIcon, m_hWnd}, x, y); }
