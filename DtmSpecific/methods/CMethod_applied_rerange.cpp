/*
 * Sets the loop's lower or upper range value from an input applied to the sensor. ExecuteBody runs
 * a menu loop that picks the end point, and ApplyInput reads the input until the user decides,
 * sends the matching set command and comes back to the menu.
 */
#include "DtmSpecific/methods/CMethod_applied_rerange.h"

#include "DeviceModel/communication/CommandIdentifier.h"
#include "DtmSpecific/methods/CommandNumber.h"
#include "DtmSpecific/methods/ParameterId.h"

using namespace QuillonContent;

// The user leaves only by the exit entry or a cancel; both run return_to_normal.
std::wstring CMethod_applied_rerange::ExecuteBody(const std::wstring&, IMethod*)
{
    // The list's last entry.
    constexpr std::int32_t kExit = 2;
    UseUsualMasks();
    Library().Acknowledge(DictionaryText(L"remove_loop_from_auto"));
    // Added after the first message, so leaving at that message does not yet run return_to_normal.
    AddReturnToNormal();
    for (;;) {
        const std::int32_t choice =
            Library().SelectFromList(DictionaryText(L"set_the"), {}, ListText(L"choice_4_20_exit"));
        if (choice == 0)
            ApplyInput(L"apply_new_4ma_input", L"set_4ma_read_new_leave", CommandNumber::kSetLowerRangeValue);
        else if (choice == 1)
            ApplyInput(L"apply_new_20ma_input", L"set_20ma_read_new_leave", CommandNumber::kSetUpperRangeValue);
        else if (choice == kExit)
            EndThroughAbortList();
        else
            MethodAbort();
    }
}

void CMethod_applied_rerange::ApplyInput(const wchar_t* applyKey, const wchar_t* choicesKey,
                                         std::int32_t setCommand)
{
    constexpr std::int32_t kSet = 0;
    constexpr std::int32_t kReadAgain = 1;
    Library().Acknowledge(DictionaryText(applyKey));
    // Starting at kReadAgain guarantees one reading before the user can accept a value.
    std::int32_t answer = kReadAgain;
    while (answer == kReadAgain) {
        Library().SendCommand(CCommandIdentifier(CommandNumber::kReadPrimaryVariable, 0));
        answer = Library().SelectFromList(DictionaryText(L"current_applied_process_val"),
                                          {ParameterId::snsrValue, ParameterId::snsrUnits}, ListText(choicesKey));
    }
    // Answer 0 goes on to send, 1 has read again above, and any other returns to the menu with
    // nothing set.
    if (answer != kSet) return;
    // A refused range value is only shown: the user may apply another input and try again.
    const CDeviceAnswer set = SendAndJudge(setCommand);
    if (!set.IsCarriedOut()) Library().DisplayResponseStatus(setCommand, set.GetCode());
    // Sent after a refusal as well as a success, so the device information is reread either way.
    Library().SendCommand(CCommandIdentifier(CommandNumber::kReadDeviceInformation, 0));
}
