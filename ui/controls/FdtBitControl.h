// One bit of a bit-enumerated status value as a single lamp with the bit's label, coloured by
// the bit's status and lit when the bit is set. The control's own window is its state icon. It
// only displays: no input, no event.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/controls/FdtControlBase.h"
#include "ui/controls/LedItem.h"

class CFdtBitControl : public CFdtControlBase {
public:
    CFdtBitControl(int controlId, IApplicationView* ownerView, IUIController* controller,
                   bool iconTooltipEnabled = false, bool showInstanceDatasetIcon = false);
    ~CFdtBitControl() override;

    void Create() override;
    void DestroyWindows() override;
    // The own window is an icon: it keeps the text, which it does not show.
    void SetLabelText(const std::wstring& text) override { SetWindowTextIfWindow(m_window, text); }
    std::wstring GetTypeName() const override { return L"FdtBitControl"; }
    void Update(XmlNode controlData) override;
    void ApplyEnabled() override;

    void GetSize(int& width, int& height) const override;
    void GetPosition(int& x, int& y) const override;
    void Move(int x, int y) override;

    void SetBitMask(std::uint32_t mask) { m_bitMask = mask; }
    std::uint32_t GetBitMask() const { return m_bitMask; }
    HWND GetWindow() const { return m_window; }
    const LedItemList& GetLamps() const { return m_lamps; }

private:
    void UpdateLamp(const XmlNode& entry, std::uint32_t value);
    void UpdateStateIcon() { ShowState(m_window, ChooseState(false)); }
    void LayoutLamps();

    HWND m_window = nullptr;
    LedItemList m_lamps;
    std::uint32_t m_bitMask = 0;
    unsigned char m_eventsBlocked = 0;
};
