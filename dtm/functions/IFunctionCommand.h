// A function that runs itself; it reports its end to the executor (none: nobody is told).
#pragma once

#include "platform/com/Bstr.h"

class IDTMNotification;

class IFunctionCommand {
public:
    virtual ~IFunctionCommand() = default;
    virtual void Execute(const _bstr_t& invokeId, IDTMNotification* executor) = 0;
};
