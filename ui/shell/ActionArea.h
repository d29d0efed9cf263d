// The action area: the strip of command buttons below the views. The edit model adds the buttons
// by action id; a click becomes an action event for the edit model. The strip's left end may show
// a picture or a title text, its right end a help icon.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/atl/ContainedWindow.h"
#include "platform/atl/DialogImpl.h"
#include "ui/edit/IInternalUpdateUI.h"
#include "ui/shell/AtlButtonBase.h"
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
    // The help icon's number in the resource library.
    static constexpr int kHelpIcon = 46;
    enum Alignment : int { kRight = 0, kLeft = 1 };
    enum PictureMode : int { kNoPicture = 0, kTitlePicture = 1, kBitmapPicture = 2 };

    struct _ActionEntry {
        HWND window = nullptr;
        int actionId = 0;
        int alignment = kLeft;
        std::unique_ptr<CAtlButtonBase> button;
    };

    BEGIN_MSG_MAP(CActionArea)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_PAINT, OnPaint)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    MESSAGE_HANDLER(WM_HELP, OnHelp)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    ALT_MSG_MAP(1)
    MESSAGE_HANDLER(WM_SETCURSOR, OnHelpCursor)
    END_MSG_MAP()

    CActionArea();
    ~CActionArea() override;

    HWND Create(HWND parent) { return CDialogImpl<CActionArea>::Create(parent); }
    HWND GetWindow() const { return m_hWnd; }
    int GetHeight() const { return m_areaHeight; }
    void SetController(IUIController* controller) { m_controller = controller; }

    void OnUpdateUI(int, const std::wstring&) override {}

    void EnableAction(int actionId, int enable) override;
    void EnableAllActions(int enable) override;
    bool AddAction(int actionId, const std::wstring& text, int alignment, const RECT& rect) override;
    bool AddActionAutoSize(int actionId, const std::wstring& text, int alignment, bool autoSize) override;
    bool RemoveAction(int actionId) override;
    bool SetBitmapFile(const std::wstring& path) override;
    bool SetTitleText(const std::wstring& text, const LOGFONTW& font, COLORREF colour) override;
    void RemoveAllActions() override;
    bool SetActionText(int actionId, const std::wstring& text) override;
    void ShowHelpButton(bool show) override;

    void SetVisible(bool visible) override { m_visible = visible; }
    bool IsVisible() const override { return m_visible; }

    // For the control's tests: the button of an action, where the picture goes, its colours.
    HWND GetActionWindow(int actionId) const;
    HWND GetHelpWindow() const { return m_helpIcon.m_hWnd; }
    RECT GetPictureRect() const { return m_pictureRect; }
    int GetPictureMode() const { return m_pictureMode; }
    COLORREF GetTransparentColour() const { return m_transparentColour; }

private:
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL& bHandled);
    LRESULT OnPaint(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnHelp(UINT, WPARAM, LPARAM lParam, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled);
    LRESULT OnHelpCursor(UINT, WPARAM, LPARAM, BOOL& bHandled);
    // Places the picture, the help icon and both groups of buttons; false when there is nothing to place.
    bool Layout();
    void MeasureTitle();
    void RequestHelp(unsigned long helpContextId);
    _ActionEntry* Find(int actionId) const;
    HFONT MakeTitleFont() const;

    std::vector<std::unique_ptr<_ActionEntry>> m_entries;
    int m_areaHeight = 0;
    bool m_visible = true;
    IUIController* m_controller = nullptr;
    int m_pictureMode = kNoPicture;
    RECT m_pictureRect{};
    HBITMAP m_bitmap = nullptr;
    COLORREF m_transparentColour = 0xFFFFFF;
    std::wstring m_titleText;
    LOGFONTW m_titleFont{};
    COLORREF m_titleColour = 0;
    CContainedWindowT<> m_helpIcon;
    bool m_helpShown = false;
};
