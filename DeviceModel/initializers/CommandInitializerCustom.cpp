#include "DeviceModel/initializers/CommandInitializerCustom.h"

#include "DeviceModel/model/IDeviceContent.h"

void CCommandInitializerCustom::Initialize()
{
    if (!m_content) return;
    try {
        if (auto generated = m_content->CreateCommandInitializer(m_assembler, m_selector)) generated->Initialize();
    } catch (...) {
        // Dropped on purpose, as for the parameters: the start goes on.
    }
}
