// The Quillon DTM: the device DTM with this device type's content in its device model.
#pragma once

#include "DtmSpecific/initializers/QuillonContent.h"
#include "dtm/device/DTMCoreImpl.h"

class CQuillonDTMCore : public CDTMCoreImpl {
protected:
    IDeviceContent* GetDeviceContent() override { return &m_content; }
    CDeferredDataSet::SharedDefault* GetSharedDataSet() override
    {
        static CDeferredDataSet::SharedDefault shared;
        return &shared;
    }

private:
    CQuillonContent m_content;
};
