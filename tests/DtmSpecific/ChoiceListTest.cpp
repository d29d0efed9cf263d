// The choice lists of the standard HART parameters that borrow the labels of a shared code table
// without its help: each entry has its label and the empty help key.
#include <gtest/gtest.h>

#include "DeviceModel/parameters/EnumParameter.h"
#include "tests/DtmSpecific/ContentTestSupport.h"

namespace {

struct ChoiceList {
    const char* name;
    std::int32_t id;
    std::vector<std::pair<std::uint32_t, std::wstring>> entries;  // value, label key
};

class BorrowedChoiceList : public testing::TestWithParam<ChoiceList> {};

TEST_P(BorrowedChoiceList, CarriesTheLabelsAndNoHelp)
{
    ContentStore content;
    auto* list = dynamic_cast<CEnumParameter*>(content.store.FindPrimitiveParameter(GetParam().id));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetPossibleValueCount(), static_cast<std::int32_t>(GetParam().entries.size()));
    for (std::size_t index = 0; index < GetParam().entries.size(); ++index) {
        const auto& [value, label] = GetParam().entries[index];
        std::uint32_t listed = 0;
        ASSERT_TRUE(list->GetPossibleValue(static_cast<std::int32_t>(index), listed));
        EXPECT_EQ(listed, value);
        EXPECT_EQ(list->GetValueLabel(value), label);
        EXPECT_EQ(list->GetValueHelp(value), L"") << value;
    }
}

INSTANTIATE_TEST_SUITE_P(
    StandardHartParameters, BorrowedChoiceList,
    testing::Values(ChoiceList{"write_protect", 94, {{0, L"no"}, {1, L"yes"}, {251, L"none"}}},
                    ChoiceList{"loop_alarm_code",
                               134,
                               {{0, L"high"}, {1, L"low"}, {239, L"hold_last_output_value"}, {251, L"none"}}},
                    ChoiceList{"transfer_function", 137, {{0, L"linear"}, {1, L"square_root"}}}),
    [](const testing::TestParamInfo<ChoiceList>& info) { return std::string(info.param.name); });

}  // namespace
