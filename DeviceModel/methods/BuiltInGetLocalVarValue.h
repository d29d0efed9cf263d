// get_local_var_value: asks the user for the value of one of the method's local variables.
#pragma once

#include "DeviceModel/methods/BuiltInEmbedVarBase.h"
#include "DeviceModel/methods/BuiltInUIBase.h"

class CParameterBase;

class CBuiltInGetLocalVarValue : public CBuiltInUIBase, public CBuiltInEmbedVarBase {
public:
    // A variable that does not exist is logged by the local-variable store; its page has only
    // the caption and the buttons, and the run goes on with return value 3.
    CBuiltInGetLocalVarValue(const std::wstring& title, CMethodEnvironment* environment, ILocalVariableAccess* locals,
                             const std::wstring& prompt, const VariableIds& ids, const std::wstring& name);
    bool ExpectsAnswer() override { return true; }
    // Return value 0 when the variable took the entered value, else 3.
    void ProcessAnswer() override;

private:
    std::wstring m_name;
    ILocalVariableAccess* m_locals;
};
