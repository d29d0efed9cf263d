/*
 * Keeps the context a control hands to its edit model, routes user-interface events to the
 * operation of their kind and turns the views' states into one status code. Typed texts that were
 * not taken gather in m_untaken as events pass through OnUIEvent. CommitTypedValue first makes the
 * focused field send its text, then empties that list into messages to the user. SetContext comes
 * before the rest: without a controller or base services, the operations that need them do nothing
 * or refuse.
 */
#include "ui/edit/EditModelBase.h"

#include <algorithm>
#include <cwctype>
#include <optional>
#include <utility>

#include "dtm/interfaces/IParameterAccess.h"
#include "dtm/interfaces/IUserInteraction.h"
#include "platform/com/ComError.h"
#include "ui/edit/Conversions.h"
#include "ui/shell/IApplicationView.h"
#include "ui/shell/IStatusArea.h"
#include "ui/shell/IUIController.h"
#include "ui/shell/TextProvider.h"
#include "ui/shell/UIEvents.h"
#include "ui/shell/UIUtilities.h"

namespace {

// The words on a typed value that was not taken, and on one the field's own check refused; the
// control's own English where the DTM's language table has none.
constexpr wchar_t kNotAppliedKey[] = L"UI_VALUE_NOT_APPLIED";
constexpr wchar_t kNotApplied[] = L"The value \"%1\" entered for \"%2\" was not applied.";
constexpr wchar_t kNotValidKey[] = L"UI_VALUE_NOT_VALID";
constexpr wchar_t kNotValid[] = L"It is not valid.";

void ReplaceFirst(std::wstring& text, const std::wstring& mark, const std::wstring& by)
{
    // Only the first mark is replaced; a text without the mark stays as it is, so a sentence from
    // the language table may leave one out.
    if (const std::size_t at = text.find(mark); at != std::wstring::npos) text.replace(at, mark.size(), by);
}

}  // namespace

void CEditModelBase::SetContext(IUIController* controller, CTextProvider* textProvider, IUnknown* dtm,
                                const std::wstring& invokeId, const std::wstring& progId)
{
    m_controller = controller;
    m_textProvider = textProvider;
    m_invokeId = invokeId;
    m_progId = progId;
    // Dropped before the query, so that a null dtm or a failed query leaves no services of an
    // earlier context behind.
    m_baseServices = nullptr;
    if (!dtm) return;
    IDTMBaseServices* services = nullptr;
    const HRESULT hr = dtm->QueryInterface(IDTMBaseServices::iid, reinterpret_cast<void**>(&services));
    if (FAILED(hr) && hr != E_NOINTERFACE) _com_issue_error(hr);
    m_baseServices.Attach(services);
}

void CEditModelBase::Detach() { m_baseServices = nullptr; }

bool CEditModelBase::OnUIEvent(CUIEventBase& event)
{
    // The handler runs first because it may reject the value on the event; the checks below read
    // that outcome.
    const bool handled = event.Accept(*this);
    if (event.GetType() != UIEventType::TextDataSet) return handled;
    const auto& typed = static_cast<const CTextDataSetEvent&>(event);
    const std::wstring tag = typed.GetTag();
    // Keeps one entry per tag at most: a field refused twice is listed once, with its latest text
    // and reason.
    std::erase_if(m_untaken, [&](const UntakenValue& value) { return value.tag == tag; });
    if (!typed.IsValid() || typed.IsRejected())
        m_untaken.push_back(
            {tag, typed.GetText(), typed.IsRejected() ? typed.GetEditError() : typed.GetInvalidReason()});
    return handled;
}

bool CEditModelBase::IsEditAllowed()
{
    return m_controller && m_controller->GetUserLevel() != L"observer" && m_controller->IsDataSetLocked();
}

int CEditModelBase::SummaryIndicator(int worstViewState)
{
    switch (worstViewState) {
    case 3: return 2;
    case 4: return 1;
    case 5: return 0;
    default: return 3;
    }
}

void CEditModelBase::OnViewStateChanged(int)
{
    if (!m_controller) return;
    std::optional<int> worst;
    // Views in states 1, 4 and 3 give 4, which SummaryIndicator turns into 1; with no views the -1
    // below gives 3.
    for (const auto& [id, view] : m_controller->GetViews())
        worst = std::max(worst.value_or(view->GetState()), view->GetState());
    if (IStatusArea* status = m_controller->GetStatusArea())
        status->SetValueState(SummaryIndicator(worst.value_or(-1)));
}

void CEditModelBase::RequestFramePrint(int printKind)
{
    if (!m_baseServices) return;
    VARIANT print;
    VariantInit(&print);
    print.vt = VT_INT;
    print.intVal = printKind;
    VARIANT_BOOL done = VARIANT_FALSE;
    m_baseServices->SetItem(_bstr_t(L"PrintRequest"), print, &done);
}

void CEditModelBase::RequestFrameClose()
{
    if (!m_baseServices) return;
    _bstr_t invokeId(m_invokeId.c_str());
    // An empty id goes out as a null BSTR, not as an empty string.
    m_baseServices->CloseRequest(m_invokeId.empty() ? static_cast<BSTR>(nullptr) : static_cast<BSTR>(invokeId));
}

HWND CEditModelBase2::CommitTypedValue(long dataSetId, const wchar_t* titleKey)
{
    const HWND views = m_controller ? m_controller->GetViewParentWindow() : nullptr;
    const HWND typedInto = GetFocus();
    const bool inViews = views && typedInto && IsChild(views, typedInto);
    // SetFocus delivers the loss of focus before it returns, so a text refused on that occasion is
    // in m_untaken when the loop starts.
    if (inViews) SetFocus(views);
    // The list is emptied before the first message, so events arriving while a dialog is open add
    // to a fresh list and not to the one being walked.
    for (const UntakenValue& value : std::exchange(m_untaken, {})) SayNotApplied(dataSetId, titleKey, value);
    return inViews ? typedInto : nullptr;
}

void CEditModelBase2::GiveKeyboardBack(HWND window)
{
    // The window may have been destroyed since its handle was taken, for example with its view.
    if (window && IsWindow(window)) SetFocus(window);
}

void CEditModelBase2::SayNotApplied(long dataSetId, const wchar_t* titleKey, const UntakenValue& value)
{
    const ComPtr<IUserInteraction> user = DtmInterface<IUserInteraction>();
    if (!user) return;
    std::wstring text = TextOrOwn(m_textProvider, kNotAppliedKey, kNotApplied);
    // The typed text goes in last: whatever it holds stays as typed.
    ReplaceFirst(text, L"%2", ParameterLabel(dataSetId, value.tag));
    // With "%2" typed for "Span", the label already fills its place, so the typed "%2" survives;
    // in the other order it would be replaced by the label.
    ReplaceFirst(text, L"%1", value.text);
    text += L"\n" + (value.why.empty() ? TextOrOwn(m_textProvider, kNotValidKey, kNotValid) : value.why);
    const std::wstring title = m_textProvider ? m_textProvider->GetTextByName(titleKey) : std::wstring(titleKey);
    ShowUserMessage(*user, MessageType::Exclamation, title.c_str(), text.c_str());
}

// The label the DTM gives the parameter; the tag itself where it names no parameter of the DTM's.
std::wstring CEditModelBase2::ParameterLabel(long dataSetId, const std::wstring& tag) const
{
    const ComPtr<IParameterAccess> access = DtmInterface<IParameterAccess>();
    // Only a tag made up of digits is looked up: "1042" is, while "-7" or an empty tag comes back
    // unchanged.
    const bool number = !tag.empty() && std::all_of(tag.begin(), tag.end(), [](wchar_t c) { return std::iswdigit(c); });
    if (!access || !number) return tag;
    try {
        LONG kind = 0;
        BSTR description = nullptr;
        if (FAILED(access->GetParameterDescription(dataSetId, static_cast<LONG>(StringToULong(tag, 10)), &kind,
                                                   &description)))
            return tag;
        // Passing false hands the BSTR to the wrapper, which frees it.
        const XmlDocument document = CreateXmlDocument(_bstr_t(description, false).str());
        const std::wstring label = document ? GetXmlNodeValue(document, L"//ControlData/@label", L"") : L"";
        return label.empty() ? tag : label;
    } catch (...) {
        // The label only improves the wording, so a failure here must not keep the message from
        // the user.
        return tag;
    }
}
