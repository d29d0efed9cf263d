// Fills a device store: the standard HART parameters first, then the device type's own.
#pragma once

#include "DeviceModel/model/ParameterInitializerBase.h"

class IDeviceContent;

// Runs the content's parameter initializer and drops whatever escapes it: the content logs its
// own failures, and the model goes on with what it created.
class CParameterInitializerCustom : public CParameterInitializerBase {
public:
    // Without content (or when it has no parameters) nothing is created.
    CParameterInitializerCustom(IVirtualMemory* store, ICommonServices* commonServices, IOperations* operations,
                                IDeviceContent* content)
        : CParameterInitializerBase(store, commonServices, operations), m_content(content)
    {
    }
    void Initialize() override;

private:
    IDeviceContent* m_content;
};

class CHARTParameterInitializer : public CParameterInitializerBase {
public:
    CHARTParameterInitializer(IVirtualMemory* store, ICommonServices* commonServices, IOperations* operations,
                              IDeviceContent* content)
        : CParameterInitializerBase(store, commonServices, operations), m_content(content)
    {
    }
    // A failure among the standard parameters passes on.
    void Initialize() override;

private:
    IDeviceContent* m_content;
};
