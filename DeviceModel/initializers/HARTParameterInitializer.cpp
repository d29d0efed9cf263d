#include "DeviceModel/initializers/HARTParameterInitializer.h"

#include "DeviceModel/model/IDeviceContent.h"
#include "DeviceModel/initializers/StandardHartParameterInitializer.h"

void CParameterInitializerCustom::Initialize()
{
    if (!m_content) return;
    try {
        if (auto generated = m_content->CreateParameterInitializer(GetStore(), GetCommonServices(), GetOperations()))
            generated->Initialize();
    } catch (...) {
        // Dropped on purpose: what the content created so far stays, the start goes on.
    }
}

void CHARTParameterInitializer::Initialize()
{
    CStandardHartParameterInitializer(GetStore(), GetCommonServices(), GetOperations()).Initialize();
    CParameterInitializerCustom(GetStore(), GetCommonServices(), GetOperations(), m_content).Initialize();
}
