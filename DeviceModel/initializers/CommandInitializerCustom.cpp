#include "DeviceModel/initializers/CommandInitializerCustom.h"

#include "DeviceModel/model/IDeviceContent.h"

void CCommandInitializerCustom::Initialize()
{
    if (!m_content) return;
    // A failure passes on, as for the parameters: no command may go out half defined.
    if (auto generated = m_content->CreateCommandInitializer(m_assembler, m_selector)) generated->Initialize();
}
