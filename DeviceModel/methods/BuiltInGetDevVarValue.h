// get_dev_var_value: asks the user for the value of a device parameter of the method's store.
#pragma once

#include "DeviceModel/methods/BuiltInEmbedVarBase.h"
#include "DeviceModel/methods/BuiltInGetParameterValue.h"

class CBuiltInGetDevVarValue : public CBuiltInGetParameterValue, public CBuiltInEmbedVarBase {
public:
    // Builds the page under the device-model lock of the parameter's store.
    CBuiltInGetDevVarValue(const std::wstring& title, CMethodEnvironment* environment, ILocalVariableAccess* locals,
                           const std::wstring& prompt, const VariableIds& ids, CPrimitiveParameter& parameter);
};
