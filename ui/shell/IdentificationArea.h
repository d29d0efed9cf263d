// The identification area: the white strip at the top that names the device: the device type's
// picture at the left, three lines of text, the company logo at the right. A click on the logo
// opens the company's home page in the browser, when the DTM lets the control open its own
// dialogs.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "platform/atl/ContainedWindow.h"
#include "platform/atl/DialogImpl.h"
#include "ui/edit/IInternalUpdateUI.h"
#include "ui/shell/IIdentificationArea.h"

class CIdentificationArea : public CDialogImpl<CIdentificationArea>,
                            public IInternalUpdateUI,
                            public IIdentificationArea {
public:
    // The three text lines of dialog 107.
    static constexpr int kFirstLine = 108;
    static constexpr int kThirdLine = 109;
    static constexpr int kSecondLine = 110;
    // The pictures keep this much of the area's height free.
    static constexpr int kPictureMargin = 6;

    // Dialog 107: three lines of text on a strip of 351 by 43 dialog units.
    static const DialogTemplate& GetDialogTemplate();

    BEGIN_MSG_MAP(CIdentificationArea)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_COMMAND, OnCommand)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    MESSAGE_HANDLER(WM_CTLCOLORSTATIC, OnColorStatic)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    ALT_MSG_MAP(1)
    MESSAGE_HANDLER(WM_SETCURSOR, OnSetCursor)
    END_MSG_MAP()

    CIdentificationArea();
    ~CIdentificationArea() override;

    HWND Create(HWND parent) { return CDialogImpl<CIdentificationArea>::Create(parent); }
    int GetHeight() const { return m_areaHeight; }
    bool IsShown() const { return m_visible; }
    // The control library's module, whose bitmap resources the resource variants load.
    void SetModuleInstance(HINSTANCE module) { m_module = module; }

    void OnUpdateUI(int, const std::wstring&) override {}

    HWND GetWindow() const override { return m_hWnd; }
    void SetController(IUIController* controller) override { m_controller = controller; }
    void SetFirstLine(const std::wstring& text) override { SetLine(0, text); }
    void SetSecondLine(const std::wstring& text) override { SetLine(1, text); }
    void SetThirdLine(const std::wstring& text) override { SetLine(2, text); }
    void SetDevicePictureBitmap(HBITMAP bitmap) override;
    void SetDevicePictureResource(int resourceId) override;
    void SetDevicePictureFile(const std::wstring& path) override;
    void SetCompanyLogoBitmap(HBITMAP bitmap) override;
    void SetCompanyLogoResource(int resourceId) override;
    void SetCompanyLogoFile(const std::wstring& path) override;
    void SetHomePage(const std::wstring& url) override { SetCompanyLogoLink(url); }
    void SetCompanyLogoLink(const std::wstring& url) override { m_logo.link = url; }
    void SetDevicePictureLink(const std::wstring& url) override { m_picture.link = url; }
    // No panel is set in this system.
    void ShowPanel(bool) override {}

    // Shows or hides the area; the control's layout gives a hidden area no room.
    void Show(bool show);
    // For the control's tests: the two picture windows.
    HWND GetDevicePictureWindow() const { return m_picture.window.m_hWnd; }
    HWND GetCompanyLogoWindow() const { return m_logo.window.m_hWnd; }

private:
    // One of the two pictures: its window, its bitmap (owned) and its link.
    struct Picture {
        explicit Picture(CMessageMap* owner) : window(owner, 1) {}
        CContainedWindowT<> window;
        HBITMAP bitmap = nullptr;
        std::wstring link;
    };

    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCommand(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnEraseBackground(UINT, WPARAM wParam, LPARAM, BOOL&);
    LRESULT OnColorStatic(UINT, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled);
    LRESULT OnSetCursor(UINT, WPARAM wParam, LPARAM, BOOL& bHandled);
    void SetLine(int line, const std::wstring& text);
    void Layout();
    // Scales a bitmap higher than the limit down into the area: `load` gives it at a size
    // (0, 0: its own).
    void SetPicture(Picture& picture, const std::function<HBITMAP(int, int)>& load);
    void SetPictureFromFile(Picture& picture, const std::wstring& path);
    void SetPictureFromResource(Picture& picture, int resourceId);
    void SetPictureFromBitmap(Picture& picture, HBITMAP bitmap);
    void OpenLink(const std::wstring& link);
    // The window's end takes the pictures and the brush with it.
    void FreeDrawingObjects();
    Picture* PictureOf(HWND window);

    int m_areaHeight = 0;
    bool m_visible = true;
    Picture m_picture;
    Picture m_logo;
    HBRUSH m_background = nullptr;
    std::array<int, 3> m_textWidths{};
    IUIController* m_controller = nullptr;
    HINSTANCE m_module = nullptr;
};
