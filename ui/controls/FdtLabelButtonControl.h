// A push button with a label to its left. The button's text and an optional 16 by 16 icon come
// from the layout; the button grows in steps of 75 pixels until its text fits with room to
// spare. A click sends an action event with the action id and the control's tag; the shared
// button base gives the button the default-button look while it has the focus and takes Enter
// on it as a click.
#pragma once

#include "platform/atl/MessageMap.h"
#include "platform/ui/Buttons.h"
#include "ui/controls/FdtControlBase.h"
#include "ui/shell/AtlButtonBase.h"

class CFdtLabelButtonControl : public CAtlButtonBase, public CFdtControlBase {
public:
    CFdtLabelButtonControl(int controlId, IApplicationView* ownerView, IUIController* controller);
    ~CFdtLabelButtonControl() override;

    void Create() override;
    void DestroyWindows() override;
    void SetLabelText(const std::wstring& text) override { SetWindowTextIfWindow(m_label, text); }
    std::wstring GetTypeName() const override { return L"FdtLabelButtonControl"; }
    void Update(XmlNode controlData) override;
    void ApplyEnabled() override;

    void GetSize(int& width, int& height) const override;
    void GetPosition(int& x, int& y) const override;
    void Move(int x, int y) override;

    void SetActionId(int actionId) { m_actionId = actionId; }
    int GetActionId() const { return m_actionId; }
    void SetButtonText(const std::wstring& text);
    void SetIcon(const std::wstring& fileName);
    HWND GetLabelWindow() const { return m_label; }
    HBITMAP GetIconBitmap() const { return m_iconBitmap; }

    // Drives a button that already exists (a custom dialog's): the control never destroys it,
    // and the button gets its own procedure back when it is destroyed or the control goes.
    void Attach(HWND button);

    // The button width that fits a text of the width: grown from the width in steps of 75
    // until it is at least 1.3 times the text.
    static int GrownWidth(int width, int textWidth);

    BEGIN_MSG_MAP(CFdtLabelButtonControl)
    REFLECTED_COMMAND_CODE_HANDLER(BN_CLICKED, OnClicked)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    CHAIN_MSG_MAP(CAtlButtonBase)
    END_MSG_MAP()

private:
    LRESULT OnClicked(WORD, WORD, HWND, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled);
    RECT GetBoundingRect() const;

    HWND m_label = nullptr;
    std::wstring m_buttonText;
    std::wstring m_iconFile;
    HBITMAP m_iconBitmap = nullptr;
    int m_actionId = -1;
};
