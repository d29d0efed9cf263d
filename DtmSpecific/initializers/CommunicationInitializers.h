// The Quillon's HART command table: each command's request and response items in wire order,
// which command reads and which writes each parameter, and the response codes each command
// may answer with.
#pragma once

#include "DeviceModel/model/IInitializer.h"

class CCommandAssembler;
class CCommandSelector;

class CCommandInitializer : public IInitializer {
public:
    // Neither is owned; the assembler files the commands in its command store.
    CCommandInitializer(CCommandAssembler* assembler, CCommandSelector* selector)
        : m_assembler(assembler), m_selector(selector)
    {
    }

    // A failure is logged and thrown on: no command may go out without its definition.
    void Initialize() override;

private:
    CCommandAssembler* m_assembler;
    CCommandSelector* m_selector;
};
