// Internal: the data types of typed node values ("i4", "boolean", "dateTime", ...) and the
// conversions between a node's text and a VARIANT of its type.
#pragma once

#include <string>
#include <string_view>

#include "platform/com/Variant.h"

namespace quillon::xml {

struct XmlDataType {
    std::wstring_view name;
    VARTYPE vt;

    // Null for a name that is not a supported type.
    static const XmlDataType* Find(std::wstring_view name);

    // Text to a value of this type; throws _com_error (DISP_E_TYPEMISMATCH, DISP_E_OVERFLOW).
    _variant_t FromText(const std::wstring& text) const;
    // A value as text in this type's form (booleans "1"/"0", dates "YYYY-MM-DDThh:mm:ss").
    std::wstring ToText(const _variant_t& value) const;
};

// Text converted to vt; throws _com_error when it does not convert.
_variant_t ConvertText(const std::wstring& text, VARTYPE vt);

}  // namespace quillon::xml
