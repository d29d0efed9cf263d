// The toolbar area: the row of small command buttons above the views. The edit model adds the
// buttons; a click becomes an action event with the command id and the button's state, and
// each button's text serves as its tooltip.
#pragma once

#include <string>
#include <vector>

#include "platform/atl/WindowImpl.h"
#include "platform/ui/CommonControls.h"
#include "platform/ui/ImageList.h"
#include "ui/edit/IInternalUpdateUI.h"
#include "ui/shell/IToolbarArea.h"
#include "ui/shell/IWindowVisibility.h"

class ITextResource;
class IUIController;

class CToolbarArea : public CWindowImpl<CToolbarArea>,
                     public IInternalUpdateUI,
                     public IToolbarArea,
                     public IWindowVisibility {
public:
    // Button kinds: checked check button, check button, push button; any other is disabled.
    enum Kind : int { kChecked = 0, kCheck = 1, kPush = 2 };
    // The longest tooltip text kept whole; a longer one is cut there and ends in "...".
    static constexpr std::size_t kMaxTextLength = 255;
    // The tooltip of a disabled button.
    static constexpr unsigned long kDisabledText = 27;
    // The command ids of the edit models' buttons: the navigation tree's show/hide and print.
    static constexpr int kNavigationTreeCommand = 10;
    static constexpr int kPrintCommand = 11;

    BEGIN_MSG_MAP(CToolbarArea)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(OCM_COMMAND, OnCommand)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

    CToolbarArea() = default;
    ~CToolbarArea() override;

    HWND Create(HWND parent);
    HWND GetWindow() const { return m_hWnd; }
    int GetHeight() const { return m_hWnd ? m_toolbarHeight : 0; }
    void SetController(IUIController* controller) { m_controller = controller; }
    void SetTextProvider(ITextResource* textProvider) { m_textProvider = textProvider; }
    // The control library's module, whose bitmap resources the resource buttons show.
    void SetModuleInstance(HINSTANCE module) { m_module = module; }

    void OnUpdateUI(int, const std::wstring&) override {}

    bool AddIconButton(int commandId, HICON icon, int kind, const std::wstring& text) override;
    bool AddResourceButton(int commandId, int bitmapResource, int kind, const std::wstring& text) override;
    bool AddFileButton(int commandId, const std::wstring& bitmapFile, int kind, const std::wstring& text) override;
    void RemoveButton(int commandId) override;
    void EnableButton(int commandId, bool enable) override;
    void AddSeparator() override;
    bool GetTooltipText(int commandId, NMTTDISPINFOW* request) override;
    // The button of the command id pressed as a click presses it (a check button turns over
    // first), for its keyboard shortcut; false when there is no such button or it is greyed.
    bool PressButton(int commandId);

    void SetVisible(bool visible) override { m_visible = visible; }
    bool IsVisible() const override { return m_visible; }

    // The text as a button keeps it: cut to its first 255 characters followed by "...".
    static std::wstring ButtonText(const std::wstring& text);

private:
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled);
    // The toolbar's end takes the images with it.
    void FreeImages();
    bool AddButton(int image, int commandId, int kind, const std::wstring& text);
    bool AddBitmapButton(HBITMAP bitmap, int commandId, int kind, const std::wstring& text);
    bool HandOver(const std::wstring& text, NMTTDISPINFOW* request);

    bool m_visible = true;
    int m_toolbarHeight = 0;
    IUIController* m_controller = nullptr;
    ITextResource* m_textProvider = nullptr;
    HINSTANCE m_module = nullptr;
    HIMAGELIST m_images = nullptr;
    std::vector<HBITMAP> m_bitmaps;
    std::wstring m_tooltipText;
};
