#include "DtmSpecific/methods/CMethod_selectAvgInterval.h"

#include <algorithm>
#include <array>
#include "DtmSpecific/methods/CommandNumber.h"
#include "DtmSpecific/methods/ParameterId.h"

using namespace QuillonContent;

namespace {

constexpr std::array<std::int32_t, 3> kIntervals = {1, 8, 24};

}  // namespace

std::wstring CMethod_selectAvgInterval::ExecuteBody(const std::wstring&, IMethod*)
{
    UseUsualMasks();
    // The list opens on the interval the device holds, as a person expects to find it; one the
    // device does not tell opens it on the first.
    const bool read = SendForCode(CommandNumber::kReadAverages) == 0;
    const auto held =
        read ? std::find(kIntervals.begin(), kIntervals.end(),
                         static_cast<std::int32_t>(GetStoreNumber(ParameterId::avgInterval)))
             : kIntervals.end();
    const std::int32_t choice =
        Library().SelectFromList(LanguageText(L"selectAvgInterval_1"), {}, LanguageText(L"selectAvgInterval_2"),
                                 held == kIntervals.end() ? 0 : static_cast<std::int32_t>(held - kIntervals.begin()));
    if (choice < 0 || choice >= static_cast<std::int32_t>(kIntervals.size())) MethodAbort();
    Library().AssignInt(ParameterId::avgInterval, kIntervals[static_cast<std::size_t>(choice)]);
    SendOrShowAndAbort(CommandNumber::kWriteAvgInterval);
    Library().Acknowledge(LanguageText(L"selectAvgInterval_3"), {ParameterId::avgInterval});
    return L"";
}
