#include "DtmSpecific/methods/CMethod_RelayEdit.h"

#include "DtmSpecific/methods/CommandNumber.h"
#include "DtmSpecific/methods/ParameterId.h"

using namespace QuillonContent;

namespace {

// Each option's question and choices; the first choice sets the option's bit.
constexpr struct {
    const wchar_t* prompt;
    const wchar_t* choices;
} kOptions[] = {{L"RelayEdit_1", L"RelayEdit_2"}, {L"RelayEdit_3", L"RelayEdit_4"}, {L"RelayEdit_5", L"RelayEdit_6"}};

}  // namespace

// The settings are read back after the write, so that the store ends with the device's view.
std::wstring CMethod_RelayEdit::ExecuteBody(const std::wstring&, IMethod*)
{
    UseUsualMasks();
    AddReturnToNormal();
    std::uint8_t settings = 0;
    std::uint8_t bit = 0x01;
    for (const auto& option : kOptions) {
        if (Library().SelectFromList(LanguageText(option.prompt), {}, LanguageText(option.choices)) == 0)
            settings |= bit;
        bit <<= 1;
    }
    SetStoreByte(ParameterId::relaySettings, settings);
    Library().Delay(5, LanguageText(L"RelayEdit_7"));
    SendWhileBusy(CommandNumber::kWriteRelaySettings);
    SendWhileBusy(CommandNumber::kReadRelaySettings);
    Library().Acknowledge(LanguageText(L"RelayEdit_8"));
    return L"";
}
