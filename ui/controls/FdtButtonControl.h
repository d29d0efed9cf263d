// A push button whose caption is the control's label; a click sends an action event with the
// button's action id and the control's tag to the edit model, which decides what it does.
#pragma once

#include "platform/atl/MessageMap.h"
#include "platform/atl/WindowImpl.h"
#include "platform/ui/Buttons.h"
#include "ui/controls/FdtControlBase.h"

class CFdtButtonControl : public CWindowImpl<CFdtButtonControl>, public CFdtControlBase {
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

    BEGIN_MSG_MAP(CFdtButtonControl)
    REFLECTED_COMMAND_CODE_HANDLER(BN_CLICKED, OnClicked)
    END_MSG_MAP()

private:
    LRESULT OnClicked(WORD, WORD, HWND, BOOL&);

    int m_actionId = -1;
};
