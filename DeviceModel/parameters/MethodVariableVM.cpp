/*
 * Puts a name index over the id-based store. AddParameter fills the index along with the base
 * store, and each look-up by name turns the name into an id and hands that to the base getter for
 * the wanted kind.
 */
#include "DeviceModel/parameters/MethodVariableVM.h"

#include "DeviceModel/parameters/ParameterBase.h"

CMethodVariableVM::CMethodVariableVM(CBinaryBuffer* buffer, ICommonServices* commonServices)
    : CVirtualMemory(buffer, commonServices, L"MethodLocalVariables", false)
{
}

bool CMethodVariableVM::AddParameter(CParameterBase* parameter, std::int32_t id)
{
    if (parameter == nullptr) {
        return false;
    }
    // The call owns the parameter from here on, so a refusal deletes it; the caller must not use
    // the pointer after false.
    if (idsByName_.count(parameter->GetName()) != 0) {
        delete parameter;
        return false;
    }
    // Copied before the base call, which deletes the parameter when the id is taken. The name is
    // recorded only after the base accepted it, so the index holds no refused variable.
    const std::wstring name = parameter->GetName();
    if (!CVirtualMemory::AddParameter(parameter, id)) {
        return false;
    }
    idsByName_.emplace(name, id);
    return true;
}

bool CMethodVariableVM::FindId(const std::wstring& name, std::int32_t& id)
{
    auto found = idsByName_.find(name);
    if (found == idsByName_.end()) {
        Log(DeviceModelSeverity::Error, L"Access violation!", L"Local variable " + name + L" does not exist");
        return false;
    }
    id = found->second;
    return true;
}

CParameterBase* CMethodVariableVM::GetLocalParameter(const std::wstring& name)
{
    std::int32_t id = 0;
    return FindId(name, id) ? GetParameter(id) : nullptr;
}

// An unknown name gives null, while a known name of another kind throws from
// FindPrimitiveParameter.
CPrimitiveParameter* CMethodVariableVM::FindLocalPrimitiveParameter(const std::wstring& name)
{
    std::int32_t id = 0;
    return FindId(name, id) ? FindPrimitiveParameter(id) : nullptr;
}

CPrimitiveParameter* CMethodVariableVM::GetLocalNumericParameter(const std::wstring& name)
{
    std::int32_t id = 0;
    return FindId(name, id) ? GetNumericParameter(id) : nullptr;
}
