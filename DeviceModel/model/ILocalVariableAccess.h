// The local variables of a method run, found by name.
#pragma once

#include <string>

class CParameterBase;
class CPrimitiveParameter;

class ILocalVariableAccess {
public:
    virtual ~ILocalVariableAccess() = default;

    // Null (and an error in the device-model log) for a name that is not recorded.
    virtual CParameterBase* GetLocalParameter(const std::wstring& name) = 0;
    virtual CPrimitiveParameter* FindLocalPrimitiveParameter(const std::wstring& name) = 0;
    virtual CPrimitiveParameter* GetLocalNumericParameter(const std::wstring& name) = 0;
};
