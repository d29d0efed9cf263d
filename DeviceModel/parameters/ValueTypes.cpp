/*
 * Translates value-type codes into their names by searching a constant table.
 */
#include "DeviceModel/parameters/ValueTypes.h"

#include <algorithm>
#include <iterator>

namespace {

struct ValueTypeName {
    std::int32_t code;
    const wchar_t* name;
};

// Each entry pairs a code with the spelling of its enumerator. The codes have gaps, such as 26 to
// 39, so the table is searched by code rather than indexed, and the order of entries does not
// affect the result. A new enumerator needs an entry here, or its name comes back as the unknown
// one.
constexpr ValueTypeName kNames[] = {
    {EUInt8, L"EUInt8"},       {EUInt16, L"EUInt16"},       {EUInt24, L"EUInt24"},
    {EUInt32, L"EUInt32"},     {EUInt40, L"EUInt40"},       {EUInt48, L"EUInt48"},
    {EUInt56, L"EUInt56"},     {EUInt64, L"EUInt64"},       {EInt8, L"EInt8"},
    {EInt16, L"EInt16"},       {EInt24, L"EInt24"},         {EInt32, L"EInt32"},
    {EInt40, L"EInt40"},       {EInt48, L"EInt48"},         {EInt56, L"EInt56"},
    {EInt64, L"EInt64"},       {EIndex8, L"EIndex8"},       {EIndex16, L"EIndex16"},
    {EIndex24, L"EIndex24"},   {EIndex32, L"EIndex32"},     {EFloat, L"EFloat"},
    {EDouble, L"EDouble"},     {EEnum8, L"EEnum8"},         {EEnum16, L"EEnum16"},
    {EEnum24, L"EEnum24"},     {EEnum32, L"EEnum32"},       {EBitEnum8, L"EBitEnum8"},
    {EBitEnum16, L"EBitEnum16"}, {EBitEnum24, L"EBitEnum24"}, {EBitEnum32, L"EBitEnum32"},
    {EPackedAscii, L"EPackedAscii"}, {EAscii, L"EAscii"},   {EBitString, L"EBitString"},
    {EOctetString, L"EOctetString"}, {EDate, L"EDate"},     {ETime, L"ETime"},
    {ECustomDate, L"ECustomDate"}, {EFFVisible, L"EFFVisible"}, {EFFTimeValue, L"EFFTimeValue"},
    {EFFDateAndTime, L"EFFDateAndTime"}, {EFFDuration, L"EFFDuration"},
    {EFFValueArray, L"EFFValueArray"}, {EBoolean, L"EBoolean"},
};

}  // namespace

std::wstring GetValueTypeName(std::int32_t code)
{
    auto found = std::find_if(std::begin(kNames), std::end(kNames),
                              [code](const ValueTypeName& entry) { return entry.code == code; });
    // Code 81 gives "EAscii"; code 30 matches no entry, so the search ends at std::end, which must
    // not be dereferenced.
    return found != std::end(kNames) ? found->name : L"EUnknownValueType";
}
