// The data types of XDR schemas (namespace "urn:schemas-microsoft-com:datatypes") and the
// check of a value against one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The data types of the "urn:schemas-microsoft-com:datatypes" namespace.
enum class XdrType {
    String,
    Id,
    Idref,
    Idrefs,
    Nmtoken,
    Nmtokens,
    Entity,
    Entities,
    Notation,
    Enumeration,
    Number,
    Int,
    Float,
    R4,
    R8,
    I1,
    I2,
    I4,
    I8,
    Ui1,
    Ui2,
    Ui4,
    Ui8,
    Fixed14_4,
    Boolean,
    Char,
    Date,
    DateTime,
    DateTimeTz,
    Time,
    TimeTz,
    Uuid,
    Uri,
    BinHex,
    BinBase64,
};

struct XdrDataType {
    XdrType type = XdrType::String;
    std::vector<std::string> values;  // dt:values of an enumeration

    // The dt:type text of the type ("ui1", "enumeration", ...).
    std::string_view Name() const;
    // Whether a value is valid for the type.
    bool Accepts(std::string_view value) const;
    // Looks a dt:type text up; nullopt for a name that is no XDR data type.
    static std::optional<XdrType> FromName(std::string_view name);
};
