// The one place where parameters are created by value-type code.
//
// Each create call constructs the parameter (whose value claims its bytes at the end of the
// store's buffer, so the buffer layout follows the order of the calls), registers it in the
// store and, with common services, enters its name in the name lookup. A code the factory does
// not create, or an id the store already holds, gives null and leaves the store as it was.
//
// Content code creates parameters like this, in its fixed order:
//
//     CParameterFactory factory(store, commonServices);
//     auto* value = static_cast<CFloatParameter*>(factory.CreateNumericParameter(4, L"snsrValue", EFloat));
//     value->GetOptions()->SetDisplayFormat(L"%.2f");
//     value->ApplyDefaultValue();
//     value->SetLabel(L"snsrValue_Label");
//     value->SetMinimum(-3.4028234663852886e38, 0);
//     value->SetMaximum(3.4028234663852886e38, 0);
//     auto* units = static_cast<CEnum8Parameter*>(factory.CreateEnumParameter(5, L"snsrUnits", EEnum8));
//     units->AddPossibleValue(57, L"Percent", L"percent_help");
//     units->ApplyDefaultValue();
#pragma once

#include <cstdint>
#include <string>

class CParameterBase;
class ICommonServices;
class IVirtualMemory;

class CParameterFactory {
public:
    // Neither pointer is owned; the common services may be null (no name registration).
    CParameterFactory(IVirtualMemory* store, ICommonServices* commonServices);
    virtual ~CParameterFactory() = default;

    // 10-13, 18-21, 50, 51; integers get the display format "%u" or "%d".
    CParameterBase* CreateNumericParameter(std::int32_t id, const std::wstring& name, std::int32_t valueType);
    // 60-63.
    CParameterBase* CreateEnumParameter(std::int32_t id, const std::wstring& name, std::int32_t valueType);
    // 70-73.
    CParameterBase* CreateBitEnumParameter(std::int32_t id, const std::wstring& name, std::int32_t valueType);
    // Width 1 to 4 bytes; the index selects in the HART index array with the given id.
    CParameterBase* CreateIndexParameter(std::int32_t id, const std::wstring& name, std::int32_t width,
                                         std::int32_t indexArrayId);
    // 80-83 with the maximum length (characters; bits for 82, bytes for 83); the default value
    // is applied.
    CParameterBase* CreateStringParameter(std::int32_t id, const std::wstring& name, std::int32_t valueType,
                                          std::uint32_t maxLength);
    // A date, holding 1 January 2013.
    CParameterBase* CreateDateParameter(std::int32_t id, const std::wstring& name);
    CParameterBase* CreateCollection(std::int32_t id, const std::wstring& name);
    CParameterBase* CreateIndexArray(std::int32_t id, const std::wstring& name);

private:
    // Registers the new parameter and its name; null when the store refused it.
    CParameterBase* Register(CParameterBase* parameter, std::int32_t id, const std::wstring& name, bool enterName);

    IVirtualMemory* store_;
    ICommonServices* commonServices_;
};
