/*
 * Builds the text-like controls from a layout read beforehand, each returned to the caller as its
 * owner. Size, label lines and string length are applied before Create, label, tag, unit and
 * password after it. The helpers at the top hold what several kinds share: the id, the constructor
 * call with the two icon flags, and the length rule.
 */
#include "ui/controls/TextControlRows.h"

#include <string>

#include "ui/controls/FdtEnumTextControl.h"
#include "ui/controls/FdtNumericControl.h"
#include "ui/controls/FdtPackedAsciiControl.h"
#include "ui/controls/FdtStaticTextControl.h"
#include "ui/controls/LayoutAttributes.h"

namespace {

int ControlId(const ElementLayout& layout) { return ResolveControlId(layout.controlId); }

// Returns the concrete type, so a builder can still call setters that IFdtControl may lack. Static
// text has a three-argument constructor and is therefore built without this helper.
template <class Control>
std::unique_ptr<Control> NewWithFlags(const ElementLayout& layout, const BuildContext& context)
{
    return std::make_unique<Control>(ControlId(layout), context.ownerView, context.controller,
                                     layout.iconTooltipEnabled, layout.showInstanceDatasetIcon);
}

void ApplyStringLength(CFdtTextControl& control, const ElementLayout& layout)
{
    // Auto-size depends on a length: with stringLength 0 and autoSize true neither is set, while
    // 12 and true sets both.
    if (layout.stringLength <= 0) return;
    control.SetStringLength(layout.stringLength);
    if (layout.autoSize) control.SetAutoSize(true);
}

}  // namespace

std::unique_ptr<IFdtControl> BuildTextControl(const wchar_t* name, const ElementLayout& layout,
                                              const BuildContext& context)
{
    std::unique_ptr<CFdtTextControl> control;
    // Compares the characters, so the name must not be null; any other name gives the plain text
    // control. Both fit the base pointer, which lets them share the steps below.
    if (std::wstring(name) == L"FdtPackedAsciiControl")
        control = NewWithFlags<CFdtPackedAsciiControl>(layout, context);
    else
        control = NewWithFlags<CFdtTextControl>(layout, context);
    ApplySize(*control, layout, true);
    ApplyLines(*control, layout);
    ApplyHelp(*control, layout);
    ApplyStringLength(*control, layout);
    control->Create();
    ApplyEnabled(*control, layout);
    ApplyLabelAndTag(*control, layout);
    control->SetUnitText(layout.unit);
    if (layout.isPassword) control->MakePassword();
    ApplyPlace(*control, layout);
    ApplyGroup(*control, layout);
    control->SetValidator(MakeValidator(layout, context.controller));
    return control;
}

std::unique_ptr<IFdtControl> BuildStaticTextControl(const wchar_t*, const ElementLayout& layout,
                                                    const BuildContext& context)
{
    auto control = std::make_unique<CFdtStaticTextControl>(ControlId(layout), context.ownerView, context.controller);
    ApplySize(*control, layout, false);
    ApplyLines(*control, layout);
    control->Create();
    ApplyLabelAndTag(*control, layout);
    ApplyPlace(*control, layout);
    ApplyGroup(*control, layout);
    return control;
}

std::unique_ptr<IFdtControl> BuildNumericControl(const wchar_t*, const ElementLayout& layout,
                                                 const BuildContext& context)
{
    auto control = NewWithFlags<CFdtNumericControl>(layout, context);
    ApplyLines(*control, layout);
    control->Create();
    ApplyLabelAndTag(*control, layout);
    // An empty format is not passed on, so it cannot overwrite the format the control starts with.
    if (!layout.editFormat.empty()) control->SetEditFormat(layout.editFormat);
    ApplyEnabled(*control, layout);
    control->SetValidator(MakeValidator(layout, context.controller));
    ApplyPlace(*control, layout);
    ApplyHelp(*control, layout);
    return control;
}

std::unique_ptr<IFdtControl> BuildEnumTextControl(const wchar_t*, const ElementLayout& layout,
                                                  const BuildContext& context)
{
    auto control = NewWithFlags<CFdtEnumTextControl>(layout, context);
    // Row and column are set directly, and before Create, in place of the ApplyPlace call the
    // other builders make after it.
    control->SetNewRow(layout.location.newRow);
    control->SetColumn(layout.location.column);
    ApplySize(*control, layout, true);
    ApplyLines(*control, layout);
    ApplyHelp(*control, layout);
    ApplyStringLength(*control, layout);
    control->Create();
    ApplyEnabled(*control, layout);
    ApplyLabelAndTag(*control, layout);
    control->SetUnitText(layout.unit);
    return control;
}
