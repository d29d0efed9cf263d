// A combo box whose window the runtime enabled state never disables: while the user may not
// edit, it shows a read-only background and puts back any entry the user picks; while the
// user may edit, it sends the choice when the list closes, when it loses the focus or on Enter,
// and only when the choice differs from the value the DTM last reported. Escape on the closed
// list takes back a choice not yet sent.
#pragma once

#include "ui/controls/ComboBoxRow.h"

// The edit part's colour request, reflected back by the owner view.
inline constexpr UINT kReflectedCtlColorEdit = OCM__BASE + WM_CTLCOLOREDIT;

class CFdtCustomComboBoxControl : public CComboBoxRowT<CFdtCustomComboBoxControl> {
public:
    CFdtCustomComboBoxControl(int controlId, IApplicationView* ownerView, IUIController* controller,
                              bool iconTooltipEnabled = false, bool showInstanceDatasetIcon = false)
        : CComboBoxRowT(controlId, ownerView, controller, iconTooltipEnabled, showInstanceDatasetIcon)
    {
    }

    std::wstring GetTypeName() const override { return L"FdtCustomComboBoxControl"; }
    void Update(XmlNode controlData) override;
    bool IsEnabled() const override;
    // Never enables or disables the window: closes the list and repaints its background.
    void ApplyEnabled() override;
    // The modified flag, or a known value the selection differs from.
    bool IsModifiedNow() const;
    void Commit();

    BEGIN_MSG_MAP(CFdtCustomComboBoxControl)
    MESSAGE_HANDLER(WM_AWAITS_VALUE, OnAwaitsValue)
    MESSAGE_HANDLER(WM_GETDLGCODE, OnGetDlgCode)
    MESSAGE_HANDLER(WM_KEYDOWN, OnEscape)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    MESSAGE_HANDLER(WM_KEYUP, OnKeyUp)
    MESSAGE_HANDLER(WM_CTLCOLORLISTBOX, OnColor)
    MESSAGE_HANDLER(kReflectedCtlColorEdit, OnColor)
    MESSAGE_HANDLER(OCM_CTLCOLORSTATIC, OnColor)
    REFLECTED_COMMAND_CODE_HANDLER(CBN_KILLFOCUS, OnCloseOrLeave)
    REFLECTED_COMMAND_CODE_HANDLER(CBN_CLOSEUP, OnCloseOrLeave)
    REFLECTED_COMMAND_CODE_HANDLER(CBN_SELENDOK, OnSelEndOk)
    REFLECTED_COMMAND_CODE_HANDLER(CBN_DROPDOWN, OnDropDown)
    END_MSG_MAP()

private:
    void ShowStateIcon() { ShowState(m_stateIcon, ChooseState(IsModifiedNow())); }
    // A choice made on the closed list and not yet sent, which Escape takes back.
    bool HoldsUnsentChoice() const;
    // Escape is the list's own while it holds an unsent choice, not the view's cancel.
    LRESULT OnGetDlgCode(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnEscape(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnKeyUp(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnColor(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnCloseOrLeave(WORD, WORD, HWND, BOOL&);
    LRESULT OnSelEndOk(WORD, WORD, HWND, BOOL&);

    bool m_valueKnown = false;
    int m_valueIndex = -1;
    int m_savedSelection = -1;
};
