// A label, a state icon and the platform's IP-address field. The address goes to the edit
// model as text ("a.b.c.d") when the user leaves the field after changing it, or on Enter; an
// address the DTM sends that is not four numbers from 0 to 255 shows as 0.0.0.0.
#pragma once

#include <array>

#include "platform/atl/ContainedWindow.h"
#include "platform/atl/MessageMap.h"
#include "platform/atl/WindowImpl.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/IpAddress.h"
#include "ui/controls/FdtControlBase.h"

class CFdtIPAddressControl : public CWindowImpl<CFdtIPAddressControl>, public CFdtControlBase {
public:
    CFdtIPAddressControl(int controlId, IApplicationView* ownerView, IUIController* controller,
                         bool iconTooltipEnabled = false, bool showInstanceDatasetIcon = false);
    ~CFdtIPAddressControl() override { DestroyWindows(); }

    void Create() override;
    void DestroyWindows() override;
    void SetLabelText(const std::wstring& text) override { SetWindowTextIfWindow(m_label, text); }
    std::wstring GetTypeName() const override { return L"FdtIPAddressControl"; }
    void Update(XmlNode controlData) override;
    void ApplyEnabled() override;

    void GetSize(int& width, int& height) const override;
    void GetPosition(int& x, int& y) const override;
    void Move(int x, int y) override;

    std::wstring GetAddressText() const;
    void SetAddressText(const std::wstring& text);
    bool IsAddressChanged() const { return m_address != GetAddressText(); }
    void Commit();
    void Show(bool visible);
    // Drives windows that already exist (a custom dialog's label, state icon and address
    // field): the control never destroys them, and the address window and its fields get their
    // own procedures back when they are destroyed or the control goes.
    void AttachWindows(HWND label, HWND stateIcon, HWND address);

    HWND GetLabelWindow() const { return m_label; }
    HWND GetStateIconWindow() const { return m_stateIcon; }
    HWND GetField(int index) const { return m_fields[static_cast<std::size_t>(index)].m_hWnd; }

    BEGIN_MSG_MAP(CFdtIPAddressControl)
    COMMAND_CODE_HANDLER(EN_KILLFOCUS, OnKillFocus)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    ALT_MSG_MAP(1)
    MESSAGE_HANDLER(WM_PASTE, OnPaste)
    MESSAGE_HANDLER(WM_KEYUP, OnKeyUp)
    ALT_MSG_MAP(2)
    MESSAGE_HANDLER(WM_PASTE, OnPaste)
    MESSAGE_HANDLER(WM_KEYUP, OnKeyUp)
    ALT_MSG_MAP(3)
    MESSAGE_HANDLER(WM_PASTE, OnPaste)
    MESSAGE_HANDLER(WM_KEYUP, OnKeyUp)
    ALT_MSG_MAP(4)
    MESSAGE_HANDLER(WM_PASTE, OnPaste)
    MESSAGE_HANDLER(WM_KEYUP, OnKeyUp)
    END_MSG_MAP()

private:
    void SubclassFields();
    RECT GetBoundingRect() const;
    LRESULT OnKillFocus(WORD, WORD, HWND, BOOL& handled);
    LRESULT OnPaste(UINT, WPARAM, LPARAM, BOOL&) { return 0; }
    LRESULT OnKeyUp(UINT, WPARAM key, LPARAM, BOOL&);
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled);
    void ReleaseAddressWindow();

    std::array<CContainedWindow, 4> m_fields{CContainedWindow(this, 1), CContainedWindow(this, 2),
                                             CContainedWindow(this, 3), CContainedWindow(this, 4)};
    HWND m_label = nullptr;
    HWND m_stateIcon = nullptr;
    unsigned char m_eventsBlocked = 0;
    std::wstring m_address = L"0.0.0.0";
};
