/*
 * Runs one editable text row in both directions. Update brings the DTM's node in: it builds the
 * validator, writes the value unless the user is editing, then applies the other attributes and
 * chooses the state icon. Leaving the field or releasing Enter calls Commit, which validates the
 * text and dispatches it to the controller. The edit's own modify flag tells typing from written
 * values, and the focus and Enter flags decide whether an update may replace the text. The windows
 * are either created here or borrowed from a dialog, and borrowed ones are never destroyed here.
 */
#include "ui/controls/FdtTextControl.h"

#include <utility>

#include "platform/com/ComError.h"
#include "ui/controls/BlockEvents.h"
#include "ui/edit/Conversions.h"
#include "ui/edit/ValidatorFactory.h"
#include "ui/shell/IUIController.h"
#include "ui/shell/MethodProxy.h"
#include "ui/shell/ResourceLibrary.h"
#include "ui/shell/UIEvents.h"
#include "ui/shell/UIUtilities.h"

namespace {

constexpr DWORD kLabelStyle = 0x52000100;      // child, visible, clip children, notify
constexpr DWORD kStateIconStyle = 0x50000103;  // child, visible, notify, icon
constexpr DWORD kEditStyle = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kUnitStyle = 0x52000000;  // child, visible, clip children
constexpr int kStateIconSize = 16;
constexpr WPARAM kEnterKey = 13;

}  // namespace

CFdtTextControl::CFdtTextControl(int controlId, IApplicationView* ownerView, IUIController* controller,
                                 bool iconTooltipEnabled, bool showInstanceDatasetIcon)
    : CFdtControlBase(controlId, ownerView, controller, iconTooltipEnabled, showInstanceDatasetIcon)
{
    SetRowMetrics(150, 40);
}

CFdtTextControl::~CFdtTextControl() { DestroyWindows(); }

void CFdtTextControl::Create()
{
    if (IsAttached()) return;
    const HWND parent = GetParentWindow();
    m_label = CreateChildWindow(L"STATIC", kLabelStyle, 0, 0, m_labelWidth, m_labelHeight, parent);
    // The row runs left to right, each x built on the one before: with a label 150 wide and gaps
    // of 5, the icon stands at 155 and the edit at 155 + 5 + 16 = 176.
    const int iconX = m_labelWidth + m_gapBeforeStateIcon;
    m_stateIcon = CreateChildWindow(L"STATIC", kStateIconStyle, 0, iconX, kStateIconSize, kStateIconSize, parent);
    SetStateIcon(m_stateIcon, GetResourceIcon(GetStateIconId(FdtControlState::None)));
    // Room for the full length in the widest letter: 10 characters at 11 pixels need 116. The
    // field is only ever widened here.
    if (m_autoSize) {
        // With no length (-1) the width comes out negative and the field keeps its own.
        const int wide = MeasureTextWidth(L"W", GuiFont()) * m_stringLength + 6;
        if (m_controlWidth < wide) m_controlWidth = wide;
    }
    const int editX = iconX + m_gapAfterStateIcon + kStateIconSize;
    const HWND edit =
        CreateChildWindow(L"EDIT", kEditStyle, WS_EX_CLIENTEDGE, editX, m_controlWidth, m_controlHeight, parent);
    if (edit) SubclassWindow(edit);
    // A length set before the edit existed was only stored; it reaches the window here.
    ApplyTextLimit();
    m_unit = CreateChildWindow(L"STATIC", kUnitStyle, 0, editX + m_controlWidth + m_gapBeforeUnit, m_unitWidth,
                               m_unitHeight, parent);
    if (m_hWnd) ::SetWindowContextHelpId(m_hWnd, static_cast<DWORD>(GetHelpContextId()));
    PrepareEdit();
}

void CFdtTextControl::AttachWindows(HWND label, HWND stateIcon, HWND edit, HWND unit)
{
    SetAttached(true);
    TakeOverStatic(label, m_label);
    TakeOverStatic(stateIcon, m_stateIcon);
    if (::IsWindow(edit)) {
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(edit, GWL_STYLE));
        // A field the dialog made read-only or disabled is remembered as such, so ApplyEnabled
        // keeps it read-only even when the DTM enables the parameter.
        if ((style & ES_READONLY) || !::IsWindowEnabled(edit)) SetDisabledByLayout(true);
        SubclassWindow(edit);
        AddWindowStyle(edit, ES_AUTOHSCROLL);
        // The stored length is applied again now that there is an edit, which also cuts the
        // dialog's text if it is too long.
        SetStringLength(m_stringLength);
    }
    if (::IsWindow(unit)) m_unit = unit;
    PrepareEdit();
}

void CFdtTextControl::DestroyWindows()
{
    // A dialog's own windows stay the dialog's; the edit gets its own procedure back when the
    // control lets it go.
    if (IsAttached()) return;
    for (HWND* window : {&m_label, &m_stateIcon, &m_unit}) {
        if (::IsWindow(*window)) ::DestroyWindow(*window);
        *window = nullptr;
    }
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        // Unsubclassing clears m_hWnd, so the handle is kept aside for the destroy call.
        const HWND edit = m_hWnd;
        UnsubclassWindow();
        ::DestroyWindow(edit);
    }
}

void CFdtTextControl::Update(XmlNode controlData)
{
    // What was applied before a failure stays applied.
    try {
        // Thrown before any member is changed, so a null node ends in the catch below with the
        // control as it was.
        if (!controlData) _com_issue_error(E_POINTER);
        // Writing the text makes the edit send EN_CHANGE; while the flag is set, OnChange leaves
        // the icon alone and Commit sends nothing unless a derived kind allows it.
        CBlockEvents block(&m_eventsBlocked);
        m_refreshing = false;
        // The last value is forgotten first: if the user is editing and no value is written,
        // IsModified has no old text to compare with.
        m_valueSet = false;
        m_lastValue.clear();
        ITextResource* texts = m_controller ? m_controller->GetTextProvider() : nullptr;
        ICustomValidatorFactory* custom = m_controller ? m_controller->GetCustomValidatorFactory() : nullptr;
        // Built before UpdateStateIcon, which checks the field's text against the new validator.
        m_validator = CValidatorFactory::Instance().CreateValidator(controlData, texts, custom);
        ReadAvailable(controlData);
        UpdateValue(controlData);
        UpdateRest(controlData);
        UpdateStateIcon();
    } catch (...) {
    }
}

void CFdtTextControl::UpdateValue(const XmlNode& node)
{
    // Only the value is held back from a user who is editing; UpdateRest still applies label,
    // unit, length and enabled state.
    if (IsUserEditing()) return;
    if (const auto value = ReadAttribute(node, L"./@value")) ShowValue(*value);
}

void CFdtTextControl::UpdateRest(const XmlNode& node)
{
    ReadSemanticError(node);
    // A refused text still in the field keeps the DTM's message until the DTM's value replaces it.
    if (m_refusal && !HasSemanticError()) SetSemanticError(*m_refusal);
    UpdateUnitText(node, m_unit);
    UpdateLabelText(node, m_label);
    UpdateTooltip(node, m_label);
    ReadRefreshing(node);
    ReadEnabled(node);
    ApplyEnabled();
    ReadModified(node);
    // Applied after the value was written, so a text longer than the new length is cut here.
    // Without the attribute the old length stays.
    if (const auto length = ReadAttribute(node, L"./@stringLength")) SetStringLength(StringToLong(*length, 10));
    Show(ReadRuntimeFlag(node, L"./@visible"));
    ReadHelpContextId(node);
    if (m_hWnd) ::SetWindowContextHelpId(m_hWnd, static_cast<DWORD>(GetHelpContextId()));
}

void CFdtTextControl::ShowValue(const std::wstring& text)
{
    if (m_hWnd) {
        ::SetWindowTextW(m_hWnd, text.c_str());
        // The modify flag must stand for typing alone, since Commit and IsUserEditing both rely on
        // it.
        SendToEdit(EM_SETMODIFY, FALSE);
        // The person in the field has sent what was typed: the value shown now is chosen whole,
        // as when the keyboard came, so that the next value typed replaces it.
        if (m_hasFocus) SelectAll();
    }
    m_valueSet = true;
    m_lastValue = text;
    m_refusal.reset();
}

bool CFdtTextControl::IsUserEditing() const
{
    // A field that is not enabled may be overwritten even if it holds typing, and so may one whose
    // Enter commit is running. Otherwise focus alone counts as editing, before a key is pressed.
    if (!IsEnabled() || m_enterCommit) return false;
    return IsEditModified() || (m_hasFocus && !m_sentWithEnter);
}

void CFdtTextControl::ApplyEnabled()
{
    if (!m_hWnd) return;
    // Either reason is enough to make the field read-only.
    SendToEdit(EM_SETREADONLY, (IsDisabledByLayout() || !IsEnabled()) ? TRUE : FALSE);
}

void CFdtTextControl::SetStringLength(int length)
{
    if (length < 0) return;
    m_stringLength = length;
    if (!m_hWnd) return;
    // The limit holds back typing and pasting but does not shorten a text already there, hence the
    // cut below: length 5 turns ABCDEFG into ABCDE with the caret at the end.
    ApplyTextLimit();
    const std::wstring text = GetEditText();
    if (text.size() <= static_cast<std::size_t>(length)) return;
    ::SetWindowTextW(m_hWnd, text.substr(0, static_cast<std::size_t>(length)).c_str());
    SendToEdit(EM_SETSEL, static_cast<WPARAM>(length), static_cast<LPARAM>(length));
    SendToEdit(EM_SCROLLCARET);
}

void CFdtTextControl::ApplyTextLimit()
{
    // An edit control reads a limit of 0 as its largest size, not as no room, so OnChar and
    // OnPaste enforce a length of 0 themselves.
    if (m_hWnd && m_stringLength >= 0) SendToEdit(EM_SETLIMITTEXT, static_cast<WPARAM>(m_stringLength));
}

void CFdtTextControl::Show(bool visible)
{
    for (HWND window : {m_hWnd, m_label, m_unit, m_stateIcon})
        if (::IsWindow(window)) ::ShowWindow(window, visible ? SW_SHOW : SW_HIDE);
}

bool CFdtTextControl::Validate()
{
    // Without a validator every text passes.
    if (!m_validator) {
        m_validationText.clear();
        return true;
    }
    if (m_validator->Validate(_variant_t(GetEditText().c_str()))) {
        m_validationText.clear();
        return true;
    }
    // Kept for the state icon and for the invalid reason of the commit, which both read it after a
    // failed check.
    m_validationText = m_validator->GetMessage();
    return false;
}

bool CFdtTextControl::IsModified() const
{
    // A text already sent still counts as modified while it differs from the last written value;
    // typing the old value back ends that.
    return CFdtControlBase::IsModified() || (m_valueSet && GetEditText() != m_lastValue);
}

void CFdtTextControl::UpdateStateIcon()
{
    // A failed check of the field's own text takes precedence over the state the DTM gave; an
    // unavailable parameter is not checked.
    if (IsAvailable() && !Validate()) {
        ShowState(m_stateIcon, FdtStateChoice{FdtControlState::SemanticError,
                                              GetStateIconId(FdtControlState::SemanticError), GetValidationText()});
        return;
    }
    ShowState(m_stateIcon, ChooseState(IsModified()));
}

void CFdtTextControl::Commit()
{
    if (!m_controller || (m_eventsBlocked && !CommitsWhileBlocked()) || !IsEditModified()) return;
    const std::wstring text = GetEditText();
    // Cleared before the dispatch: an update arriving during it would otherwise take the text for
    // unsent typing and keep the DTM's value out. It also keeps the same text from being sent
    // twice.
    SendToEdit(EM_SETMODIFY, FALSE);
    bool valid = Validate();
    std::wstring sent;
    if (!TextToSend(text, sent)) {
        sent = text;
        valid = false;
    }
    // The old refusal goes before the dispatch, so that an update during it does not bring the
    // earlier message back.
    m_refusal.reset();
    CTextDataSetEventImpl event(ControlEventSource{GetViewId(), GetControlId(), GetTag()}, sent, valid,
                                GetShowInstanceDatasetIcon());
    // An invalid text is dispatched too, marked invalid and with its reason.
    if (!valid) event.SetInvalidReason(GetValidationText());
    m_controller->DispatchEvent(event);
    if (!event.IsRejected()) return;
    // The refused text stays in the field, and the message is kept so that UpdateRest can restore
    // it when a later update carries no error of its own.
    m_refusal = event.GetEditError();
    SetSemanticError(*m_refusal);
    UpdateStateIcon();
}

void CFdtTextControl::MakePassword()
{
    if (!m_hWnd) return;
    AddWindowStyle(m_hWnd, ES_PASSWORD);
    // The style bit alone does not mask an edit that already exists; this message does.
    SendToEdit(EM_SETPASSWORDCHAR, L'*');
}

void CFdtTextControl::ClearAll()
{
    SelectAll();
    Clear();
}

void CFdtTextControl::SelectAll() { SendToEdit(EM_SETSEL, 0, -1); }

void CFdtTextControl::GetSelection(DWORD& start, DWORD& end) const
{
    start = end = 0;
    SendToEdit(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
}

LRESULT CFdtTextControl::SendToEdit(UINT message, WPARAM wParam, LPARAM lParam) const
{
    // With no edit the answer is 0, so IsEditModified is then false.
    return m_hWnd ? ::SendMessageW(m_hWnd, message, wParam, lParam) : 0;
}

bool CFdtTextControl::IsEditModified() const { return SendToEdit(EM_GETMODIFY) != 0; }

// --- messages of the edit

LRESULT CFdtTextControl::OnChar(UINT, WPARAM character, LPARAM flags, BOOL& handled)
{
    const auto typed = static_cast<wchar_t>(character);
    // Taken is what the edit would receive. Codes below 32, such as backspace (8), pass the length
    // check, so only printable characters are stopped by a length of 0.
    const wchar_t taken = CharacterTaken(typed);
    // A length of 0 leaves no room: the field then takes no typing at all.
    const bool noRoom = m_stringLength == 0 && taken >= 32;
    handled = noRoom || !AcceptChar(taken);
    if (handled || taken == typed) return 0;
    handled = TRUE;
    // The replaced character goes straight to the edit's own procedure, and the message counts as
    // handled so that the typed one is not entered as well.
    return DefWindowProc(WM_CHAR, taken, flags);
}

LRESULT CFdtTextControl::OnPaste(UINT, WPARAM, LPARAM, BOOL& handled)
{
    handled = m_stringLength == 0 || !AcceptPaste();
    return 0;
}

LRESULT CFdtTextControl::OnKeyDown(UINT, WPARAM key, LPARAM, BOOL& handled)
{
    handled = FALSE;
    // Another key pressed while Enter is held clears the flag, and the release of Enter then no
    // longer answers a method's page.
    m_enterDown = key == kEnterKey;
    return 0;
}

LRESULT CFdtTextControl::OnKeyUp(UINT, WPARAM key, LPARAM, BOOL& handled)
{
    handled = FALSE;
    if (key != kEnterKey) return 0;
    const bool pressedHere = std::exchange(m_enterDown, false);
    // While this is set IsUserEditing is false, so an update during the commit may write its value
    // although the field has the focus.
    m_enterCommit = true;
    Commit();
    m_enterCommit = false;
    // Also true when there was nothing to send. After a refusal it stays false, so the refused
    // text in the focused field is not overwritten.
    m_sentWithEnter = !IsEditModified() && !m_refusal;
    if (m_sentWithEnter && pressedHere) SelectAll();
    UpdateStateIcon();
    // Enter in a field of a method's page answers the page as its OK does, once the text has gone
    // to the page; a text the page cannot take leaves it waiting with the field's error. The answer
    // may replace the page and this field with it: nothing of the field is touched after it.
    if (!pressedHere || GetViewId() != CMethodProxy::kMethodViewId || m_refusal || !Validate() || !IsEnabled())
        return 0;
    if (const HWND button = PageDefaultButton(::GetParent(m_hWnd))) ::SendMessage(button, BM_CLICK, 0, 0);
    return 0;
}

LRESULT CFdtTextControl::OnSetFocus(UINT, WPARAM, LPARAM, BOOL& handled)
{
    m_hasFocus = true;
    // Coming back to the field starts a new edit, and updates leave the value alone again.
    m_sentWithEnter = false;
    handled = FALSE;
    return 0;
}

LRESULT CFdtTextControl::OnKillFocus(UINT, WPARAM to, LPARAM, BOOL& handled)
{
    // The user has left: an update the commit brings may write the DTM's value. Typing left for a
    // dialog stays in the field, and no update writes over it while it is not sent.
    m_hasFocus = false;
    m_sentWithEnter = false;
    if (KeyboardMovedOn(m_hWnd, reinterpret_cast<HWND>(to))) Commit();
    UpdateStateIcon();
    handled = FALSE;
    return 0;
}

LRESULT CFdtTextControl::OnChange(WORD, WORD, HWND, BOOL&)
{
    // Each change by the user is checked at once for the icon; sending waits for Commit.
    if (!m_eventsBlocked) UpdateStateIcon();
    return 0;
}

// --- layout

RECT CFdtTextControl::GetBoundingRect() const { return GetWindowsRect({m_label, m_stateIcon, m_hWnd, m_unit}); }

void CFdtTextControl::GetSize(int& width, int& height) const { GetRectSize(GetBoundingRect(), width, height); }

void CFdtTextControl::GetPosition(int& x, int& y) const
{
    x = y = 0;
    // Without an edit the position is 0, 0, even if other windows of the row exist.
    if (!m_hWnd) return;
    ScreenToView(GetBoundingRect(), x, y);
}

void CFdtTextControl::Move(int x, int y) { MoveWindowsTo({m_label, m_stateIcon, m_hWnd, m_unit}, x, y); }
