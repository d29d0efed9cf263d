// One lamp of the LED controls: the layer's LED lamp (20 by 20 pixels) with its label beside it,
// keyed by the bit mask of its entry. Owns both windows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Gdi.h"

class CFdtControlBase;
class IApplicationView;
class XmlNode;

class CLedItem {
public:
    CLedItem(HWND parent, std::uint32_t key);
    ~CLedItem();
    CLedItem(const CLedItem&) = delete;
    CLedItem& operator=(const CLedItem&) = delete;

    std::uint32_t GetKey() const { return m_key; }
    HWND GetLampWindow() const { return m_lamp; }
    HWND GetLabelWindow() const { return m_label; }
    int GetLabelWidth() const { return m_labelWidth; }
    void SetLabel(const std::wstring& text, int width);
    void SetColor(COLORREF color);
    void SetOn(bool on);
    bool IsOn() const;
    COLORREF GetColor() const;
    void Place(int x, int top);

private:
    std::uint32_t m_key;
    HWND m_lamp = nullptr;
    HWND m_label = nullptr;
    int m_labelWidth = 60;
};

// The lamp colour (0x00BBGGRR) for an entry's status text; green for any text outside the list.
COLORREF LedStatusColor(const std::wstring& status);
// Lit when value and key are both 0, or when they share a bit.
bool LedIsOn(std::uint32_t value, std::uint32_t key);

// The state icon beside the lamps is this wide and high.
constexpr int kLedStateIconSize = 16;

// The number the selection finds in the view data (decimal); 0 when it finds none.
std::uint32_t ReadLedNumber(const XmlNode& node, const wchar_t* xpath);
// The state icon window at (x, y) in the control's parent, showing no state yet.
HWND CreateLedStateIcon(CFdtControlBase& control, int x, int y);

// The lamps of one LED control, top to bottom.
using LedItemList = std::vector<std::unique_ptr<CLedItem>>;

// The lamp of that key; nullptr when there is none.
CLedItem* FindLedItem(const LedItemList& items, std::uint32_t key);
// Greys or ungreys every lamp with its label.
void EnableLedItems(const LedItemList& items, bool enabled);
// Stacks the lamps from (x, top) downwards, one line apart.
void PlaceLedItems(const LedItemList& items, int x, int top);
// Stacks the lamps from the top of the state icon, the gap to the right of it; without the icon
// they stay where they are.
void PlaceLedItemsBeside(const CFdtControlBase& control, HWND stateIcon, int gap, const LedItemList& items);
// Empties the list. The view must not keep tooltips of windows that are gone (a new window may
// get the handle), so they are removed from it first.
void ClearLedItems(LedItemList& items, IApplicationView* view);
// Shows the view data's bit entry in its lamp: the label, the status colour, lit when the value
// has the lamp's bits, and the entry's tooltip on both windows of the lamp.
void ShowLedEntry(CFdtControlBase& control, CLedItem& item, const XmlNode& entry, std::uint32_t value);
