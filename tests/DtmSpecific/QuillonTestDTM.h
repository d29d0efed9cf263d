// The device DTM over the test doubles with the Quillon content: its real device model, built
// when the device type is accepted (see tests/dtm/device/WiredDTMTest.h).
#pragma once

#include "DeviceModel/parameters/IParameters.h"
#include "DtmSpecific/initializers/QuillonContent.h"
#include "tests/dtm/device/DeviceTestSupport.h"

namespace devicetest {

class QuillonTestDTM : public TestCoreDTM {
public:
    using TestCoreDTM::TestCoreDTM;
    IParameters* Stores() { return CDTMCoreImpl::GetParameterStores(); }

protected:
    IParameters* GetParameterStores() override { return CDTMCoreImpl::GetParameterStores(); }
    IDeviceContent* GetDeviceContent() override { return &m_content; }

private:
    CQuillonContent m_content;
};

}  // namespace devicetest
