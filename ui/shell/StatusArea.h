// The status area: the status bar at the bottom of the control.
#pragma once

#include <string>

#include "platform/ui/WinUser.h"
#include "ui/edit/IInternalUpdateUI.h"
#include "ui/shell/IStatusArea.h"
#include "ui/shell/IWindowVisibility.h"

class ITextResource;
class IUIController;

class CStatusArea : public IInternalUpdateUI, public IStatusArea, public IWindowVisibility {
public:
    CStatusArea() = default;
    CStatusArea(const CStatusArea&) = delete;
    CStatusArea& operator=(const CStatusArea&) = delete;
    ~CStatusArea() override;

    HWND Create(HWND parent);
    HWND GetWindow() const { return m_hwnd; }
    int GetHeight() const;
    void SetController(IUIController* controller) { m_controller = controller; }
    void SetTextProvider(ITextResource* textProvider) { m_textProvider = textProvider; }

    // The communication state code of a DTM state name.
    static int ConnectionStateFromText(const std::wstring& state);
    void SetDataSetStateText(const std::wstring& text) { m_dataSetStateText = text; }
    void SetUserLevelText(const std::wstring& text) { m_userLevelText = text; }
    int GetConnectionState() const { return m_connectionState; }
    int GetValueState() const { return m_valueState; }

    void OnUpdateUI(int, const std::wstring&) override {}

    void SetFreeText(const std::wstring&) override {}
    void SetConnectionState(int code) override { m_connectionState = code; }
    void SetDataSetState(int) override {}
    void SetDataTarget(int) override {}
    void SetDiagnosticStatus(int) override {}
    void EnableDiagnosticClick(bool) override {}
    void SetCommunicating(bool) override {}
    void Ignore(int) override {}
    void SetDirectMode(bool) override {}
    void SetValueState(int code) override { m_valueState = code; }
    void SetUserLevel(int) override {}
    void ShowProgress(bool) override {}
    void HideDataSetState() override {}
    void SetProgressRange(int, int) override {}
    int SetProgressPos(int) override { return 0; }
    int OffsetProgressPos(int) override { return 0; }
    int SetProgressStep(int) override { return 0; }

    void SetVisible(bool visible) override;
    bool IsVisible() const override { return m_visible; }

private:
    HWND m_hwnd = nullptr;
    IUIController* m_controller = nullptr;
    ITextResource* m_textProvider = nullptr;
    bool m_visible = true;
    int m_connectionState = 1;
    int m_valueState = 3;
    std::wstring m_dataSetStateText;
    std::wstring m_userLevelText;
};
