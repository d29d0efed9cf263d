/*
 * Turns the status of a command exchange into a verdict and into the words a user reads for it.
 * Judge first separates a communication status from a response code, then looks a response code up
 * in the transaction's table, the command's table and a fixed set of HART codes, in that order.
 * The definition found gives the class for the verdict and later the description in Words. An
 * answer only points to its definition, so the tables it was judged by must outlive it.
 */
#include "DeviceModel/communication/DeviceAnswer.h"

#include <map>

#include "DeviceModel/communication/CommandAssembler.h"
#include "DeviceModel/communication/CommunicationTexts.h"
#include "DeviceModel/communication/HARTCommand.h"
#include "DeviceModel/communication/HARTResponseCode.h"
#include "DeviceModel/communication/HARTTransaction.h"
#include "hart/ResponseClass.h"

namespace hart = quillon::hart;

namespace {
// The table's own entry: the transaction's before the command's.
const CHARTResponseCode* FindInTable(const CCommandAssembler* commands, const CCommandIdentifier& identifier,
                                     std::int32_t code)
{
    auto* command =
        commands ? dynamic_cast<CHARTCommand*>(commands->GetCommand(identifier.GetCommandNumber())) : nullptr;
    // A null assembler, an unknown number and a command of another type all end here, which leaves
    // the code to HART's own definitions.
    if (!command) return nullptr;
    if (auto* transaction = dynamic_cast<CHARTTransaction*>(command->GetTransaction(identifier.GetTransactionNumber())))
        if (const CHARTResponseCode* found = transaction->FindResponseCode(code)) return found;
    return command->FindResponseCode(code);
}

EAnswerVerdict VerdictOfClass(std::int32_t type)
{
    switch (type) {
    case EResponseSuccess: return EAnswerVerdict::Accepted;
    case EResponseMiscWarning:
    case EResponseDataEntryWarning: return EAnswerVerdict::Warning;
    // A type not named above counts as a refusal, so an unexpected class is never taken as carried
    // out.
    default: return EAnswerVerdict::Refused;
    }
}
}  // namespace

const CHARTResponseCode* FindHARTResponseCode(std::int32_t code)
{
    // A locked device answers every command with 16, a busy one with 32, and one that lacks the
    // command with 64, whatever the command's own table lists; a warning the table does not
    // explain is still a warning.
    static const std::map<std::int32_t, CHARTResponseCode> kCodes = [] {
        std::map<std::int32_t, CHARTResponseCode> codes;
        codes.try_emplace(hart::kAccessRestricted, hart::kAccessRestricted, EResponseModeError, L"access_restricted");
        codes.try_emplace(hart::kBusy, hart::kBusy, EResponseModeError, L"busy");
        codes.try_emplace(hart::kCommandNotImplemented, hart::kCommandNotImplemented, EResponseMiscError,
                          L"Command_not_implemented");
        // The counter is wider than a byte so that the loop can end after 255. try_emplace keeps
        // an entry already there, so the three codes above retain their class.
        for (std::int32_t warning = 0; warning <= 0xFF; ++warning)
            if (hart::IsWarning(static_cast<std::uint8_t>(warning)))
                codes.try_emplace(warning, warning, EResponseMiscWarning, L"command_specific_warning");
        return codes;
    }();
    // The map is built once and not changed afterwards, so the returned pointer stays valid for
    // the answers that keep it.
    const auto found = kCodes.find(code);
    return found == kCodes.end() ? nullptr : &found->second;
}

CDeviceAnswer::CDeviceAnswer(const CCommandIdentifier& identifier, const CDataExchangeStatus& status)
    : command_(identifier.GetCommandNumber()), transaction_(identifier.GetTransactionNumber()), code_(status.code)
{
}

CDeviceAnswer CDeviceAnswer::Judge(const CCommandAssembler* commands, const CCommandIdentifier& identifier,
                                   const CDataExchangeStatus& status)
{
    CDeviceAnswer answer(identifier, status);
    if (status.kind == CDataExchangeStatus::CommunicationStatus) {
        answer.verdict_ = status.code == 0 ? EAnswerVerdict::Accepted : EAnswerVerdict::CommunicationError;
        return answer;
    }
    answer.definition_ = FindInTable(commands, identifier, status.code);
    if (!answer.definition_) answer.definition_ = FindHARTResponseCode(status.code);
    // The order decides: 0 is accepted even without a definition, and 32 is busy even if the
    // command's table lists it as a warning. Only then does a missing definition or the class
    // count.
    if (status.code == 0)
        answer.verdict_ = EAnswerVerdict::Accepted;
    else if (status.code == hart::kBusy)
        answer.verdict_ = EAnswerVerdict::Busy;
    else if (!answer.definition_)
        answer.verdict_ = EAnswerVerdict::Undefined;
    else
        answer.verdict_ = VerdictOfClass(answer.definition_->GetType());
    return answer;
}

CDeviceAnswer CDeviceAnswer::JudgeCode(const CCommandAssembler* commands, std::int32_t commandNumber, std::uint8_t code)
{
    CDataExchangeStatus status;
    status.code = code;
    return Judge(commands, CCommandIdentifier(commandNumber, 0), status);
}

std::wstring CDeviceAnswer::Description() const
{
    return definition_ ? definition_->GetDescriptionText() : std::wstring();
}

std::wstring CDeviceAnswer::Words() const
{
    const auto command = static_cast<std::uint32_t>(command_);
    const auto code = static_cast<std::int32_t>(code_);
    switch (verdict_) {
    case EAnswerVerdict::Accepted: return {};
    case EAnswerVerdict::Busy: return CommunicationTexts::kRetriesExceeded.Format({command, transaction_});
    case EAnswerVerdict::Undefined:
        return CommunicationTexts::kUnknownResponseCodeMessage.Format({command, transaction_, code});
    case EAnswerVerdict::CommunicationError:
        return CommunicationTexts::kCommunicationErrorMessage.Format({command, transaction_, code});
    // Warnings and refusals come here, and Judge gives those verdicts only with a definition, so
    // there is one to describe.
    default: return CommunicationTexts::kResponseCodeMessage.Format({command, transaction_, code, Description()});
    }
}
