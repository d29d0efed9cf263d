// A message or question shown by the frame application on behalf of the DTM: builds the FDT
// user-message document, validates it, hands it to the frame through the DTM object's container
// services and, for a question, reads the pressed button from the frame's answer. Made for one
// message; title and text are already translated.
#pragma once

#include <cstdint>

#include "platform/com/Bstr.h"

class IContainerServices;

class CUserDialog {
public:
    // The container is not owned and must outlive the dialog.
    explicit CUserDialog(IContainerServices* container);
    virtual ~CUserDialog() = default;

    // A message with an OK button (FdtMessageType); the frame's answer is not read. Every
    // failure leaves as an exception.
    void ShowDialog(std::int32_t messageType, const _bstr_t& title, const _bstr_t& text);
    // A question (FdtMessageType, FdtMessageButtons, default FdtMessageButton); returns the
    // pressed button as an FdtMessageAnswer. Every failure is logged and answers 0 ("nobutton").
    std::int32_t ShowDialog(std::int32_t messageType, const _bstr_t& title, const _bstr_t& text,
                            std::int32_t buttons, std::int32_t defaultButton);

private:
    std::int32_t AskQuestion(std::int32_t messageType, const _bstr_t& title, const _bstr_t& text,
                             std::int32_t buttons, std::int32_t defaultButton);

    IContainerServices* m_container;
};
