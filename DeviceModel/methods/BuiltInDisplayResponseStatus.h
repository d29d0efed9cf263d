// display_response_status: the description of a command's response code, shown until the user
// confirms.
#pragma once

#include <cstdint>

#include "DeviceModel/methods/BuiltInUIBase.h"

class ICommunication;

class CBuiltInDisplayResponseStatus : public CBuiltInUIBase {
public:
    // Builds the whole page.
    CBuiltInDisplayResponseStatus(const std::wstring& title, ICommunication* communication, std::int32_t commandNumber,
                                  std::int32_t responseCode);
    bool ExpectsAnswer() override { return true; }

    // Empty for a communication service without a command table; "DISPLAY_RESPONSE_STATUS: "
    // with the code's description as the device's answer is judged: from the command's table,
    // or HART's meaning of a code every command may give; none for a code neither defines.
    static std::wstring StatusText(ICommunication* communication, std::int32_t commandNumber,
                                   std::int32_t responseCode);
    // The status text with the command and the code, as the message of a method that fails on
    // them: "Response status: Access restricted (command 42, response code 16)"; the numbers also
    // say when the code is one the command does not define, or the device stayed busy after the
    // retries.
    static std::wstring FailureText(ICommunication* communication, std::int32_t commandNumber,
                                    std::int32_t responseCode);
};
