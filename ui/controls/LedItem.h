// One lamp of the LED controls: the layer's LED lamp (20 by 20 pixels) with its label beside it,
// keyed by the bit mask of its entry. Owns both windows.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/Gdi.h"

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
