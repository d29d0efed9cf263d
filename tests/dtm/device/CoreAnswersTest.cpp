// What the device DTM answers where no device model stands behind it.
#include <gtest/gtest.h>

#include "tests/dtm/device/CoreTestFixture.h"

namespace devicetest {
namespace {

// No model has read anything from a device: a control asking whether the online values need the
// device's data first is told they do, never left to take them as current.
TEST_F(CoreTest, WithoutADeviceModelTheOnlineDataSetNeedsTheDevicesData)
{
    CreateInitialized();
    _variant_t value(L"stale");
    dtm->Callback_GetItem(L"IsConsistencyUploadNeeded", value);
    ASSERT_EQ(value.vt, VT_BSTR);
    EXPECT_EQ(_bstr_t(value), _bstr_t(L"1"));
}

}  // namespace
}  // namespace devicetest
