// Places a dialog that the controller keeps by id into a view's layout like any other control.
// The dialog stays the controller's. When no dialog is registered under the id, the control is
// an empty, disabled place of no size: it never reaches for a dialog that is not there.
#pragma once

#include "ui/controls/IFdtControl.h"
#include "ui/controls/ILayoutItem.h"

class IHostedDialog;
class IUIController;

class CFdtCustomDialogControl : public ILayoutItem, public IFdtControl {
public:
    CFdtCustomDialogControl(unsigned int controlId, IApplicationView* ownerView, IUIController* controller,
                            unsigned int dialogId);

    // --- IFdtControl
    void Create() override;
    void DestroyWindows() override;
    void SetLabelText(const std::wstring&) override {}
    std::wstring GetTypeName() const override { return L"FdtCustomDialogControl"; }
    int GetControlId() const override { return static_cast<int>(m_controlId); }
    std::wstring GetTag() const override { return L""; }
    void SetViewId(int) override {}
    void Update(XmlNode) override {}
    int GetStateKind() const override { return 0; }
    bool GetShowInstanceDatasetIcon() const override { return false; }
    void SetShowInstanceDatasetIcon(bool) override {}
    void ApplyEnabled() override {}
    bool HasHostedDialog() const override { return true; }
    void PlaceHostedDialog() override;
    void SetHostView(IApplicationView* view) override;
    void SetHostedDialogParent(HWND parent) override;
    // A missing dialog is a disabled place.
    bool IsEnabled() const override { return Dialog() != nullptr; }
    void Reserved() override {}
    void SetStateIcon(HWND, HICON) override {}

    // --- ILayoutItem
    void GetSize(int& width, int& height) const override;
    void GetPosition(int& x, int& y) const override;
    void Move(int x, int y) override;
    void OnLaidOut() override;
    void SetAvailableWidth(int) override {}

    // --- the view's calls on activation and deactivation
    bool Reserved1() { return false; }
    void Reserved2() {}
    void OnViewDeactivated();
    void OnViewActivated();

    unsigned int GetDialogId() const { return m_dialogId; }

private:
    // The dialog as the controller holds it now; null when none is registered.
    IHostedDialog* Dialog() const;
    HWND DialogWindow() const;

    IUIController* m_controller;
    IApplicationView* m_ownerView;
    unsigned int m_controlId;
    unsigned int m_dialogId;
    int m_storedX = 0;
    int m_storedY = 0;
};
