// A read-only block of text (the layout's or the view data's label) that grows in height by
// whole lines to show all of its text. It has no value, no state icon and no enabled state.
#pragma once

#include "platform/ui/Gdi.h"
#include "ui/controls/FdtControlBase.h"

class CFdtStaticTextControl : public CFdtControlBase {
public:
    CFdtStaticTextControl(int controlId, IApplicationView* ownerView, IUIController* controller);
    ~CFdtStaticTextControl() override;

    void Create() override;
    void DestroyWindows() override;
    void SetLabelText(const std::wstring& text) override { SetText(text); }
    std::wstring GetTypeName() const override { return L"FdtStaticTextControl"; }
    void Update(XmlNode controlData) override;
    void ApplyEnabled() override {}

    void GetSize(int& width, int& height) const override;
    void GetPosition(int& x, int& y) const override;
    void Move(int x, int y) override;

    // The text, and the height of as many lines as it takes at the window's width (at least the
    // minimum height).
    void SetText(const std::wstring& text);
    HWND GetWindow() const { return m_window; }
    HFONT GetFont() const { return m_font; }

    static constexpr int kWidth = 400;
    static constexpr int kMinimumHeight = 24;

private:
    HWND m_window = nullptr;
    HFONT m_font = nullptr;
};
