// The identification area: the strip at the top that names the device.
#pragma once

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

    // Dialog 107: three lines of text on a strip of 351 by 43 dialog units.
    static const DialogTemplate& GetDialogTemplate();

    BEGIN_MSG_MAP(CIdentificationArea)
    END_MSG_MAP()

    CIdentificationArea() = default;
    ~CIdentificationArea() override;

    HWND Create(HWND parent) { return CDialogImpl<CIdentificationArea>::Create(parent); }
    int GetHeight() const;
    bool IsShown() const { return m_visible; }

    void OnUpdateUI(int, const std::wstring&) override {}

    HWND GetWindow() const override { return m_hWnd; }
    void SetController(IUIController* controller) override { m_controller = controller; }
    void SetFirstLine(const std::wstring& text) override { SetLine(kFirstLine, text); }
    void SetSecondLine(const std::wstring& text) override { SetLine(kSecondLine, text); }
    void SetThirdLine(const std::wstring& text) override { SetLine(kThirdLine, text); }
    void SetDevicePictureBitmap(HBITMAP) override {}
    void SetDevicePictureResource(int) override {}
    void SetDevicePictureFile(const std::wstring&) override {}
    void SetCompanyLogoBitmap(HBITMAP) override {}
    void SetCompanyLogoResource(int) override {}
    void SetCompanyLogoFile(const std::wstring&) override {}
    void SetHomePage(const std::wstring&) override {}
    void SetCompanyLogoLink(const std::wstring&) override {}
    void SetDevicePictureLink(const std::wstring&) override {}
    // No panel is set in this system.
    void ShowPanel(bool) override {}

    // Shows or hides the area; the control's layout gives a hidden area no room.
    void Show(bool show);

private:
    void SetLine(int item, const std::wstring& text);

    IUIController* m_controller = nullptr;
    bool m_visible = true;
};
