// The test fixture that wires a device DTM with its device model (tests/dtm/device/WiredDTMTest.h),
// over the Quillon content: what it wires with and without the managers.
#include <gtest/gtest.h>

#include "tests/DtmSpecific/QuillonTestDTM.h"
#include "tests/dtm/device/WiredDTMTest.h"

namespace wired_test {

using namespace devicetest;

class WiredQuillonDTM : public WiredDTMTest<QuillonTestDTM> {};

TEST_F(WiredQuillonDTM, WiresTheManagersAndBuildsTheModel)
{
    ASSERT_NO_FATAL_FAILURE(CreateWithModel(Managers::Wired));
    EXPECT_EQ(recording.controls, &controls);
    EXPECT_EQ(recording.functions, &functions);
    EXPECT_EQ(recording.deviceType, deviceType.get());
    EXPECT_NE(dtm->Stores()->GetVirtualMemory(2), nullptr) << "the online store";
    EXPECT_TRUE(functions.GetDocument().selectSingleNode(L"//StandardFunction")) << "the function list";
    EXPECT_TRUE(recording.Events(L"Error").empty());
}

TEST_F(WiredQuillonDTM, WithoutManagersTheDTMReachesNone)
{
    ASSERT_NO_FATAL_FAILURE(CreateWithModel(Managers::None));
    EXPECT_EQ(recording.controls, nullptr);
    EXPECT_EQ(recording.functions, nullptr);
    EXPECT_NE(dtm->GetDeviceModel(), nullptr);
}

}  // namespace wired_test
