#include "DtmSpecific/methods/CMethod_makeItSquawk.h"

#include "DeviceModel/parameters/MethodVariableVM.h"
#include "DeviceModel/parameters/NumericParameters.h"
#include "DeviceModel/parameters/ParameterFactory.h"
#include "DeviceModel/parameters/ValueTypes.h"
#include "DtmSpecific/methods/CommandNumber.h"

using namespace QuillonContent;

namespace {

constexpr std::int16_t kDefaultCount = 5;

}  // namespace

// The default masks stay: a device that cannot squawk at all ends the method.
std::wstring CMethod_makeItSquawk::ExecuteBody(const std::wstring&, IMethod*)
{
    // The user sets the count in a page of its own, so it lives in the method's local store.
    auto* count = dynamic_cast<CInt16Parameter*>(
        CParameterFactory(GetLocalVariables(), nullptr).CreateNumericParameter(0, L"count", EInt16));
    if (count == nullptr) MethodAbort();
    count->SetValue(kDefaultCount);
    enum Choice { SetCount = 0, Squawk = 1, Leave = 2 };
    for (;;) {
        switch (
            Library().SelectFromList(DictionaryText(L"begin_squawk"), {}, ListText(L"choices_number_squawk_exit"))) {
        case SetCount: Library().GetLocalVarValue(DictionaryText(L"change_number_of_squawks"), {}, L"count"); break;
        case Squawk:
            for (std::int16_t i = 0; i < count->GetValue(); ++i) {
                SendForCode(CommandNumber::kSquawk);
                Library().Delay(1, DictionaryText(L"squawk_in_process"));
            }
            break;
        case Leave: return L"";
        default: break;
        }
    }
}
