/*
 * Fills a fixed FDT user-message template, validates its text and passes it to the container's
 * UserDialog call. The two public overloads share the helpers that fill and validate but differ in
 * what follows: a message ignores the returned text and lets exceptions out, while a question
 * parses the text for the pressed button and turns an exception into NoButton. The document lives
 * for one call, so only the container pointer carries over between calls.
 */
#include "dtm/runtime/xml/UserDialog.h"

#include "dtm/interfaces/IContainerServices.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "dtm/xml/FdtEnumerations.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "dtm/xml/XMLUtilities.h"

namespace {

constexpr const wchar_t* kMessageTemplate =
    L"<?xml version='1.0'?><FDT xmlns='x-schema:FDTUserMessageSchema.xml' "
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><FDTUserMessage messageType='' messageButtons='buttonsOk' "
    L"messageDefault='buttonOk' title='' ><TextLine fdt:string=''/></FDTUserMessage></FDT>";
constexpr const wchar_t* kQuestionTemplate =
    L"<?xml version='1.0'?><FDT xmlns='x-schema:FDTUserMessageSchema.xml' "
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><FDTUserMessage messageType='' messageButtons='' "
    L"messageDefault='' title='' ><TextLine fdt:string=''/></FDTUserMessage></FDT>";

XmlDocument LoadTemplate(const wchar_t* text)
{
    return GetXMLLoader()->LoadFromString(text, false, GetNullNamespaceManager());
}

// The three values sit at the same places in both templates, so either document can be passed.
// They are set on nodes after parsing, so a title such as "A < B" does not break the markup.
void SetTexts(const XmlDocument& document, MessageType messageType, const _bstr_t& title, const _bstr_t& text)
{
    CXMLUtilities::SetNodeValue(document, L"//TextLine/@fdt:string", text);
    CXMLUtilities::SetNodeValue(document, L"//FDTUserMessage/@title", title);
    CXMLUtilities::SetNodeValue(document, L"//FDTUserMessage/@messageType",
                                MessageTypeToString(DialogCode(messageType)));
}

// A null container becomes E_POINTER here; a message passes that on to its caller, while a
// question ends as NoButton.
IContainerServices& Checked(IContainerServices* container)
{
    if (!container) throw _com_error(E_POINTER);
    return *container;
}

// The document's text once it matches the user-message schema (526 when it does not).
_bstr_t ValidatedText(const XmlDocument& document)
{
    const _bstr_t request = document.xml();
    GetXMLLoader()->Validate(FixedLocation(L"CUserDialog::ShowDialog").Function().c_str(), request, true);
    return request;
}

}  // namespace

CUserDialog::CUserDialog(IContainerServices* container) : m_container(container) {}

void CUserDialog::ShowDialog(MessageType messageType, const _bstr_t& title, const _bstr_t& text)
{
    XmlDocument document = LoadTemplate(kMessageTemplate);
    SetTexts(document, messageType, title, text);
    Checked(m_container).UserDialog(ValidatedText(document));
}

MessageAnswer CUserDialog::ShowDialog(MessageType messageType, const _bstr_t& title, const _bstr_t& text,
                                      MessageButtons buttons, DefaultButton defaultButton)
{
    try {
        return AskQuestion(messageType, title, text, buttons, defaultButton);
    } catch (...) {
        LogCaughtException(LOG_LEVEL_ERROR, _bstr_t(), FixedLocation(L""));  // the handlers' line names no function
        return MessageAnswer::NoButton;
    }
}

MessageAnswer CUserDialog::AskQuestion(MessageType messageType, const _bstr_t& title, const _bstr_t& text,
                                       MessageButtons buttons, DefaultButton defaultButton)
{
    XmlDocument document = LoadTemplate(kQuestionTemplate);
    SetTexts(document, messageType, title, text);
    // The question template leaves the buttons and the default empty, so both have to be filled
    // before the text is validated.
    CXMLUtilities::SetNodeValue(document, L"//FDTUserMessage/@messageButtons",
                                MessageButtonsToString(DialogCode(buttons)));
    CXMLUtilities::SetNodeValue(document, L"//FDTUserMessage/@messageDefault",
                                MessageButtonToString(DialogCode(defaultButton)));
    const _bstr_t answer = Checked(m_container).UserDialog(ValidatedText(document));
    XmlDocument answered = GetXMLLoader()->LoadFromString(answer, false, GetNullNamespaceManager());
    // The attribute is taken from whichever element carries it. The cast needs MessageAnswer to
    // number its buttons as StringToMessageButton does; renumbering one of them alone would report
    // a wrong button.
    return static_cast<MessageAnswer>(
        StringToMessageButton(CXMLUtilities::GetNodeValue(answered, L"//@resultMessage", true)));
}
