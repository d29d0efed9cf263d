// The layout attributes of a control element, each with its selection, default and
// conversion, read by both control factories. A factory reads every attribute it needs before
// it constructs the control, so a malformed one leaves nothing half built; the conversions of
// Conversions.h raise their messages, and a null element raises E_POINTER.
#pragma once

#include <cstdint>
#include <string>

#include "platform/xml/XmlNode.h"
#include "ui/controls/ChoiceCollection.h"

// The value of the longest leading run of decimal digits after white space and one optional
// sign; a minus wraps around as unsigned 32-bit, no digits give 0, a run beyond 32 bits gives
// the largest value, and the rest of the text is ignored.
std::uint32_t UnsignedDecimal(const std::wstring& text);

// The next automatic control id: 20000 first, one more each time; never reset.
int NextAutomaticControlId();
// The control id for a read "./@controlId": 0 takes the next automatic id.
int ResolveControlId(std::uint32_t controlId);

struct ControlLocation {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    bool newRow = true;
    int column = 0;
};

std::uint32_t ReadControlIdAttribute(const XmlNode& element);
bool ReadCreationEnabled(const XmlNode& element);  // true exactly for "1"
std::wstring ReadLabelAttribute(const XmlNode& element);
std::wstring ReadUnitAttribute(const XmlNode& element);
std::wstring ReadTagAttribute(const XmlNode& element);
CChoiceCollection ReadChoiceAttributes(const XmlNode& element);
// A column that does not convert gives 1; the location never raises.
ControlLocation ReadLocation(const XmlNode& element);
std::wstring ReadImagePath(const XmlNode& element);
std::uint32_t ReadResourceId(const XmlNode& element);
std::uint32_t ReadImageWidth(const XmlNode& element);
std::uint32_t ReadImageHeight(const XmlNode& element);
std::uint32_t ReadActionId(const XmlNode& element);  // absent: 4294967295
std::int32_t ReadOverwriteControlWidth(const XmlNode& element);
std::int32_t ReadOverwriteControlHeight(const XmlNode& element);
std::int32_t ReadLabelLinesAttribute(const XmlNode& element);
std::uint32_t ReadHelpContextIdAttribute(const XmlNode& element);
std::int32_t ReadStringLength(const XmlNode& element);
std::int32_t ReadGroupType(const XmlNode& element);
// Of the whole layout document, so that one setting holds for every control.
bool ReadIconTooltipEnabled(const XmlNode& element);
bool ReadAutoSize(const XmlNode& element);
bool ReadHorizontal(const XmlNode& element);
std::uint32_t ReadItemsEachLine(const XmlNode& element);
bool ReadShowInstanceDatasetIcon(const XmlNode& element);
bool ReadIsPassword(const XmlNode& element);

// Read by the custom control factory only.
std::uint32_t ReadBitMask(const XmlNode& element);
std::wstring ReadEditFormat(const XmlNode& element);
std::wstring ReadIconFile(const XmlNode& element);
std::wstring ReadButtonText(const XmlNode& element);
bool ReadHorizontalBar(const XmlNode& element);
