// A parameter shown and edited as one line of text: label, state icon, edit field and unit. The
// user's text goes to the edit model as a text set event when the field loses the focus or the
// Enter key is released; a value from the DTM never overwrites what the user is typing. It is
// the base of the packed-ASCII, numeric and enumeration-text controls, which change what may be
// typed (AcceptChar, AcceptPaste), how a text is checked (Validate) and what is sent (Commit).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/atl/MessageMap.h"
#include "platform/atl/WindowImpl.h"
#include "platform/ui/Buttons.h"
#include "ui/controls/FdtControlBase.h"
#include "ui/edit/IValidator.h"

class CFdtTextControl : public CWindowImpl<CFdtTextControl>, public CFdtControlBase {
public:
    CFdtTextControl(int controlId, IApplicationView* ownerView, IUIController* controller,
                    bool iconTooltipEnabled = false, bool showInstanceDatasetIcon = false);
    ~CFdtTextControl() override;

    // --- IFdtControl
    void Create() override;
    void DestroyWindows() override;
    void SetLabelText(const std::wstring& text) override { SetWindowTextIfWindow(m_label, text); }
    std::wstring GetTypeName() const override { return L"FdtTextControl"; }
    void Update(XmlNode controlData) override;
    // The field turns read-only, not disabled, so that its text can still be selected and copied.
    void ApplyEnabled() override;

    // --- ILayoutItem: the union of label, state icon, edit and unit
    void GetSize(int& width, int& height) const override;
    void GetPosition(int& x, int& y) const override;
    void Move(int x, int y) override;

    // Lays the control over a dialog's own windows instead of creating them; null handles are
    // left out.
    void AttachWindows(HWND label, HWND stateIcon, HWND edit, HWND unit);
    void SetUnitText(const std::wstring& text) { SetWindowTextIfWindow(m_unit, text); }
    void SetValidator(std::unique_ptr<IValidator> validator) { m_validator = std::move(validator); }
    IValidator* GetValidator() const { return m_validator.get(); }
    RECT GetBoundingRect() const;
    // A negative length is ignored; otherwise the edit's limit, and a longer text is cut.
    void SetStringLength(int length);
    int GetStringLength() const { return m_stringLength; }
    void SetAutoSize(bool autoSize) { m_autoSize = autoSize; }
    // Shows or hides the edit, label, unit and state icon together.
    void Show(bool visible);
    virtual bool Validate();
    virtual std::wstring GetValidationText() const { return m_validationText; }
    void UpdateStateIcon();
    // The DTM marked the value modified, or the user changed the value the last update wrote.
    bool IsModified() const;
    // Sends the edit's text when the user changed it since it was written or last sent.
    virtual void Commit();
    void MakePassword();

    // The platform's standard edit commands.
    void Clear() { SendToEdit(WM_CLEAR); }
    void ClearAll();
    void Copy() { SendToEdit(WM_COPY); }
    void Cut() { SendToEdit(WM_CUT); }
    void Paste() { SendToEdit(WM_PASTE); }
    void SelectAll();

    HWND GetLabelWindow() const { return m_label; }
    HWND GetStateIconWindow() const { return m_stateIcon; }
    HWND GetValueWindow() const { return m_hWnd; }
    HWND GetUnitWindow() const { return m_unit; }
    std::wstring GetEditText() const { return GetWindowTextOf(m_hWnd); }
    bool HasFocus() const { return m_hasFocus; }
    bool IsValueSet() const { return m_valueSet; }
    const std::wstring& GetLastValue() const { return m_lastValue; }

    BEGIN_MSG_MAP(CFdtTextControl)
    MESSAGE_HANDLER(WM_AWAITS_VALUE, OnAwaitsValue)
    MESSAGE_HANDLER(WM_CHAR, OnChar)
    MESSAGE_HANDLER(WM_PASTE, OnPaste)
    MESSAGE_HANDLER(WM_KEYDOWN, OnKeyDown)
    MESSAGE_HANDLER(WM_KEYUP, OnKeyUp)
    MESSAGE_HANDLER(WM_SETFOCUS, OnSetFocus)
    MESSAGE_HANDLER(WM_KILLFOCUS, OnKillFocus)
    REFLECTED_COMMAND_CODE_HANDLER(EN_CHANGE, OnChange)
    END_MSG_MAP()

protected:
    // The character the field takes for the one typed (a kind may read a key as its own sign).
    virtual wchar_t CharacterTaken(wchar_t typed) const { return typed; }
    // Whether a typed character reaches the edit; a refused one is swallowed without a sound.
    virtual bool AcceptChar(wchar_t) { return true; }
    // The field's state icon says why the person's last key did nothing, until the field's state is
    // shown again (the next change, leaving the field, an update).
    void ShowKeyNotice(const std::wstring& text) { CFdtControlBase::ShowKeyNotice(m_stateIcon, text); }
    // Whether a paste reaches the edit.
    virtual bool AcceptPaste() { return true; }
    // Whether a commit runs while the control's own update blocks events.
    virtual bool CommitsWhileBlocked() const { return false; }
    // The text that goes to the DTM for the edit's text; false when it does not convert (it is
    // then sent as typed, marked invalid).
    virtual bool TextToSend(const std::wstring& text, std::wstring& sent) const
    {
        sent = text;
        return true;
    }
    // Called once the edit exists (created or attached), for a kind's own styles.
    virtual void PrepareEdit() {}
    // Puts a value into the edit as written by the DTM: not modified, remembered as the last value.
    void ShowValue(const std::wstring& text);
    bool AreEventsBlocked() const { return m_eventsBlocked != 0; }
    unsigned char* EventsBlockedFlag() { return &m_eventsBlocked; }
    // Whether the user is editing the field: it has the focus (and its text was not just sent
    // with Enter and taken) or holds typing not yet sent, it is enabled, and no Enter commit runs.
    bool IsUserEditing() const;
    // The selection's start and end in the edit.
    void GetSelection(DWORD& start, DWORD& end) const;

private:
    LRESULT OnChar(UINT, WPARAM character, LPARAM, BOOL& handled);
    LRESULT OnPaste(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnKeyDown(UINT, WPARAM key, LPARAM, BOOL& handled);
    LRESULT OnKeyUp(UINT, WPARAM key, LPARAM, BOOL& handled);
    LRESULT OnSetFocus(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnKillFocus(UINT, WPARAM, LPARAM, BOOL& handled);
    LRESULT OnChange(WORD, WORD, HWND, BOOL&);
    void UpdateValue(const XmlNode& node);
    void UpdateRest(const XmlNode& node);
    LRESULT SendToEdit(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    bool IsEditModified() const;
    void ApplyTextLimit();

    HWND m_label = nullptr;
    HWND m_stateIcon = nullptr;
    HWND m_unit = nullptr;
    bool m_hasFocus = false;
    bool m_enterCommit = false;
    // Enter went down in this field: its release is judged by its press, so that the release of an
    // Enter that answered the page before (and put the keyboard here) answers nothing.
    bool m_enterDown = false;
    // The text in the focused field was sent with Enter, the DTM took it, and nothing was typed
    // since: what the DTM then says of the value (the device's own after a refused write) is shown,
    // as during the commit.
    bool m_sentWithEnter = false;
    unsigned char m_eventsBlocked = 0;
    bool m_valueSet = false;
    std::wstring m_lastValue;
    std::unique_ptr<IValidator> m_validator;
    std::wstring m_validationText;
    // The DTM's message for the text it refused, while that text is still in the field.
    std::optional<std::wstring> m_refusal;
    int m_stringLength = -1;
    bool m_autoSize = false;
};
