// The steps in which both control factories build a control from its element: everything the
// element's row uses is read first (ReadElementLayout, which raises for a malformed attribute
// before anything exists), then handed to the new control in the row's order.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/xml/XmlNode.h"
#include "ui/controls/ChoiceCollection.h"
#include "ui/controls/FdtControlBase.h"
#include "ui/controls/LayoutAttributes.h"
#include "ui/edit/IValidator.h"

class IApplicationView;
class IUIController;

// Everything a row reads of its element, read before the control is constructed.
struct ElementLayout {
    XmlNode element;
    bool iconTooltipEnabled = false;
    bool showInstanceDatasetIcon = false;
    std::uint32_t controlId = 0;
    bool enabled = true;
    std::wstring label;
    std::wstring unit;
    std::wstring tag;
    ControlLocation location;
    std::int32_t groupType = 0;
    std::int32_t controlWidth = -1;
    std::int32_t controlHeight = -1;
    std::int32_t labelLines = 1;
    std::uint32_t helpContextId = 0;
    std::int32_t stringLength = -1;
    bool autoSize = false;
    bool isPassword = false;
    std::uint32_t actionId = 0xFFFFFFFF;
    std::wstring imagePath;
    std::uint32_t resourceId = 0;
    std::uint32_t imageWidth = 0;
    std::uint32_t imageHeight = 0;
    bool horizontal = false;
    std::uint32_t itemsEachLine = 0xFFFFFFFF;
    CChoiceCollection choices;
    std::uint32_t bitMask = 0;
    std::wstring editFormat;
    std::wstring icon;
    std::wstring buttonText;
    bool horizontalBar = true;
};

// What a row reads beyond the attributes every control has.
namespace ElementReads {
constexpr unsigned Size = 1u << 0;
constexpr unsigned Lines = 1u << 1;
constexpr unsigned Help = 1u << 2;
constexpr unsigned StringLength = 1u << 3;  // with the auto-size flag
constexpr unsigned Unit = 1u << 4;
constexpr unsigned Password = 1u << 5;
constexpr unsigned Choices = 1u << 6;
constexpr unsigned Image = 1u << 7;
constexpr unsigned ActionId = 1u << 8;
constexpr unsigned Arrangement = 1u << 9;
// Read by the custom control factory only.
constexpr unsigned BitMask = 1u << 10;
constexpr unsigned EditFormat = 1u << 11;
constexpr unsigned ButtonLook = 1u << 12;  // icon and button text
constexpr unsigned HorizontalBar = 1u << 13;
}  // namespace ElementReads

ElementLayout ReadElementLayout(const XmlNode& element, unsigned reads);

struct BuildContext {
    IApplicationView* ownerView;
    IUIController* controller;
};

// "size >= 0" when zero counts, "size > 0" otherwise.
void ApplySize(CFdtControlBase& control, const ElementLayout& layout, bool zeroCounts);
// The width only, when greater than 0.
void ApplyWidth(CFdtControlBase& control, const ElementLayout& layout);
void ApplyLines(CFdtControlBase& control, const ElementLayout& layout);
void ApplyHelp(CFdtControlBase& control, const ElementLayout& layout);
void ApplyLabelAndTag(CFdtControlBase& control, const ElementLayout& layout);
void ApplyPlace(CFdtControlBase& control, const ElementLayout& layout);
void ApplyGroup(CFdtControlBase& control, const ElementLayout& layout);
// The validator the element describes, with the controller's texts and custom validators; null
// when it describes none.
std::unique_ptr<IValidator> MakeValidator(const ElementLayout& layout, IUIController* controller);
// The creation's enabled state; a control the layout disabled stays so.
void ApplyEnabled(CFdtControlBase& control, const ElementLayout& layout);
