#include "DeviceModel/initializers/HARTParameterInitializer.h"

#include "DeviceModel/model/IDeviceContent.h"
#include "DeviceModel/initializers/StandardHartParameterInitializer.h"

void CParameterInitializerCustom::Initialize()
{
    if (!m_content) return;
    // A failure passes on: a store with part of its parameters would put a stored data set at
    // the wrong offsets. The content has logged it.
    if (auto generated = m_content->CreateParameterInitializer(GetStore(), GetCommonServices(), GetOperations()))
        generated->Initialize();
}

void CHARTParameterInitializer::Initialize()
{
    CStandardHartParameterInitializer(GetStore(), GetCommonServices(), GetOperations()).Initialize();
    CParameterInitializerCustom(GetStore(), GetCommonServices(), GetOperations(), m_content).Initialize();
}
