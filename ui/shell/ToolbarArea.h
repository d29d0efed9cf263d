// The toolbar area: the button bar above the views (the edit model adds the buttons).
#pragma once

#include "platform/ui/WinUser.h"
#include "ui/edit/IInternalUpdateUI.h"
#include "ui/shell/IToolbarArea.h"
#include "ui/shell/IWindowVisibility.h"

class ITextResource;
class IUIController;

class CToolbarArea : public IInternalUpdateUI, public IToolbarArea, public IWindowVisibility {
public:
    CToolbarArea() = default;
    CToolbarArea(const CToolbarArea&) = delete;
    CToolbarArea& operator=(const CToolbarArea&) = delete;
    ~CToolbarArea() override;

    HWND Create(HWND parent);
    HWND GetWindow() const { return m_hwnd; }
    int GetHeight() const;
    void SetController(IUIController* controller) { m_controller = controller; }
    void SetTextProvider(ITextResource* textProvider) { m_textProvider = textProvider; }

    void OnUpdateUI(int, const std::wstring&) override {}

    bool AddIconButton(int, HICON, int, const std::wstring&) override { return false; }
    bool AddResourceButton(int, int, int, const std::wstring&) override { return false; }
    bool AddFileButton(int, const std::wstring&, int, const std::wstring&) override { return false; }
    void RemoveButton(int) override {}
    void EnableButton(int, bool) override {}
    void AddSeparator() override {}
    bool GetTooltipText(int, NMTTDISPINFOW*) override { return false; }

    void SetVisible(bool visible) override { m_visible = visible; }
    bool IsVisible() const override { return m_visible; }

private:
    HWND m_hwnd = nullptr;
    IUIController* m_controller = nullptr;
    ITextResource* m_textProvider = nullptr;
    bool m_visible = true;
};
