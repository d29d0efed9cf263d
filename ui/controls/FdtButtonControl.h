// A push button whose caption is the control's label; a click sends an action event with the
// button's action id and the control's tag to the edit model, which decides what it does. The
// shared button base gives it the default-button look while it has the focus and takes Enter
// on it as a click.
#pragma once

#include "platform/atl/MessageMap.h"
#include "platform/ui/Buttons.h"
#include "ui/controls/FdtControlBase.h"
#include "ui/shell/AtlButtonBase.h"

class CFdtButtonControl : public CAtlButtonBase, public CFdtControlBase {
public:
    CFdtButtonControl(int controlId, IApplicationView* ownerView, IUIController* controller);
    ~CFdtButtonControl() override { DestroyWindows(); }

    void Create() override;
    void DestroyWindows() override;
    void SetLabelText(const std::wstring& text) override { SetWindowTextIfWindow(m_hWnd, text); }
    std::wstring GetTypeName() const override { return L"FdtButtonControl"; }
    void Update(XmlNode controlData) override;
    void ApplyEnabled() override;

    void GetSize(int& width, int& height) const override;
    void GetPosition(int& x, int& y) const override;
    void Move(int x, int y) override;

    void SetActionId(int actionId) { m_actionId = actionId; }
    int GetActionId() const { return m_actionId; }
    // Drives a button that already exists (a custom dialog's): the control never destroys it,
    // and the button gets its own procedure back when it is destroyed or the control goes.
    void Attach(HWND button);

    BEGIN_MSG_MAP(CFdtButtonControl)
    REFLECTED_COMMAND_CODE_HANDLER(BN_CLICKED, OnClicked)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    CHAIN_MSG_MAP(CAtlButtonBase)
    END_MSG_MAP()

private:
    LRESULT OnClicked(WORD, WORD, HWND, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled);

    int m_actionId = -1;
};
