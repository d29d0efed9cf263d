// A heading bar: a static window painted with a green gradient and its text (the layout's
// label) in bold. It takes no value; it is enabled exactly when the controller allows editing.
#pragma once

#include "ui/controls/FdtControlBase.h"
#include "ui/controls/GradientStaticT.h"

class CFdtStaticControl : public CFdtControlBase {
public:
    CFdtStaticControl(int controlId, IApplicationView* ownerView, IUIController* controller);
    ~CFdtStaticControl() override;

    void Create() override;
    void DestroyWindows() override;
    void SetLabelText(const std::wstring& text) override;
    std::wstring GetTypeName() const override { return L"FdtStaticControl"; }
    void Update(XmlNode controlData) override { (void)controlData; }
    void ApplyEnabled() override;

    void GetSize(int& width, int& height) const override;
    void GetPosition(int& x, int& y) const override;
    void Move(int x, int y) override;

    HWND GetWindow() const { return m_window; }
    const CGradientStatic& GetGradient() const { return m_gradient; }

    static constexpr COLORREF kStartColor = RGB(32, 151, 64);
    static constexpr COLORREF kEndColor = RGB(140, 200, 90);

private:
    HWND m_window = nullptr;
    CGradientStatic m_gradient;
};
