#include "DeviceModel/methods/BuiltInDisplayResponseStatus.h"

#include "DeviceModel/communication/CommandAssembler.h"
#include "DeviceModel/communication/HARTCommand.h"
#include "DeviceModel/communication/HARTResponseCode.h"
#include "DeviceModel/communication/ICommandBasedCommunication.h"
#include "DeviceModel/communication/ICommunication.h"
#include "dtm/runtime/text/LanguageSupport.h"

CBuiltInDisplayResponseStatus::CBuiltInDisplayResponseStatus(const std::wstring& title, ICommunication* communication,
                                                             std::int32_t commandNumber, std::int32_t responseCode)
    : CBuiltInUIBase(title)
{
    WriteStatusPage(StatusText(communication, commandNumber, responseCode));
}

std::wstring CBuiltInDisplayResponseStatus::StatusText(ICommunication* communication, std::int32_t commandNumber,
                                                       std::int32_t responseCode)
{
    auto* commands = dynamic_cast<ICommandBasedCommunication*>(communication);
    if (!commands || !commands->GetCommandAssembler()) return L"";
    std::wstring text = GetLanguageText(L"DISPLAY_RESPONSE_STATUS").str() + L": ";
    // Only the command's own codes count, not those of its transactions.
    auto* command = dynamic_cast<CHARTCommand*>(commands->GetCommandAssembler()->GetCommand(commandNumber));
    const CHARTResponseCode* code = command ? command->FindResponseCode(responseCode) : nullptr;
    if (code) text += GetLanguageText(code->GetDescription().c_str()).str();
    return text;
}

std::wstring CBuiltInDisplayResponseStatus::FailureText(ICommunication* communication, std::int32_t commandNumber,
                                                        std::int32_t responseCode)
{
    std::wstring text = StatusText(communication, commandNumber, responseCode);
    std::wstring numbers =
        L"command " + std::to_wstring(commandNumber) + L", response code " + std::to_wstring(responseCode);
    // A code the command's table lacks has no description: the numbers say which it was.
    if (!text.empty() && text.back() == L' ') {
        text.pop_back();
        numbers += L", a code the command does not define";
    }
    return text + (text.empty() ? L"" : L" ") + L"(" + numbers + L")";
}
