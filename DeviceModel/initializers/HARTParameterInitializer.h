// Fills a device store: the standard HART parameters first, then the device type's own.
#pragma once

#include "DeviceModel/model/ParameterInitializerBase.h"

class IDeviceContent;

// Runs the content's parameter initializer. A failure passes on (the content has logged it): a
// store with only part of its parameters would read a stored data set at the wrong offsets.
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
    // The standard parameters, then the content's; a failure of either passes on.
    void Initialize() override;

private:
    IDeviceContent* m_content;
};
