// A check box or option button of a windowless control (bit-enumerated, option), with a static
// placeholder over its text area. A disabled button is greyed and loses its text while the
// placeholder shows the label in normal colours, so a disabled entry stays readable. The
// button hears its own click, reflected back by the owner view, and passes it on.
#pragma once

#include <string>

#include "platform/atl/MessageMap.h"
#include "platform/atl/WindowImpl.h"
#include "platform/ui/Buttons.h"

class CLabeledButton : public CWindowImpl<CLabeledButton> {
public:
    CLabeledButton() = default;
    CLabeledButton(const CLabeledButton&) = delete;
    CLabeledButton& operator=(const CLabeledButton&) = delete;
    ~CLabeledButton() override;

    // Creates the button ("BUTTON" with the style, the rectangle in the parent's client
    // coordinates) and its hidden placeholder; both carry the label.
    bool CreateWithPlaceholder(HWND parent, RECT button, DWORD style, RECT placeholder, const std::wstring& label);
    void DestroyWindows();
    HWND GetPlaceholder() const { return m_placeholder; }
    const std::wstring& GetLabel() const { return m_label; }
    bool IsChecked() const;
    void SetChecked(bool checked);
    // Enabled: enabled and its placeholder hidden. Nothing changes in the wanted state.
    bool IsShownEnabled() const;
    void ShowEnabled(bool enable);

    BEGIN_MSG_MAP(CLabeledButton)
    REFLECTED_COMMAND_CODE_HANDLER(BN_CLICKED, OnReflectedClick)
    END_MSG_MAP()

protected:
    virtual void OnClicked() = 0;

private:
    LRESULT OnReflectedClick(WORD, WORD, HWND, BOOL&);

    std::wstring m_label;
    HWND m_placeholder = nullptr;
};
