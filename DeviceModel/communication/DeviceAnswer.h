// The one judgement of a device's answer to a command, which every caller asks: whether the
// device carried the command out (accepted, or with a warning whose data is as good as any), or
// did not (refused in its own words, busy, a communication error, or a code that means nothing
// for this command).
//
// A code the command's response-code table lists (the transaction's entry before the command's)
// has the table's HART class; any other code has HART's own class for it (hart/ResponseClass.h):
// access restricted, busy and not implemented, and HART's warnings, which carry the command out
// as a success does. The simulated device carries a command out by the same classes.
#pragma once

#include <cstdint>
#include <string>

#include "DeviceModel/communication/CommandIdentifier.h"
#include "dtm/HART/DataExchangeStatus.h"

class CCommandAssembler;
class CHARTResponseCode;

enum class EAnswerVerdict {
    Accepted,            // success: carried out
    Warning,             // a warning class: carried out, its data the device's own
    Refused,             // an error class: not carried out
    Busy,                // response code 32: not carried out now
    Undefined,           // an error code that neither the command's table nor HART defines for it
    CommunicationError,  // the device did not take the request
};

class CDeviceAnswer {
public:
    // Judges the answer to the identified command by the table of the assembler, which may be
    // null: then only HART's own codes are known.
    static CDeviceAnswer Judge(const CCommandAssembler* commands, const CCommandIdentifier& identifier,
                               const CDataExchangeStatus& status);
    // The response code of a command response, as a method has it, judged the same way
    // (transaction 0).
    static CDeviceAnswer JudgeCode(const CCommandAssembler* commands, std::int32_t commandNumber, std::uint8_t code);

    EAnswerVerdict GetVerdict() const { return verdict_; }
    // Accepted or a warning: the command's data is the device's and its effects took place.
    bool IsCarriedOut() const { return verdict_ == EAnswerVerdict::Accepted || verdict_ == EAnswerVerdict::Warning; }
    bool IsBusy() const { return verdict_ == EAnswerVerdict::Busy; }
    std::int32_t GetCommandNumber() const { return command_; }
    std::int32_t GetTransactionNumber() const { return transaction_; }
    std::uint8_t GetCode() const { return code_; }
    // The code's definition, from the command's table or HART's own; null for a communication
    // error and an undefined code.
    const CHARTResponseCode* GetDefinition() const { return definition_; }
    // The definition's description in the current language; empty without one.
    std::wstring Description() const;
    // What the device said, as the user reads it: the command, the code and its meaning (for a
    // busy device: that it stayed busy after the retries); empty when it was accepted.
    std::wstring Words() const;

private:
    CDeviceAnswer(const CCommandIdentifier& identifier, const CDataExchangeStatus& status);

    EAnswerVerdict verdict_ = EAnswerVerdict::Accepted;
    std::int32_t command_;
    std::int32_t transaction_;
    std::uint8_t code_;
    const CHARTResponseCode* definition_ = nullptr;
};

// The definition HART gives a code for every command (access restricted, busy, command not
// implemented, and each of HART's warnings), or null.
const CHARTResponseCode* FindHARTResponseCode(std::int32_t code);
