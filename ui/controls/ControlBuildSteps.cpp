/*
 * Copies the attributes of a control's element into an ElementLayout, then hands parts of that
 * record to the control in small steps. The attributes common to all rows are read
 * unconditionally, the others only when their bit is set in the mask. A field that is not read
 * keeps its default, and for size, lines and help that default makes the matching step do nothing.
 * MakeValidator alone goes back to the element itself, which the record carries along.
 */
#include "ui/controls/ControlBuildSteps.h"

#include "ui/edit/ValidatorFactory.h"
#include "ui/shell/IUIController.h"

// The mask combines ElementReads bits: 5 is Size | Help, so both sizes and the help id are read
// besides the common attributes, while labelLines stays 1 and choices stays empty.
ElementLayout ReadElementLayout(const XmlNode& element, unsigned reads)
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
    // Without this bit both sizes stay -1, which ApplySize skips even when zero counts.
    if (reads & ElementReads::Size) {
        layout.controlWidth = ReadOverwriteControlWidth(element);
        layout.controlHeight = ReadOverwriteControlHeight(element);
    }
    if (reads & ElementReads::Lines) layout.labelLines = ReadLabelLinesAttribute(element);
    if (reads & ElementReads::Help) layout.helpContextId = ReadHelpContextIdAttribute(element);
    if (reads & ElementReads::StringLength) {
        layout.stringLength = ReadStringLength(element);
        layout.autoSize = ReadAutoSize(element);
    }
    if (reads & ElementReads::Unit) layout.unit = ReadUnitAttribute(element);
    if (reads & ElementReads::Password) layout.isPassword = ReadIsPassword(element);
    if (reads & ElementReads::Choices) layout.choices = ReadChoiceAttributes(element);
    if (reads & ElementReads::Image) {
        layout.imagePath = ReadImagePath(element);
        layout.resourceId = ReadResourceId(element);
        layout.imageWidth = ReadImageWidth(element);
        layout.imageHeight = ReadImageHeight(element);
    }
    if (reads & ElementReads::ActionId) layout.actionId = ReadActionId(element);
    if (reads & ElementReads::Arrangement) {
        layout.horizontal = ReadHorizontal(element);
        layout.itemsEachLine = ReadItemsEachLine(element);
    }
    if (reads & ElementReads::BitMask) layout.bitMask = ReadBitMask(element);
    if (reads & ElementReads::EditFormat) layout.editFormat = ReadEditFormat(element);
    if (reads & ElementReads::ButtonLook) {
        layout.icon = ReadIconFile(element);
        layout.buttonText = ReadButtonText(element);
    }
    if (reads & ElementReads::HorizontalBar) layout.horizontalBar = ReadHorizontalBar(element);
    return layout;
}

// --- the common steps of the rows

// "size ≥ 0" when zero counts, "size > 0" otherwise.
void ApplySize(CFdtControlBase& control, const ElementLayout& layout, bool zeroCounts)
{
    // With zeroCounts a size of 0 is applied and -1 skipped; otherwise 0 is skipped too. Width and
    // height are judged separately, so one can be set while the other keeps the control's own
    // value.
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
    // 0 and 1 leave the control's line count alone; -1 turns into 4294967295 and is passed on as
    // that number.
    if (static_cast<std::uint32_t>(layout.labelLines) > 1)
        control.SetLabelLines(static_cast<unsigned int>(layout.labelLines));
}

void ApplyHelp(CFdtControlBase& control, const ElementLayout& layout)
{
    // Zero is also the record's default, so a row that does not read the help id leaves the
    // control's id untouched.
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
    // Only 0 for both coordinates means that no position is given: x 0 with y 40 still moves the
    // control.
    if (layout.location.x != 0 || layout.location.y != 0)
        control.Move(static_cast<int>(layout.location.x), static_cast<int>(layout.location.y));
}

void ApplyGroup(CFdtControlBase& control, const ElementLayout& layout) { control.m_groupType = layout.groupType; }

std::unique_ptr<IValidator> MakeValidator(const ElementLayout& layout, IUIController* controller)
{
    // Without a controller the factory is still asked, but gets neither texts nor custom
    // validators.
    ITextResource* texts = controller ? controller->GetTextProvider() : nullptr;
    ICustomValidatorFactory* custom = controller ? controller->GetCustomValidatorFactory() : nullptr;
    return CValidatorFactory::Instance().CreateValidator(layout.element, texts, custom);
}

// The creation's enabled state; a control the layout disabled keeps it so.
void ApplyEnabled(CFdtControlBase& control, const ElementLayout& layout)
{
    // The flag goes in before ApplyEnabled, so that the state applied there can take it into
    // account.
    control.SetDisabledByLayout(!layout.enabled);
    control.ApplyEnabled();
}
