#include "ui/controls/FdtControlFactory.h"

#include <functional>
#include <string>

#include "ui/controls/FdtPlaceholderControl.h"
#include "ui/controls/LayoutAttributes.h"
#include "ui/edit/ValidatorFactory.h"
#include "ui/shell/IUIController.h"

namespace {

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
};

// What a row reads beyond the attributes every control has.
enum Reads : unsigned {
    kSize = 1u << 0,
    kLines = 1u << 1,
    kHelp = 1u << 2,
    kStringLength = 1u << 3,
    kUnit = 1u << 4,
    kPassword = 1u << 5,
    kChoices = 1u << 6,
    kImage = 1u << 7,
    kActionId = 1u << 8,
    kArrangement = 1u << 9,
};

ElementLayout ReadElement(const XmlNode& element, unsigned reads)
{
    ElementLayout layout;
    layout.element = element;
    layout.iconTooltipEnabled = ReadIconTooltipEnabled(element);
    layout.showInstanceDatasetIcon = ReadShowInstanceDatasetIcon(element);
    layout.controlId = ReadControlIdAttribute(element);
    layout.enabled = ReadCreationEnabled(element);
    layout.label = ReadLabelAttribute(element);
    layout.tag = ReadTagAttribute(element);
    layout.location = ReadLocation(element);
    layout.groupType = ReadGroupType(element);
    if (reads & kSize) {
        layout.controlWidth = ReadOverwriteControlWidth(element);
        layout.controlHeight = ReadOverwriteControlHeight(element);
    }
    if (reads & kLines) layout.labelLines = ReadLabelLinesAttribute(element);
    if (reads & kHelp) layout.helpContextId = ReadHelpContextIdAttribute(element);
    if (reads & kStringLength) {
        layout.stringLength = ReadStringLength(element);
        layout.autoSize = ReadAutoSize(element);
    }
    if (reads & kUnit) layout.unit = ReadUnitAttribute(element);
    if (reads & kPassword) layout.isPassword = ReadIsPassword(element);
    if (reads & kChoices) layout.choices = ReadChoiceAttributes(element);
    if (reads & kImage) {
        layout.imagePath = ReadImagePath(element);
        layout.resourceId = ReadResourceId(element);
        layout.imageWidth = ReadImageWidth(element);
        layout.imageHeight = ReadImageHeight(element);
    }
    if (reads & kActionId) layout.actionId = ReadActionId(element);
    if (reads & kArrangement) {
        layout.horizontal = ReadHorizontal(element);
        layout.itemsEachLine = ReadItemsEachLine(element);
    }
    return layout;
}

using Placeholder = CFdtPlaceholderControl;

// --- the common steps of the rows

// "size ≥ 0" when zero counts, "size > 0" otherwise.
void ApplySize(CFdtControlBase& control, const ElementLayout& layout, bool zeroCounts)
{
    const std::int32_t least = zeroCounts ? 0 : 1;
    if (layout.controlWidth >= least) control.SetControlWidth(layout.controlWidth);
    if (layout.controlHeight >= least) control.SetControlHeight(layout.controlHeight);
}

void ApplyWidth(CFdtControlBase& control, const ElementLayout& layout)
{
    if (layout.controlWidth > 0) control.SetControlWidth(layout.controlWidth);
}

// Compared unsigned, so that a negative count also counts as more than one line.
void ApplyLines(CFdtControlBase& control, const ElementLayout& layout)
{
    if (static_cast<std::uint32_t>(layout.labelLines) > 1)
        control.SetLabelLines(static_cast<unsigned int>(layout.labelLines));
}

void ApplyHelp(CFdtControlBase& control, const ElementLayout& layout)
{
    if (layout.helpContextId != 0) control.SetHelpContextId(layout.helpContextId);
}

void ApplyLabelAndTag(CFdtControlBase& control, const ElementLayout& layout)
{
    control.SetLabelText(layout.label);
    control.SetTag(layout.tag);
}

void ApplyPlace(CFdtControlBase& control, const ElementLayout& layout)
{
    control.SetNewRow(layout.location.newRow);
    control.SetColumn(layout.location.column);
    if (layout.location.x != 0 || layout.location.y != 0)
        control.Move(static_cast<int>(layout.location.x), static_cast<int>(layout.location.y));
}

void ApplyGroup(CFdtControlBase& control, const ElementLayout& layout) { control.m_groupType = layout.groupType; }

void ApplyValidator(Placeholder& control, const ElementLayout& layout, IUIController* controller)
{
    ITextResource* texts = controller ? controller->GetTextProvider() : nullptr;
    ICustomValidatorFactory* custom = controller ? controller->GetCustomValidatorFactory() : nullptr;
    control.SetValidator(CValidatorFactory::Instance().CreateValidator(layout.element, texts, custom));
}

// The creation's enabled state; a control the layout disabled keeps it so.
void ApplyEnabled(CFdtControlBase& control, const ElementLayout& layout)
{
    control.SetDisabledByLayout(!layout.enabled);
    control.ApplyEnabled();
}

// --- the rows. Kinds whose own class is not built yet are placeholders that take the steps
// their row gives (the steps of their own class's setters wait for that class).

struct BuildContext {
    IApplicationView* ownerView;
    IUIController* controller;
};

std::unique_ptr<Placeholder> NewPlaceholder(const wchar_t* name, Placeholder::Shape shape, const ElementLayout& layout,
                                            const BuildContext& context, bool withFlags)
{
    return std::make_unique<Placeholder>(name, shape, ResolveControlId(layout.controlId), context.ownerView,
                                         context.controller, withFlags && layout.iconTooltipEnabled,
                                         withFlags && layout.showInstanceDatasetIcon);
}

std::unique_ptr<IFdtControl> BuildText(const wchar_t* name, const ElementLayout& layout, const BuildContext& context)
{
    auto control = NewPlaceholder(name, Placeholder::Shape::Row, layout, context, true);
    ApplySize(*control, layout, true);
    ApplyLines(*control, layout);
    ApplyHelp(*control, layout);
    control->Create();
    ApplyEnabled(*control, layout);
    ApplyLabelAndTag(*control, layout);
    control->SetUnitText(layout.unit);
    ApplyPlace(*control, layout);
    ApplyGroup(*control, layout);
    ApplyValidator(*control, layout, context.controller);
    return control;
}

std::unique_ptr<IFdtControl> BuildButton(const wchar_t* name, const ElementLayout& layout, const BuildContext& context)
{
    auto control = NewPlaceholder(name, Placeholder::Shape::Single, layout, context, false);
    control->Create();
    ApplyEnabled(*control, layout);
    ApplyLabelAndTag(*control, layout);
    ApplyPlace(*control, layout);
    control->Update(layout.element);
    ApplyGroup(*control, layout);
    return control;
}

std::unique_ptr<IFdtControl> BuildComboBox(const wchar_t* name, const ElementLayout& layout,
                                           const BuildContext& context)
{
    auto control = NewPlaceholder(name, Placeholder::Shape::Row, layout, context, true);
    ApplyWidth(*control, layout);
    ApplyLines(*control, layout);
    control->Create();
    ApplyEnabled(*control, layout);
    ApplyLabelAndTag(*control, layout);
    control->SetUnitText(layout.unit);
    ApplyPlace(*control, layout);
    control->SetChoices(layout.choices);
    ApplyGroup(*control, layout);
    return control;
}

std::unique_ptr<IFdtControl> BuildImage(const wchar_t* name, const ElementLayout& layout, const BuildContext& context)
{
    auto control = NewPlaceholder(name, Placeholder::Shape::Single, layout, context, false);
    control->Create();
    ApplyPlace(*control, layout);
    ApplyGroup(*control, layout);
    ApplyLabelAndTag(*control, layout);
    return control;
}

std::unique_ptr<IFdtControl> BuildBitEnumerated(const wchar_t* name, const ElementLayout& layout,
                                                const BuildContext& context)
{
    auto control = NewPlaceholder(name, Placeholder::Shape::Row, layout, context, true);
    ApplyLines(*control, layout);
    control->Create();
    ApplyLabelAndTag(*control, layout);
    ApplyPlace(*control, layout);
    ApplyEnabled(*control, layout);
    ApplyValidator(*control, layout, context.controller);
    ApplyGroup(*control, layout);
    return control;
}

std::unique_ptr<IFdtControl> BuildCaption(const wchar_t* name, const ElementLayout& layout, const BuildContext& context)
{
    auto control = NewPlaceholder(name, Placeholder::Shape::Single, layout, context, false);
    ApplySize(*control, layout, false);
    control->Create();
    ApplyLabelAndTag(*control, layout);
    ApplyPlace(*control, layout);
    ApplyGroup(*control, layout);
    return control;
}

std::unique_ptr<IFdtControl> BuildStaticText(const wchar_t* name, const ElementLayout& layout,
                                             const BuildContext& context)
{
    auto control = NewPlaceholder(name, Placeholder::Shape::Row, layout, context, false);
    ApplySize(*control, layout, false);
    ApplyLines(*control, layout);
    control->Create();
    ApplyLabelAndTag(*control, layout);
    ApplyPlace(*control, layout);
    ApplyGroup(*control, layout);
    return control;
}

std::unique_ptr<IFdtControl> BuildOption(const wchar_t* name, const ElementLayout& layout, const BuildContext& context)
{
    auto control = NewPlaceholder(name, Placeholder::Shape::Row, layout, context, true);
    ApplyLines(*control, layout);
    control->SetChoices(layout.choices);
    control->Create();
    ApplyLabelAndTag(*control, layout);
    ApplyPlace(*control, layout);
    ApplyEnabled(*control, layout);
    ApplyGroup(*control, layout);
    return control;
}

std::unique_ptr<IFdtControl> BuildIPAddress(const wchar_t* name, const ElementLayout& layout,
                                            const BuildContext& context)
{
    auto control = NewPlaceholder(name, Placeholder::Shape::Row, layout, context, true);
    control->Create();
    ApplyLabelAndTag(*control, layout);
    ApplyPlace(*control, layout);
    ApplyEnabled(*control, layout);
    ApplyGroup(*control, layout);
    control->Update(layout.element);
    return control;
}

using BuildFunction = std::unique_ptr<IFdtControl> (*)(const wchar_t*, const ElementLayout&, const BuildContext&);

struct Row {
    const wchar_t* name;
    unsigned reads;
    BuildFunction build;
};

const Row kRows[] = {
    {L"FdtTextControl", kSize | kLines | kHelp | kStringLength | kUnit | kPassword, BuildText},
    {L"FdtPackedAsciiControl", kSize | kLines | kHelp | kStringLength | kUnit | kPassword, BuildText},
    {L"FdtButtonControl", kActionId, BuildButton},
    {L"FdtComboBoxControl", kSize | kLines | kUnit | kChoices, BuildComboBox},
    {L"FdtImageControl", kImage | kActionId, BuildImage},
    {L"FdtBitEnumeratedControl", kLines, BuildBitEnumerated},
    {L"FdtCaptionControl", kSize, BuildCaption},
    {L"FdtStaticTextControl", kSize | kLines, BuildStaticText},
    {L"FdtOptionControl", kLines | kArrangement | kChoices, BuildOption},
    {L"FdtIPAddressControl", 0, BuildIPAddress},
};

}  // namespace

CFdtControlFactory& CFdtControlFactory::Instance()
{
    static CFdtControlFactory factory;
    return factory;
}

std::unique_ptr<IFdtControl> CFdtControlFactory::CreateControl(XmlNode element, IApplicationView* ownerView,
                                                               IUIController* controller,
                                                               ICustomFdtControlFactory* customFactory) const
{
    if (!element) return nullptr;
    // Both flags are read for every node first, so a malformed one fails whatever the kind.
    ReadIconTooltipEnabled(element);
    ReadShowInstanceDatasetIcon(element);
    if (element.nodeType() != NODE_ELEMENT) return nullptr;
    const std::wstring name = element.nodeName();
    for (const Row& row : kRows) {
        if (name != row.name) continue;
        const ElementLayout layout = ReadElement(element, row.reads);
        return row.build(row.name, layout, BuildContext{ownerView, controller});
    }
    if (!customFactory) return nullptr;
    return customFactory->Create(element, ownerView, controller);
}
