// The identification area: the strip at the top that names the device.
#pragma once

#include "ui/edit/IInternalUpdateUI.h"
#include "ui/shell/IIdentificationArea.h"

class CIdentificationArea : public IInternalUpdateUI, public IIdentificationArea {
public:
    // The three text lines of dialog 107.
    static constexpr int kFirstLine = 108;
    static constexpr int kThirdLine = 109;
    static constexpr int kSecondLine = 110;

    CIdentificationArea() = default;
    CIdentificationArea(const CIdentificationArea&) = delete;
    CIdentificationArea& operator=(const CIdentificationArea&) = delete;
    ~CIdentificationArea() override;

    HWND Create(HWND parent);
    int GetHeight() const;
    bool IsShown() const { return m_visible; }

    void OnUpdateUI(int, const std::wstring&) override {}

    HWND GetWindow() const override { return m_hwnd; }
    void SetController(IUIController* controller) override { m_controller = controller; }
    void SetFirstLine(const std::wstring& text) override { SetLine(kFirstLine, text); }
    void SetSecondLine(const std::wstring& text) override { SetLine(kSecondLine, text); }
    void SetThirdLine(const std::wstring& text) override { SetLine(kThirdLine, text); }
    void SetCompanyLogoFile(const std::wstring&) override {}
    void SetCompanyLogoLink(const std::wstring&) override {}
    void SetDevicePictureFile(const std::wstring&) override {}
    void SetDevicePictureLink(const std::wstring&) override {}
    void SetHomePage(const std::wstring&) override {}
    void ShowPanel(bool show) override;

private:
    void SetLine(int item, const std::wstring& text);

    HWND m_hwnd = nullptr;
    IUIController* m_controller = nullptr;
    bool m_visible = true;
};
