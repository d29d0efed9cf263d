// The store of a method run's local variables, which the built-ins find by name.
#pragma once

#include <map>

#include "DeviceModel/model/ILocalVariableAccess.h"
#include "DeviceModel/parameters/VirtualMemory.h"

class CMethodVariableVM : public CVirtualMemory, public ILocalVariableAccess {
public:
    // "MethodLocalVariables", not online.
    CMethodVariableVM(CBinaryBuffer* buffer, ICommonServices* commonServices);

    // A variable whose name is already recorded is refused (and deleted) like a second id.
    bool AddParameter(CParameterBase* parameter, std::int32_t id) override;

    CParameterBase* GetLocalParameter(const std::wstring& name) override;
    CPrimitiveParameter* FindLocalPrimitiveParameter(const std::wstring& name) override;
    CPrimitiveParameter* GetLocalNumericParameter(const std::wstring& name) override;

private:
    // The recorded id of the name; logs an unknown name.
    bool FindId(const std::wstring& name, std::int32_t& id);

    std::map<std::wstring, std::int32_t> idsByName_;
};
