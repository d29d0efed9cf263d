// What the two LED controls share: a column of lamps, one per bit entry of the view data, each
// coloured by the entry's status and lit when the entry's bits are set in the value, beside a
// state icon. They only display: no input, no event. The heading (a label at the left, or a
// caption line across the top) is each control's own.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/controls/FdtControlBase.h"
#include "ui/controls/LedItem.h"

class CFdtLedControlBase : public CFdtControlBase {
public:
    CFdtLedControlBase(int controlId, IApplicationView* ownerView, IUIController* controller, bool iconTooltipEnabled,
                       bool showInstanceDatasetIcon);
    ~CFdtLedControlBase() override;

    void DestroyWindows() override;
    void SetLabelText(const std::wstring& text) override;
    void Update(XmlNode controlData) override;
    void ApplyEnabled() override;

    void GetPosition(int& x, int& y) const override;
    void Move(int x, int y) override;

    HWND GetWindow() const { return m_window; }
    HWND GetStateIconWindow() const { return m_stateIcon; }
    const LedItemList& GetLeds() const { return m_leds; }

protected:
    // The heading changed (its text or the width the layout offers).
    virtual void OnHeadingChanged() {}
    void CreateStateIcon(int x, int y);
    // The widest lamp label + 25; 0 without lamps.
    int LampsWidth() const;
    void LayoutLeds();

    HWND m_window = nullptr;
    HWND m_stateIcon = nullptr;

private:
    void UpdateLeds(const XmlNode& controlData);
    bool MustRebuild(const std::vector<XmlNode>& entries) const;
    void UpdateStateIcon();

    LedItemList m_leds;
    unsigned char m_eventsBlocked = 0;
};
