// The action area: a strip of buttons below the views (the edit model adds them).
#pragma once

#include "platform/atl/DialogImpl.h"
#include "ui/edit/IInternalUpdateUI.h"
#include "ui/shell/IActionArea.h"
#include "ui/shell/IWindowVisibility.h"

class IUIController;

class CActionArea : public CDialogImpl<CActionArea>,
                    public IInternalUpdateUI,
                    public IActionArea,
                    public IWindowVisibility {
public:
    // Dialog 105: an empty strip of 249 by 28 dialog units.
    static const DialogTemplate& GetDialogTemplate();

    BEGIN_MSG_MAP(CActionArea)
    END_MSG_MAP()

    CActionArea() = default;
    ~CActionArea() override;

    HWND Create(HWND parent) { return CDialogImpl<CActionArea>::Create(parent); }
    HWND GetWindow() const { return m_hWnd; }
    int GetHeight() const;
    void SetController(IUIController* controller) { m_controller = controller; }

    void OnUpdateUI(int, const std::wstring&) override {}

    void EnableAction(int, int) override {}
    void EnableAllActions(int) override {}
    bool AddAction(int, const std::wstring&, int, const RECT&) override { return false; }
    bool AddActionAutoSize(int, const std::wstring&, int, bool) override { return false; }
    bool RemoveAction(int) override { return false; }
    bool SetBitmapFile(const std::wstring&) override { return false; }
    bool SetTitleText(const std::wstring&, const std::wstring&, COLORREF) override { return false; }
    void RemoveAllActions() override {}
    bool SetActionText(int, const std::wstring&) override { return false; }
    void ShowHelpButton(bool) override {}

    void SetVisible(bool visible) override { m_visible = visible; }
    bool IsVisible() const override { return m_visible; }

private:
    IUIController* m_controller = nullptr;
    bool m_visible = true;
};
