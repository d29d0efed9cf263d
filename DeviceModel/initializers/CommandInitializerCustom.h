// Runs the content's command initializer on the communication service's command table and
// selector, and drops whatever escapes it: the content logs its own failures, and the model
// goes on with the commands it has.
#pragma once

#include "DeviceModel/model/IInitializer.h"

class CCommandAssembler;
class CCommandSelector;
class IDeviceContent;

class CCommandInitializerCustom : public IInitializer {
public:
    CCommandInitializerCustom(CCommandAssembler* assembler, CCommandSelector* selector, IDeviceContent* content)
        : m_assembler(assembler), m_selector(selector), m_content(content)
    {
    }
    void Initialize() override;

private:
    CCommandAssembler* m_assembler;
    CCommandSelector* m_selector;
    IDeviceContent* m_content;
};
