// The Quillon's parameters as data: one row per parameter, grouped by kind, plus the unit
// relations, records and index arrays. CParameterInitializer walks them; tests and the other
// initializers read them too, so that ids and keys are written once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DtmSpecific/methods/ParameterId.h"

namespace QuillonContent {

// Product values of this device type.
constexpr std::uint16_t kManufacturerCode = 249;
constexpr std::uint16_t kExpandedDeviceType = 0xE4A1;
constexpr std::uint8_t kDeviceRevision = 3;

constexpr std::int32_t kRead = 0;
constexpr std::int32_t kWrite = 1;
constexpr std::int32_t kBoth = 2;
constexpr std::int32_t kNone = 3;

constexpr std::uint8_t kDynamic = 1;
constexpr std::uint8_t kNotFromDevice = 2;

constexpr double kFloatMax = 3.4028234663852886e38;

struct EnumEntry {
    std::uint32_t value;
    std::wstring label;
    std::wstring help;
};
using EntryList = std::vector<EnumEntry>;

struct NumericRow {
    std::int32_t id;
    const wchar_t* name;
    std::int32_t type;
    const wchar_t* label;
    const wchar_t* help;
    std::int32_t handling;
    std::uint8_t flags;
    const wchar_t* display;  // null: the factory's
    const wchar_t* edit;     // null: none
    double minimum;
    double maximum;
    double defaultValue;
    const wchar_t* unit;  // fixed unit key, null: none
};

// Enumerations (60, 61) and bit enumerations (70).
struct EnumRow {
    std::int32_t id;
    const wchar_t* name;
    std::int32_t type;
    const wchar_t* label;  // null: not set
    const wchar_t* help;
    std::int32_t handling;
    std::uint8_t flags;
    const EntryList* entries;
    std::int64_t defaultValue;  // -1: none, the first entry
};

// Strings (80, 81 with their length in characters) and dates (90).
struct TextRow {
    std::int32_t id;
    const wchar_t* name;
    std::int32_t type;
    std::int32_t length;
    const wchar_t* label;
    const wchar_t* help;
    std::int32_t handling;
    std::uint8_t flags;
};

// One-byte index parameters selecting in an index array.
struct IndexRow {
    std::int32_t id;
    const wchar_t* name;
    std::int32_t indexArray;
    const wchar_t* label;  // null: not set
    const wchar_t* help;
};

struct RecordMember {
    std::int32_t number;
    std::int32_t target;
    bool isRecord;  // a whole record (selector -1), else a parameter
    const wchar_t* label;
    const wchar_t* help;
};

struct Record {
    std::int32_t id;
    const wchar_t* name;
    std::vector<RecordMember> members;
};

struct IndexArray {
    std::int32_t id;
    const wchar_t* name;
    std::int32_t element;  // the record at index 0
};

const std::vector<NumericRow>& NumericRows();
const std::vector<EnumRow>& EnumRows();
const std::vector<TextRow>& TextRows();
const std::vector<IndexRow>& IndexRows();

// snsrUnits, the unit of the gas readings, limits, trim points, set points and range values.
constexpr std::int32_t kUnitParameter = ParameterId::snsrUnits;
const std::vector<std::int32_t>& UnitDependents();
const std::vector<Record>& Records();
const std::vector<IndexArray>& IndexArrays();
// Every parameter of a store in the order their change notification would be switched on.
const std::vector<std::int32_t>& NotificationOrder();

}  // namespace QuillonContent
