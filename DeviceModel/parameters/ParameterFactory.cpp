/*
 * Turns a value-type code or a byte width into a parameter object and enters it in the store.
 * Numeric and enumeration codes are looked up in two constant tables of constructors, while index
 * and string parameters are chosen by a switch because their constructors take an extra argument.
 * The create methods then pass through Register, which asks the store first and touches the name
 * lookup only after the store has accepted. Display formats and default values are set last, on
 * accepted parameters only, so a null result has to be checked before use.
 */
#include "DeviceModel/parameters/ParameterFactory.h"

#include <functional>
#include <map>

#include "DeviceModel/model/ICommonServices.h"
#include "DeviceModel/parameters/BitEnumParameter.h"
#include "DeviceModel/parameters/CollectionParameters.h"
#include "DeviceModel/parameters/DateParameters.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/IVirtualMemory.h"
#include "DeviceModel/parameters/IndexParameters.h"
#include "DeviceModel/parameters/NumericParameters.h"
#include "DeviceModel/parameters/StringParameters.h"

namespace {

using Maker = std::function<CParameterBase*(const std::wstring&, IVirtualMemory*, std::int32_t)>;

// Wraps the constructor call of P in a function with one common signature, so that classes
// differing only in type can sit in one table. It fits only classes constructed from name, store
// and id in that order.
template <class P>
Maker MakerOf()
{
    return [](const std::wstring& name, IVirtualMemory* store, std::int32_t id) { return new P(name, store, id); };
}

const std::map<std::int32_t, Maker>& NumericMakers()
{
    // Built on the first call and shared by all factories afterwards; the language makes this
    // first construction thread-safe. A new numeric type needs an entry here, and its class must
    // derive from CNumericParameter because CreateNumericParameter casts to it.
    static const std::map<std::int32_t, Maker> makers = {
        {EUInt8, MakerOf<CUInt8Parameter>()},   {EUInt16, MakerOf<CUInt16Parameter>()},
        {EUInt24, MakerOf<CUInt24Parameter>()}, {EUInt32, MakerOf<CUInt32Parameter>()},
        {EInt8, MakerOf<CInt8Parameter>()},     {EInt16, MakerOf<CInt16Parameter>()},
        {EInt24, MakerOf<CInt24Parameter>()},   {EInt32, MakerOf<CInt32Parameter>()},
        {EFloat, MakerOf<CFloatParameter>()},   {EDouble, MakerOf<CDoubleParameter>()},
    };
    return makers;
}

// Plain and bit enumerations share this table, so the table alone does not tell the two families
// apart. The range checks in CreateEnumParameter and CreateBitEnumParameter do that.
const std::map<std::int32_t, Maker>& EnumMakers()
{
    static const std::map<std::int32_t, Maker> makers = {
        {EEnum8, MakerOf<CEnum8Parameter>()},
        {EEnum16, MakerOf<CEnum16Parameter>()},
        {EEnum24, MakerOf<CEnum24Parameter>()},
        {EEnum32, MakerOf<CEnum32Parameter>()},
        {EBitEnum8, MakerOf<CBitEnum8Parameter>()},
        {EBitEnum16, MakerOf<CBitEnum16Parameter>()},
        {EBitEnum24, MakerOf<CBitEnum24Parameter>()},
        {EBitEnum32, MakerOf<CBitEnum32Parameter>()},
    };
    return makers;
}

CParameterBase* Make(const std::map<std::int32_t, Maker>& makers, std::int32_t valueType, const std::wstring& name,
                     IVirtualMemory* store, std::int32_t id)
{
    auto found = makers.find(valueType);
    // A code without an entry gives null before anything is constructed, and Register passes that
    // null on.
    return found != makers.end() ? found->second(name, store, id) : nullptr;
}

}  // namespace

CParameterFactory::CParameterFactory(IVirtualMemory* store, ICommonServices* commonServices)
    : store_(store), commonServices_(commonServices)
{
}

// The common last step of the create methods. The parameter is already constructed when it arrives
// here, so its constructor has run before the store decides about the id.
CParameterBase* CParameterFactory::Register(CParameterBase* parameter, std::int32_t id, const std::wstring& name,
                                            bool enterName)
{
    // The null test must come first: it stands for a code that Make did not find, and the store is
    // not asked about it.
    if (parameter == nullptr || !store_->AddParameter(parameter, id)) {
        return nullptr;
    }
    // Reached only after the store took the parameter, so a refused id cannot overwrite a name
    // that is already registered. Both the services and their lookup may be null; the parameter is
    // then created without a name entry.
    if (enterName && commonServices_ != nullptr && commonServices_->GetNameLookup() != nullptr) {
        commonServices_->GetNameLookup()->RegisterName(id, name);
    }
    return parameter;
}

CParameterBase* CParameterFactory::CreateNumericParameter(std::int32_t id, const std::wstring& name,
                                                          std::int32_t valueType)
{
    // Numeric parameters may be nameless: an empty name is kept out of the lookup, but the
    // parameter itself is still registered in the store.
    CParameterBase* parameter = Register(Make(NumericMakers(), valueType, name, store_, id), id, name, !name.empty());
    if (parameter != nullptr && valueType != EFloat && valueType != EDouble) {
        // The unsigned codes are the lowest, so one comparison separates them: EUInt24 is not
        // above EUInt32 and gets "%u", while EInt8 lies above it and gets "%d". The two
        // floating-point types were excluded before and keep the format they were constructed
        // with.
        static_cast<CNumericParameter*>(parameter)->SetDisplayFormat(valueType <= EUInt32 ? L"%u" : L"%d");
    }
    return parameter;
}

CParameterBase* CParameterFactory::CreateEnumParameter(std::int32_t id, const std::wstring& name,
                                                       std::int32_t valueType)
{
    // Without this check a bit enumeration code such as EBitEnum8 would be found in the shared
    // table and give an object of the wrong family, which a caller then casts to a plain
    // enumeration class.
    if (valueType < EEnum8 || valueType > EEnum32) {
        return nullptr;
    }
    return Register(Make(EnumMakers(), valueType, name, store_, id), id, name, true);
}

CParameterBase* CParameterFactory::CreateBitEnumParameter(std::int32_t id, const std::wstring& name,
                                                          std::int32_t valueType)
{
    // The mirror of the check in CreateEnumParameter: EEnum8 is in the table too, but is refused
    // here.
    if (valueType < EBitEnum8 || valueType > EBitEnum32) {
        return nullptr;
    }
    return Register(Make(EnumMakers(), valueType, name, store_, id), id, name, true);
}

CParameterBase* CParameterFactory::CreateIndexParameter(std::int32_t id, const std::wstring& name, std::int32_t width,
                                                        std::int32_t indexArrayId)
{
    CParameterBase* parameter = nullptr;
    // The width is a count of bytes, not a value-type code: 3 gives the 24-bit index. Any other
    // width returns before something is constructed or registered.
    switch (width) {
    case 1:
        parameter = new CIndex8Parameter(name, store_, id, indexArrayId);
        break;
    case 2:
        parameter = new CIndex16Parameter(name, store_, id, indexArrayId);
        break;
    case 3:
        parameter = new CIndex24Parameter(name, store_, id, indexArrayId);
        break;
    case 4:
        parameter = new CIndex32Parameter(name, store_, id, indexArrayId);
        break;
    default:
        return nullptr;
    }
    return Register(parameter, id, name, !name.empty());
}

CParameterBase* CParameterFactory::CreateStringParameter(std::int32_t id, const std::wstring& name,
                                                         std::int32_t valueType, std::uint32_t maxLength)
{
    CParameterBase* parameter = nullptr;
    switch (valueType) {
    case EPackedAscii:
        parameter = new CStringPackedAsciiParameter(name, store_, maxLength, id);
        break;
    case EAscii:
        parameter = new CStringAsciiParameter(name, store_, maxLength, id);
        break;
    case EBitString:
        parameter = new CStringBitStringParameter(name, store_, maxLength, id);
        break;
    case EOctetString:
        parameter = new COctetStringParameter(name, store_, maxLength, id);
        break;
    default:
        return nullptr;
    }
    // Octet strings are the one string type whose name stays out of the name lookup; they can be
    // found by id only.
    if (Register(parameter, id, name, valueType != EOctetString) == nullptr) {
        return nullptr;
    }
    // The cast relies on the classes in the switch all deriving from CStringParameter. A new case
    // must keep to that.
    static_cast<CStringParameter*>(parameter)->ApplyDefaultValue();
    return parameter;
}

CParameterBase* CParameterFactory::CreateDateParameter(std::int32_t id, const std::wstring& name)
{
    CParameterBase* parameter = Register(new CDateParameter(name, store_, id), id, name, true);
    // The default is written only when the store has accepted the date; a refused id returns null
    // without it.
    if (parameter != nullptr) {
        static_cast<CDateParameter*>(parameter)->ApplyDefaultValue();
    }
    return parameter;
}

CParameterBase* CParameterFactory::CreateCollection(std::int32_t id, const std::wstring& name)
{
    return Register(new CStandardCollectionParameter(name, store_, id), id, name, true);
}

CParameterBase* CParameterFactory::CreateIndexArray(std::int32_t id, const std::wstring& name)
{
    return Register(new CHARTIndexArray(name, store_, id), id, name, true);
}
