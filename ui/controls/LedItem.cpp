/*
 * Builds, updates and arranges the lamps of the LED controls. A CLedItem creates a lamp and its
 * label as sibling windows of one parent and destroys them in its destructor. The free functions
 * work on a control's list of items: they find one by key, enable, stack or clear them, and
 * ShowLedEntry brings an entry from the view data into its lamp. ClearLedItems has to be used with
 * the view while the windows still exist, since tooltips are removed by window handle.
 */
#include "ui/controls/LedItem.h"

#include <utility>

#include "platform/com/ComError.h"
#include "platform/ui/LedLamp.h"
#include "ui/controls/FdtControlBase.h"
#include "ui/edit/Conversions.h"
#include "ui/shell/IApplicationView.h"
#include "ui/shell/ResourceLibrary.h"

namespace {

constexpr DWORD kLabelStyle = 0x52000100;      // child, visible, clip children, notify
constexpr DWORD kStateIconStyle = 0x50000103;  // child, visible, notify, icon
constexpr int kLampSize = 20;
// Measured from the lamp's left edge: 20 pixels of lamp and a gap of 5.
constexpr int kLabelOffset = 25;
// From one lamp's top to the next, so 5 pixels stay free between lamps 20 high.
constexpr int kLineAdvance = 25;

}  // namespace

CLedItem::CLedItem(HWND parent, std::uint32_t key) : m_key(key)
{
    m_lamp = ::CreateWindowExW(0, WC_LEDLAMP, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, kLampSize, kLampSize,
                               parent, nullptr, nullptr, nullptr);
    // Raising here leaves nothing behind: the destructor does not run for a half-built object, but
    // no window exists yet.
    if (!m_lamp) _com_issue_error(E_POINTER);
    ::SendMessageW(m_lamp, LLM_SETON, FALSE, 0);
    ::SendMessageW(m_lamp, LLM_SETCOLOR, RGB(0, 255, 0), 0);
    ::SendMessageW(m_lamp, LLM_SETFRAMED, TRUE, 0);
    m_label = ::CreateWindowExW(0, L"STATIC", L"", kLabelStyle, kLabelOffset, 0, m_labelWidth, kLampSize, parent,
                                nullptr, nullptr, nullptr);
    // The label is optional: without it the lamp still works, and the methods below skip the
    // missing window.
    if (m_label)
        ::SendMessageW(m_label, WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), TRUE);
}

CLedItem::~CLedItem()
{
    // The windows may already be gone with their parent, so each handle is tested first.
    for (HWND window : {m_label, m_lamp})
        if (::IsWindow(window)) ::DestroyWindow(window);
}

void CLedItem::SetLabel(const std::wstring& text, int width)
{
    // Stored before the early return and used again by Place, which would otherwise set the label
    // back to its old width.
    m_labelWidth = width;
    if (!m_label) return;
    RECT rect{};
    ::GetWindowRect(m_label, &rect);
    // GetWindowRect gives screen coordinates, but MoveWindow expects those of the parent's client
    // area for a child.
    POINT corner{rect.left, rect.top};
    ::ScreenToClient(::GetParent(m_label), &corner);
    ::MoveWindow(m_label, corner.x, corner.y, width, rect.bottom - rect.top, TRUE);
    ::SetWindowTextW(m_label, text.c_str());
}

void CLedItem::SetColor(COLORREF color) { ::SendMessageW(m_lamp, LLM_SETCOLOR, color, 0); }
void CLedItem::SetOn(bool on) { ::SendMessageW(m_lamp, LLM_SETON, on ? TRUE : FALSE, 0); }
bool CLedItem::IsOn() const { return ::SendMessageW(m_lamp, LLM_GETON, 0, 0) != 0; }
COLORREF CLedItem::GetColor() const { return static_cast<COLORREF>(::SendMessageW(m_lamp, LLM_GETCOLOR, 0, 0)); }

void CLedItem::Place(int x, int top)
{
    ::MoveWindow(m_lamp, x, top, kLampSize, kLampSize, TRUE);
    if (m_label) ::MoveWindow(m_label, x + kLabelOffset, top, m_labelWidth, kLampSize, TRUE);
}

// The comparison is exact and case-sensitive, so "OK" matches no row and gets the default. The red
// part is the lowest byte: 0x0000FF is red, 0xFF0000 blue and 0x00FFFF yellow.
COLORREF LedStatusColor(const std::wstring& status)
{
    static const std::pair<const wchar_t*, COLORREF> kColours[] = {
        {L"ok", 0x00FF00},
        {L"warning", 0x00FFFF},
        {L"error", 0x0000FF},
        {L"normal", 0x00FF00},
        {L"maintenance_required", 0xFF0000},
        {L"out_of_specification", 0x00FFFF},
        {L"function_check", 0x0080FF},
        {L"failure", 0x0000FF},
    };
    for (const auto& [text, colour] : kColours)
        if (status == text) return colour;
    return 0x00FF00;
}

// With value 6, key 2 is lit and key 8 is not. Key 0 is lit for value 0 only, because it shares no
// bit with any other value; this lets an entry stand for "no bit set".
bool LedIsOn(std::uint32_t value, std::uint32_t key) { return (value == 0 && key == 0) || (value & key) != 0; }

// Only a missing attribute gives 0; a text that is there goes through StringToULong, which may
// raise.
std::uint32_t ReadLedNumber(const XmlNode& node, const wchar_t* xpath)
{
    return StringToULong(CFdtControlBase::ReadAttribute(node, xpath).value_or(L"0"), 10);
}

HWND CreateLedStateIcon(CFdtControlBase& control, int x, int y)
{
    const HWND icon = ::CreateWindowExW(0, L"STATIC", L"", kStateIconStyle, x, y, kLedStateIconSize, kLedStateIconSize,
                                        control.GetParentWindow(), nullptr, nullptr, nullptr);
    control.SetStateIcon(icon, GetResourceIcon(CFdtControlBase::GetStateIconId(FdtControlState::None)));
    return icon;
}

// If two items have the same key, the first in the list is returned. The list keeps ownership of
// the item, so the pointer is valid only until the item is removed.
CLedItem* FindLedItem(const LedItemList& items, std::uint32_t key)
{
    for (const auto& item : items)
        if (item->GetKey() == key) return item.get();
    return nullptr;
}

void EnableLedItems(const LedItemList& items, bool enabled)
{
    for (const auto& item : items)
        for (HWND window : {item->GetLampWindow(), item->GetLabelWindow()})
            if (window) ::EnableWindow(window, enabled);
}

void PlaceLedItems(const LedItemList& items, int x, int top)
{
    for (const auto& item : items) {
        item->Place(x, top);
        top += kLineAdvance;
    }
}

void PlaceLedItemsBeside(const CFdtControlBase& control, HWND stateIcon, int gap, const LedItemList& items)
{
    if (!stateIcon) return;
    RECT icon{};
    ::GetWindowRect(stateIcon, &icon);
    int x = 0;
    int top = 0;
    control.ScreenToView(icon, x, top);
    // Example: an icon at x 100 and a gap of 4 put the lamps at 120 and their labels at 145.
    PlaceLedItems(items, x + gap + kLedStateIconSize, top);
}

void ClearLedItems(LedItemList& items, IApplicationView* view)
{
    if (view)
        for (const auto& item : items)
            for (HWND window : {item->GetLampWindow(), item->GetLabelWindow()})
                if (window) view->RemoveTooltip(window);
    // Destroys the items and with them their windows, so it must come after the loop that needs
    // the handles.
    items.clear();
}

void ShowLedEntry(CFdtControlBase& control, CLedItem& item, const XmlNode& entry, std::uint32_t value)
{
    const std::wstring label = CFdtControlBase::ReadAttribute(entry, L"./@label").value_or(L"");
    // Measured in the font the constructor gave the label; a different font here would cut the
    // text off or leave space.
    item.SetLabel(label, control.MeasureTextWidth(label, static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))));
    item.SetColor(LedStatusColor(CFdtControlBase::ReadAttribute(entry, L"./@status").value_or(L"")));
    item.SetOn(LedIsOn(value, item.GetKey()));
    // Both windows get the tooltip because each is a window of its own under the mouse.
    control.UpdateTooltip(entry, item.GetLampWindow());
    control.UpdateTooltip(entry, item.GetLabelWindow());
}
