#include "DtmSpecific/methods/CMethod_AlarmFunctionEdit.h"

#include <array>
#include "DtmSpecific/methods/CommandNumber.h"
#include "DtmSpecific/methods/ParameterId.h"

using namespace QuillonContent;

namespace {

// Each action's question and choices, in the order they are asked, with the action's bit.
constexpr struct {
    const wchar_t* prompt;
    const wchar_t* choices;
    std::uint8_t bit;
} kActions[] = {{L"AlarmFunctionEdit_3", L"AlarmFunctionEdit_4", 0x01},
                {L"AlarmFunctionEdit_5", L"AlarmFunctionEdit_6", 0x02},
                {L"AlarmFunctionEdit_7", L"AlarmFunctionEdit_8", 0x04}};

}  // namespace

// The actions are read back after the write, so that the store ends with the device's view.
std::wstring CMethod_AlarmFunctionEdit::ExecuteBody(const std::wstring&, IMethod*)
{
    UseUsualMasks();
    AddReturnToNormal();
    const std::int32_t alarm =
        Library().SelectFromList(LanguageText(L"AlarmFunctionEdit_1"), {}, LanguageText(L"AlarmFunctionEdit_2"));
    std::array<std::int32_t, std::size(kActions)> chosen{};
    for (std::size_t i = 0; i < chosen.size(); ++i)
        chosen[i] = Library().SelectFromList(LanguageText(kActions[i].prompt), {}, LanguageText(kActions[i].choices));
    std::uint8_t action = 0;
    for (std::size_t i = 0; i < chosen.size(); ++i)
        if (chosen[i] != 0) action |= kActions[i].bit;
    // The first action's first entry switches the alarm's actions off as a whole.
    if (chosen[0] == 0) action = 0;
    // The alarm goes to the device as the index of its entry; one it does not have it refuses.
    SetStoreByte(ParameterId::almNum, static_cast<std::uint8_t>(alarm));
    SetStoreByte(ParameterId::almAction, action);
    Library().Delay(5, LanguageText(L"AlarmFunctionEdit_9"));
    SendWhileBusy(CommandNumber::kWriteAlarmAction);
    SendWhileBusy(CommandNumber::kReadAlarmActions);
    Library().Acknowledge(LanguageText(L"AlarmFunctionEdit_10"));
    return L"";
}
