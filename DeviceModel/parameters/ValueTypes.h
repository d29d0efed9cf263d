// The value-type codes of stored parameter values and their names.
//
// The same codes choose the control and the descriptor in the control libraries, which
// receive the name as a parameter's valueType.
#pragma once

#include <cstdint>
#include <string>

enum EValueType : std::int32_t {
    EUInt8 = 10,
    EUInt16 = 11,
    EUInt24 = 12,
    EUInt32 = 13,
    EUInt40 = 14,
    EUInt48 = 15,
    EUInt56 = 16,
    EUInt64 = 17,
    EInt8 = 18,
    EInt16 = 19,
    EInt24 = 20,
    EInt32 = 21,
    EInt40 = 22,
    EInt48 = 23,
    EInt56 = 24,
    EInt64 = 25,
    EIndex8 = 40,
    EIndex16 = 41,
    EIndex24 = 42,
    EIndex32 = 43,
    EFloat = 50,
    EDouble = 51,
    EEnum8 = 60,
    EEnum16 = 61,
    EEnum24 = 62,
    EEnum32 = 63,
    EBitEnum8 = 70,
    EBitEnum16 = 71,
    EBitEnum24 = 72,
    EBitEnum32 = 73,
    EPackedAscii = 80,
    EAscii = 81,
    EBitString = 82,
    EOctetString = 83,
    EDate = 90,
    ETime = 91,
    ECustomDate = 92,
    EFFVisible = 100,
    EFFTimeValue = 101,
    EFFDateAndTime = 102,
    EFFDuration = 103,
    EFFValueArray = 104,
    EBoolean = 110,
};

// "EUInt8" ... "EBoolean"; "EUnknownValueType" for every code without a name.
std::wstring GetValueTypeName(std::int32_t code);

// Codes below 60 count as numeric.
constexpr bool IsNumericValueType(std::int32_t code)
{
    return code < EEnum8;
}
