// A label, a state icon and the platform's date picker for one date parameter. A changed date
// goes to the edit model as text "YYYY-MM-DD" in a generic set event when the calendar closes,
// when the user leaves the field, or on Enter. A date from the DTM that cannot be read, or that
// no calendar has, shows as no date with the control in error: the picker never pretends a
// date the device does not hold. An update from the DTM never overwrites a date the user is
// editing in the focused, enabled picker.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/atl/MessageMap.h"
#include "platform/atl/WindowImpl.h"
#include "platform/ui/DatePicker.h"
#include "ui/controls/FdtControlBase.h"
#include "ui/edit/IValidator.h"

class CFdtDatePickerControl : public CWindowImpl<CFdtDatePickerControl>, public CFdtControlBase {
public:
    CFdtDatePickerControl(int controlId, IApplicationView* ownerView, IUIController* controller,
                          bool iconTooltipEnabled = false, bool showInstanceDatasetIcon = false);
    ~CFdtDatePickerControl() override;

    void Create() override;
    void DestroyWindows() override;
    void SetLabelText(const std::wstring& text) override { SetWindowTextIfWindow(m_label, text); }
    std::wstring GetTypeName() const override { return L"FdtDatePickerControl"; }
    void Update(XmlNode controlData) override;
    // A disabled picker blocks the user's input itself (its message handlers).
    void ApplyEnabled() override {}
    // A picker the layout disabled never edits, whatever the DTM says of the parameter.
    bool IsEnabled() const override { return !IsDisabledByLayout() && CFdtControlBase::IsEnabled(); }

    void GetSize(int& width, int& height) const override;
    void GetPosition(int& x, int& y) const override;
    void Move(int x, int y) override;

    // The DTM's date text read as a calendar date; nothing when it is not "YYYY-MM-DD" or names
    // a day no calendar has.
    static std::optional<SYSTEMTIME> ParseDate(const std::wstring& text);
    static std::wstring FormatDate(const SYSTEMTIME& date);
    // The picker's date; nothing while it shows no date.
    std::optional<SYSTEMTIME> GetDate() const;
    bool Validate();
    void Commit();

    bool IsChanged() const { return m_changed; }
    bool HasFocus() const { return m_hasFocus; }
    std::wstring GetValidationText() const { return m_validationText; }
    HWND GetLabelWindow() const { return m_label; }
    HWND GetStateIconWindow() const { return m_stateIcon; }

    BEGIN_MSG_MAP(CFdtDatePickerControl)
    MESSAGE_HANDLER(WM_AWAITS_VALUE, OnAwaitsValue)
    MESSAGE_HANDLER(WM_SETFOCUS, OnSetFocus)
    MESSAGE_HANDLER(WM_KILLFOCUS, OnKillFocus)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKey)
    MESSAGE_HANDLER(WM_CHAR, OnKey)
    MESSAGE_HANDLER(WM_KEYUP, OnKeyUp)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    REFLECTED_NOTIFY_CODE_HANDLER(DTN_DATETIMECHANGE, OnDateTimeChange)
    REFLECTED_NOTIFY_CODE_HANDLER(DTN_CLOSEUP, OnCloseUp)
    DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

private:
    void ShowDate(const std::optional<SYSTEMTIME>& date);
    void ReadValue(const XmlNode& controlData);
    // The message for a date text that names no day, in the DTM's language.
    std::wstring NoValidDateText(const std::wstring& value) const;
    void UpdateStateIcon();
    // The state icon, then the commit when the date passes the validator.
    void CommitIfValid();
    LRESULT OnSetFocus(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnKillFocus(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnKey(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnKeyUp(UINT, WPARAM key, LPARAM, BOOL&);
    LRESULT OnEraseBackground(UINT, WPARAM dc, LPARAM, BOOL&);
    LRESULT OnDateTimeChange(int, LPNMHDR header, BOOL&);
    LRESULT OnCloseUp(int, LPNMHDR, BOOL&);
    RECT GetBoundingRect() const;

    HWND m_label = nullptr;
    HWND m_stateIcon = nullptr;
    std::unique_ptr<IValidator> m_validator;
    std::wstring m_validationText;
    std::optional<SYSTEMTIME> m_lastShown;
    std::optional<SYSTEMTIME> m_stored;
    // The DTM's value when it is no date: the control shows it as an error.
    std::wstring m_dateError;
    bool m_changed = false;
    bool m_hasFocus = false;
    bool m_enter = false;
    unsigned char m_eventsBlocked = 0;
    HBRUSH m_faceBrush = nullptr;
    HBRUSH m_windowBrush = nullptr;
};
