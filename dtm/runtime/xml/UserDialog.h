// A message or question shown by the frame application on behalf of the DTM: builds the FDT
// user-message document, validates it, hands it to the frame through the DTM object's container
// services and, for a question, reads the pressed button from the frame's answer. Made for one
// message; title and text are already translated.
#pragma once

#include "dtm/interfaces/UserDialogCodes.h"
#include "platform/com/Bstr.h"

class IContainerServices;

class CUserDialog {
public:
    // The container is not owned and must outlive the dialog.
    explicit CUserDialog(IContainerServices* container);
    virtual ~CUserDialog() = default;

    // A message with an OK button; the frame's answer is not read. Every failure leaves as an
    // exception.
    void ShowDialog(MessageType messageType, const _bstr_t& title, const _bstr_t& text);
    // A question; returns the pressed button. Every failure (a default outside the default
    // buttons among them: no valid user message) is logged and answers NoButton.
    MessageAnswer ShowDialog(MessageType messageType, const _bstr_t& title, const _bstr_t& text, MessageButtons buttons,
                             DefaultButton defaultButton);

private:
    MessageAnswer AskQuestion(MessageType messageType, const _bstr_t& title, const _bstr_t& text,
                              MessageButtons buttons, DefaultButton defaultButton);

    IContainerServices* m_container;
};
