/*
 * Turns an element's layout, read beforehand, into one finished control per call. A builder
 * constructs the object with its resolved id, the owner view and the controller, makes its windows
 * with Create, applies place and texts, and gives the caller ownership. The order around Create
 * carries meaning: orientation, bit mask, size and label lines are set before it, label and place
 * after it. Kinds that depend on the layout element's content finish with Update on that element.
 * The builders share no state, so a control depends only on the layout and context passed in.
 */
#include "ui/controls/SecondControlRows.h"

#include <string>

#include "ui/controls/FdtAnalogDisplayControl.h"
#include "ui/controls/FdtBitControl.h"
#include "ui/controls/FdtDatePickerControl.h"
#include "ui/controls/FdtFloatBarControl.h"
#include "ui/controls/FdtLEDControl.h"
#include "ui/controls/FdtLEDControl2.h"
#include "ui/controls/FdtLabelButtonControl.h"
#include "ui/controls/FdtStaticControl.h"
#include "ui/controls/LayoutAttributes.h"

namespace {

int ControlId(const ElementLayout& layout) { return ResolveControlId(layout.controlId); }

}  // namespace

// The name goes unused here and in the other builders that leave the parameter unnamed; only
// BuildLedControl chooses by it. The shared signature lets one caller treat all kinds alike.
std::unique_ptr<IFdtControl> BuildStaticControl(const wchar_t*, const ElementLayout& layout,
                                                const BuildContext& context)
{
    auto control = std::make_unique<CFdtStaticControl>(ControlId(layout), context.ownerView, context.controller);
    control->Create();
    control->SetLabelText(layout.label);
    control->SetTag(layout.label);
    ApplyPlace(*control, layout);
    ApplyHelp(*control, layout);
    return control;
}

std::unique_ptr<IFdtControl> BuildFloatBarControl(const wchar_t*, const ElementLayout& layout,
                                                  const BuildContext& context)
{
    auto control = std::make_unique<CFdtFloatBarControl>(ControlId(layout), context.ownerView, context.controller,
                                                         layout.iconTooltipEnabled, layout.showInstanceDatasetIcon);
    control->SetTag(layout.tag);
    // Both flags are the inverse of the layout's: enabled false gives SetDisabledByLayout(true),
    // and horizontalBar true gives SetVertical(false). They are set before Create, so the windows
    // are made with the orientation already known.
    control->SetDisabledByLayout(!layout.enabled);
    control->SetVertical(!layout.horizontalBar);
    control->Create();
    control->SetLabelText(layout.label);
    ApplyPlace(*control, layout);
    return control;
}

std::unique_ptr<IFdtControl> BuildLedControl(const wchar_t* name, const ElementLayout& layout,
                                             const BuildContext& context)
{
    // Held by the common base so that the steps after construction are written once for both LED
    // kinds.
    std::unique_ptr<CFdtLedControlBase> control;
    // The wstring compares the characters, not the pointers, so the name must not be null. Any
    // name other than this one gives a CFdtLEDControl.
    if (std::wstring(name) == L"FdtLEDControl2")
        control = std::make_unique<CFdtLEDControl2>(ControlId(layout), context.ownerView, context.controller,
                                                    layout.iconTooltipEnabled, layout.showInstanceDatasetIcon);
    else
        control = std::make_unique<CFdtLEDControl>(ControlId(layout), context.ownerView, context.controller,
                                                   layout.iconTooltipEnabled, layout.showInstanceDatasetIcon);
    ApplySize(*control, layout, false);
    control->Create();
    ApplyLabelAndTag(*control, layout);
    ApplyPlace(*control, layout);
    ApplyGroup(*control, layout);
    // Update comes last because it makes the lamps, which by then find the windows, place and
    // group already set.
    control->Update(layout.element);
    return control;
}

std::unique_ptr<IFdtControl> BuildLabelButtonControl(const wchar_t*, const ElementLayout& layout,
                                                     const BuildContext& context)
{
    auto control = std::make_unique<CFdtLabelButtonControl>(ControlId(layout), context.ownerView, context.controller);
    control->Create();
    ApplyEnabled(*control, layout);
    ApplyLabelAndTag(*control, layout);
    ApplyPlace(*control, layout);
    control->SetActionId(static_cast<int>(layout.actionId));
    // With an empty icon SetIcon is not called at all, so the control keeps the state Create left
    // it in.
    if (!layout.icon.empty()) control->SetIcon(layout.icon);
    control->SetButtonText(layout.buttonText);
    // Here Update runs before the group is applied, the reverse of the LED and bit builders.
    control->Update(layout.element);
    ApplyGroup(*control, layout);
    return control;
}

std::unique_ptr<IFdtControl> BuildAnalogDisplayControl(const wchar_t*, const ElementLayout& layout,
                                                       const BuildContext& context)
{
    auto control =
        std::make_unique<CFdtAnalogDisplayControl>(ControlId(layout), context.ownerView, context.controller,
                                                   layout.iconTooltipEnabled, layout.showInstanceDatasetIcon);
    control->Create();
    // Only the tag is handed over; this kind takes neither label nor group nor help from the
    // layout.
    control->SetTag(layout.tag);
    ApplyPlace(*control, layout);
    control->Update(layout.element);
    return control;
}

std::unique_ptr<IFdtControl> BuildBitControl(const wchar_t*, const ElementLayout& layout, const BuildContext& context)
{
    auto control = std::make_unique<CFdtBitControl>(ControlId(layout), context.ownerView, context.controller,
                                                    layout.iconTooltipEnabled, layout.showInstanceDatasetIcon);
    // The mask has to be in place before the Update at the end, which looks for the bit entry
    // belonging to it.
    control->SetBitMask(layout.bitMask);
    ApplySize(*control, layout, false);
    control->Create();
    control->SetTag(layout.tag);
    ApplyPlace(*control, layout);
    ApplyGroup(*control, layout);
    control->Update(layout.element);
    return control;
}

std::unique_ptr<IFdtControl> BuildDatePickerControl(const wchar_t*, const ElementLayout& layout,
                                                    const BuildContext& context)
{
    auto control = std::make_unique<CFdtDatePickerControl>(ControlId(layout), context.ownerView, context.controller,
                                                           layout.iconTooltipEnabled, layout.showInstanceDatasetIcon);
    ApplySize(*control, layout, false);
    ApplyLines(*control, layout);
    // Has to come before EnableWindow below, which needs the window handle made here.
    control->Create();
    ApplyLabelAndTag(*control, layout);
    // The picker's own update never touches its window's enabled state, so a picker the layout
    // disabled is disabled here, for good: it takes no focus and opens no calendar.
    ::EnableWindow(control->m_hWnd, layout.enabled);
    ApplyEnabled(*control, layout);
    ApplyPlace(*control, layout);
    ApplyHelp(*control, layout);
    return control;
}
