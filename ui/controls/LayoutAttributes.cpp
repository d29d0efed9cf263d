/*
 * Turns the attributes of a layout element into typed values. Each reader passes an XPath and a
 * default text to Read, and the default then goes through the same conversion as a text that was
 * found. Two kinds of number conversion are in use: UnsignedDecimal accepts any text, while the
 * StringTo functions can raise on a malformed one. The only state is the counter behind the
 * automatic control ids.
 */
#include "ui/controls/LayoutAttributes.h"

#include <cwctype>
#include <exception>
#include <limits>

#include "ui/edit/Conversions.h"
#include "ui/shell/UIUtilities.h"

namespace {

// Shared by all controls that ask for an automatic id, so it must only go up; setting it back
// would hand out ids again.
int g_nextAutomaticControlId = 20000;

std::wstring Read(const XmlNode& element, const wchar_t* xpath, const wchar_t* defaultValue)
{
    return GetXmlNodeValue(element, xpath, defaultValue);
}

}  // namespace

// Examples: " 42px" gives 42, "abc" gives 0, and "-1" gives 4294967295.
std::uint32_t UnsignedDecimal(const std::wstring& text)
{
    std::size_t at = 0;
    while (at < text.size() && std::iswspace(static_cast<wint_t>(text[at]))) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == L'+' || text[at] == L'-')) negative = text[at++] == L'-';
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
    // 64 bits wide so that one more digit on a 32-bit value cannot overflow before the comparison
    // below.
    std::uint64_t value = 0;
    for (; at < text.size() && text[at] >= L'0' && text[at] <= L'9'; ++at) {
        value = value * 10 + static_cast<std::uint64_t>(text[at] - L'0');
        // Returns at once, so the sign plays no part: "-5000000000" gives 4294967295 as well.
        if (value > kMax) return static_cast<std::uint32_t>(kMax);
    }
    const auto result = static_cast<std::uint32_t>(value);
    return negative ? static_cast<std::uint32_t>(0u - result) : result;
}

int NextAutomaticControlId() { return g_nextAutomaticControlId++; }

int ResolveControlId(std::uint32_t controlId)
{
    // Each call with 0 uses up an id, so resolve once per control and keep the result.
    return controlId == 0 ? NextAutomaticControlId() : static_cast<int>(controlId);
}

std::uint32_t ReadControlIdAttribute(const XmlNode& element)
{
    return UnsignedDecimal(Read(element, L"./@controlId", L"0"));
}

// Any other text, "true" included, counts as disabled; only a missing attribute falls back to "1".
bool ReadCreationEnabled(const XmlNode& element) { return Read(element, L"./@enabled", L"1") == L"1"; }
std::wstring ReadLabelAttribute(const XmlNode& element) { return Read(element, L"./@label", L""); }
std::wstring ReadUnitAttribute(const XmlNode& element) { return Read(element, L"./@unit", L""); }
std::wstring ReadTagAttribute(const XmlNode& element) { return Read(element, L"./@tag", L""); }
CChoiceCollection ReadChoiceAttributes(const XmlNode& element) { return ReadChoices(element); }

// Searches all descendants for Location, not just the children. Without one the result is x 0, y
// 0, a new row and column 0.
ControlLocation ReadLocation(const XmlNode& element)
{
    ControlLocation location;
    location.x = UnsignedDecimal(Read(element, L".//Location/@x", L"0"));
    location.y = UnsignedDecimal(Read(element, L".//Location/@y", L"0"));
    // The reverse of the "1" tests elsewhere: everything except "0" starts a new row.
    location.newRow = Read(element, L".//Location/@newRow", L"1") != L"0";
    try {
        location.column = StringToLong(Read(element, L".//Location/@column", L"0"), 10);
    } catch (const std::exception&) {
        // Differs from a missing column, which converts from its default "0" and gives column 0.
        location.column = 1;
    }
    return location;
}

std::wstring ReadImagePath(const XmlNode& element) { return Read(element, L"./@imagePath", L""); }
std::uint32_t ReadResourceId(const XmlNode& element) { return UnsignedDecimal(Read(element, L"./@resourceId", L"0")); }
std::uint32_t ReadImageWidth(const XmlNode& element) { return UnsignedDecimal(Read(element, L"./@width", L"0")); }
std::uint32_t ReadImageHeight(const XmlNode& element) { return UnsignedDecimal(Read(element, L"./@height", L"0")); }
// The default "-1" wraps to 4294967295, which becomes -1 again when a builder casts it to int.
std::uint32_t ReadActionId(const XmlNode& element) { return UnsignedDecimal(Read(element, L"./@actionId", L"-1")); }

std::int32_t ReadOverwriteControlWidth(const XmlNode& element)
{
    // -1 stands for no overwrite in the layout, so 0 remains a value that an element can give.
    return StringToLong(Read(element, L"./OverwriteSize/@controlWidth", L"-1"), 10);
}

std::int32_t ReadOverwriteControlHeight(const XmlNode& element)
{
    return StringToLong(Read(element, L"./OverwriteSize/@controlHeight", L"-1"), 10);
}

std::int32_t ReadLabelLinesAttribute(const XmlNode& element)
{
    return StringToLong(Read(element, L"./OverwriteLabelLines/@labelLines", L"1"), 10);
}

std::uint32_t ReadHelpContextIdAttribute(const XmlNode& element)
{
    return StringToULong(Read(element, L"./@helpContextID", L"0"), 10);
}

std::int32_t ReadStringLength(const XmlNode& element)
{
    return StringToLong(Read(element, L"./@stringLength", L"-1"), 10);
}

std::int32_t ReadGroupType(const XmlNode& element) { return StringToLong(Read(element, L"./@groupType", L"0"), 10); }

bool ReadIconTooltipEnabled(const XmlNode& element)
{
    // The leading "//" starts at the document root whichever element is passed in.
    return Read(element, L"//ApplicationArea/@enableIconTooltip", L"0") == L"1";
}

bool ReadAutoSize(const XmlNode& element) { return Read(element, L"./@autoSize", L"0") == L"1"; }
bool ReadHorizontal(const XmlNode& element) { return StringToBool(Read(element, L"./@horizontal", L"0")); }

std::uint32_t ReadItemsEachLine(const XmlNode& element)
{
    // The default is the largest 32-bit value, so without the attribute no realistic number of
    // items reaches the limit of a line.
    return StringToUInt(Read(element, L"./@itemsEachLine", L"4294967295"), 10);
}

bool ReadShowInstanceDatasetIcon(const XmlNode& element)
{
    return StringToBool(Read(element, L"./@showInstanceDatasetIcon", L"0"));
}

bool ReadIsPassword(const XmlNode& element) { return Read(element, L"./@isPassword", L"") == L"1"; }

std::uint32_t ReadBitMask(const XmlNode& element) { return StringToUInt(Read(element, L"./@bitMask", L"0"), 10); }
std::wstring ReadEditFormat(const XmlNode& element) { return Read(element, L"./@editFormat", L""); }
std::wstring ReadIconFile(const XmlNode& element) { return Read(element, L"./@icon", L""); }
std::wstring ReadButtonText(const XmlNode& element) { return Read(element, L"./@buttonText", L""); }
bool ReadHorizontalBar(const XmlNode& element) { return StringToBool(Read(element, L"./@horizontalBar", L"1")); }
