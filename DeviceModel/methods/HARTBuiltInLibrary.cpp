#include "DeviceModel/methods/HARTBuiltInLibrary.h"

#include "DeviceModel/methods/BuiltInDisplayXmtrStatus.h"

void CHARTBuiltInLibrary::DisplayXmtrStatus(std::int32_t parameterId, std::int32_t value)
{
    CBuiltInDisplayXmtrStatus builtIn(GetTitle(), GetStore(), parameterId, value);
    ExecuteUIBuiltIn(builtIn);
}
