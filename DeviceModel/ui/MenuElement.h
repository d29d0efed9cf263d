// One element of a menu's view: a parameter, a method button, a text or a layout mark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "DeviceModel/parameters/CollectionParameters.h"

enum class EMenuElementKind : std::int32_t {
    Parameter = 1,
    Method = 2,
    Caption = 3,
    StaticText = 4,
    ParameterByPath = 5,
    Image = 6,
    FloatBar = 7,
    ColumnBreak = 8,
    NewRow = 9,
    CustomDialog = 10,
    HiddenParameter = 11,
};

struct CMenuElement {
    std::uint8_t readOnly = 0;
    EMenuElementKind kind = EMenuElementKind::Parameter;
    // Parameter, dialog or caption id; 0 for none.
    std::int32_t id = 0;
    std::wstring text;
    std::uint8_t visible = 1;
    // Path into a collection or index array.
    MemberPath memberSelectors;
    std::uint8_t horizontal = 1;
    std::uint8_t autoSize = 0;
    std::int32_t controlWidth = -1;
    std::int32_t helpContextId = -1;
    std::uint8_t showInstanceDatasetIcon = 0;
    // The one bit a bit control shows; 0 for all bits.
    std::int32_t bitMask = 0;
};
