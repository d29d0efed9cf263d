// What the controls made of a label, a state icon and a group of labelled buttons share: the
// label and the icon at the left, the buttons after them, and the group's size, position and
// moves, all taken from the rectangle around its windows. Such a control has no window of its
// own: every window is a child of the owner view's window.
#pragma once

#include <memory>
#include <vector>

#include "ui/controls/FdtControlBase.h"

class CFdtButtonGroupControl : public CFdtControlBase {
public:
    CFdtButtonGroupControl(int controlId, IApplicationView* ownerView, IUIController* controller,
                           bool iconTooltipEnabled, bool showInstanceDatasetIcon);

    void SetLabelText(const std::wstring& text) override;
    void GetSize(int& width, int& height) const override;
    void GetPosition(int& x, int& y) const override;
    void Move(int x, int y) override;

    HWND GetLabelWindow() const { return m_label; }
    HWND GetStateIconWindow() const { return m_stateIcon; }

protected:
    // Creates the label and the state icon (showing no state yet); returns where the buttons start.
    int CreateLabelAndStateIcon();
    void DestroyLabelAndStateIcon();
    // Every button's window followed by its placeholder, in the buttons' order.
    virtual std::vector<HWND> GetButtonWindows() const = 0;
    // The buttons that reach furthest right and down: with the label and the icon they bound the
    // group.
    virtual std::vector<HWND> GetOuterButtonWindows() const = 0;

    template <class Button>
    static std::vector<HWND> WindowsOf(const std::vector<std::unique_ptr<Button>>& buttons)
    {
        std::vector<HWND> windows;
        for (const auto& button : buttons) {
            windows.push_back(button->m_hWnd);
            windows.push_back(button->GetPlaceholder());
        }
        return windows;
    }

    HWND m_label = nullptr;
    HWND m_stateIcon = nullptr;

private:
    RECT GetBoundingRect() const;
};
