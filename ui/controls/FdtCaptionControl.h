// A heading in bold type followed by an etched line to the end of the width the layout offers;
// it opens a group of controls in a view. It has no state.
#pragma once

#include "platform/ui/Gdi.h"
#include "ui/controls/FdtControlBase.h"
#include "ui/controls/Separator.h"

class CFdtCaptionControl : public CFdtControlBase {
public:
    CFdtCaptionControl(int controlId, IApplicationView* ownerView, IUIController* controller);
    ~CFdtCaptionControl() override;

    void Create() override;
    void DestroyWindows() override;
    void SetLabelText(const std::wstring& text) override;
    std::wstring GetTypeName() const override { return L"FdtCaptionControl"; }
    void Update(XmlNode controlData) override;
    void ApplyEnabled() override {}

    void GetSize(int& width, int& height) const override;
    void GetPosition(int& x, int& y) const override;
    void Move(int x, int y) override;
    void SetAvailableWidth(int width) override;

    HWND GetWindow() const { return m_window; }
    HWND GetSeparatorWindow() const { return m_separator.m_hWnd; }
    int GetControlWidth() const { return m_controlWidth; }

private:
    void LayoutSeparator();

    HWND m_window = nullptr;
    HFONT m_boldFont = nullptr;
    CSeparator m_separator;
};
