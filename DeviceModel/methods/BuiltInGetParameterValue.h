// The base of the built-ins that ask the user for a parameter's value.
#pragma once

#include "DeviceModel/methods/BuiltInUIBase.h"

class CPrimitiveParameter;

class CBuiltInGetParameterValue : public CBuiltInUIBase {
public:
    CBuiltInGetParameterValue(const std::wstring& title, CPrimitiveParameter& parameter)
        : CBuiltInUIBase(title), m_parameter(parameter)
    {
    }
    bool ExpectsAnswer() override { return true; }
    // Return value 0 when the parameter took the entered value, else 3; the value goes into the
    // parameter's store under the device-model lock.
    void ProcessAnswer() override;

protected:
    CPrimitiveParameter& GetParameter() const { return m_parameter; }

private:
    CPrimitiveParameter& m_parameter;
};
