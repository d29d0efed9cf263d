/*
 * Turns a command's response code into text for the user. The communication service is asked for
 * its command assembler, CDeviceAnswer judges the code against it, and the page shows the
 * resulting description. FailureText builds on StatusText and adds the numbers, so it has
 * something to say even where StatusText is empty.
 */
#include "DeviceModel/methods/BuiltInDisplayResponseStatus.h"

#include "DeviceModel/communication/DeviceAnswer.h"
#include "DeviceModel/communication/ICommandBasedCommunication.h"
#include "DeviceModel/communication/ICommunication.h"
#include "dtm/runtime/text/LanguageSupport.h"

namespace {
// Null both for a null service and for one that is not command based; callers treat either as
// having no command table.
CCommandAssembler* CommandsOf(ICommunication* communication)
{
    auto* commands = dynamic_cast<ICommandBasedCommunication*>(communication);
    return commands ? commands->GetCommandAssembler() : nullptr;
}

CDeviceAnswer Judged(const CCommandAssembler* commands, std::int32_t commandNumber, std::int32_t responseCode)
{
    // Only the low byte is judged: 272 would be judged as 16, though FailureText prints the number
    // it was given.
    return CDeviceAnswer::JudgeCode(commands, commandNumber, static_cast<std::uint8_t>(responseCode));
}
}  // namespace

CBuiltInDisplayResponseStatus::CBuiltInDisplayResponseStatus(const std::wstring& title, ICommunication* communication,
                                                             std::int32_t commandNumber, std::int32_t responseCode)
    : CBuiltInUIBase(title)
{
    WriteStatusPage(StatusText(communication, commandNumber, responseCode));
}

std::wstring CBuiltInDisplayResponseStatus::StatusText(ICommunication* communication, std::int32_t commandNumber,
                                                       std::int32_t responseCode)
{
    const CCommandAssembler* commands = CommandsOf(communication);
    if (!commands) return L"";
    return GetLanguageText(L"DISPLAY_RESPONSE_STATUS").str() + L": " +
           Judged(commands, commandNumber, responseCode).Description();
}

std::wstring CBuiltInDisplayResponseStatus::FailureText(ICommunication* communication, std::int32_t commandNumber,
                                                        std::int32_t responseCode)
{
    const CCommandAssembler* commands = CommandsOf(communication);
    std::wstring text = StatusText(communication, commandNumber, responseCode);
    std::wstring numbers =
        L"command " + std::to_wstring(commandNumber) + L", response code " + std::to_wstring(responseCode);
    if (commands) {
        // Without a description the numbers say which code it was.
        switch (Judged(commands, commandNumber, responseCode).GetVerdict()) {
        case EAnswerVerdict::Undefined:
            // Without a description the status text ends in a colon and a blank. Dropping that
            // blank leaves a single one before the bracket added below.
            if (!text.empty() && text.back() == L' ') text.pop_back();
            numbers += L", a code the command does not define";
            break;
        case EAnswerVerdict::Busy: numbers += L", the device stayed busy"; break;
        default: break;
        }
    }
    // Without a command table only the bracket remains, as in "(command 42, response code 16)".
    return text + (text.empty() ? L"" : L" ") + L"(" + numbers + L")";
}
