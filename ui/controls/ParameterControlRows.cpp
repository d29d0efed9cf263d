/*
 * Builds one parameter control per function from an ElementLayout that has already been read. Each
 * builder constructs the control with the owner view and controller, applies the layout and
 * returns ownership to the caller. What is set before Create is there when the control makes its
 * windows; what needs a window handle, such as enabling, follows it. The steps differ from control
 * to control, so a change of order in one builder should not be copied blindly to the others.
 */
#include "ui/controls/ParameterControlRows.h"

#include "platform/xml/XmlNodeList.h"
#include "ui/controls/FdtBitEnumeratedControl.h"
#include "ui/controls/FdtButtonControl.h"
#include "ui/controls/FdtCaptionControl.h"
#include "ui/controls/FdtComboBoxControl.h"
#include "ui/controls/FdtCustomComboBoxControl.h"
#include "ui/controls/FdtCustomDialogControl.h"
#include "ui/controls/FdtIPAddressControl.h"
#include "ui/controls/FdtImageControl.h"
#include "ui/controls/FdtOptionControl.h"
#include "ui/controls/LayoutAttributes.h"
#include "ui/edit/Conversions.h"
#include "ui/edit/ValidatorFactory.h"
#include "ui/shell/IUIController.h"
#include "ui/shell/UIUtilities.h"

namespace {

// Takes a new automatic id whenever the layout's id is 0, so a builder calls it exactly once.
int ControlId(const ElementLayout& layout) { return ResolveControlId(layout.controlId); }
bool IconTooltips(const ElementLayout& layout) { return layout.iconTooltipEnabled; }

// The creation's enabled state straight onto a window, and the layout's disabling kept.
void EnableAtCreation(CFdtControlBase& control, HWND window, const ElementLayout& layout)
{
    // Two steps, because the window's state is only the current one: the flag in the control also
    // records that the layout asked for it to be disabled.
    if (window) ::EnableWindow(window, layout.enabled);
    control.SetDisabledByLayout(!layout.enabled);
}

}  // namespace

// Collects BitEnumerator elements at any depth below the element. Label and tooltip may be missing
// and are then empty; a missing or non-numeric value becomes 0 through UnsignedDecimal and does
// not raise.
CBitEnumeratorList ReadBitEnumerators(const XmlNode& element)
{
    CBitEnumeratorList list;
    for (const XmlNode& entry : element.selectNodes(L".//BitEnumerator"))
        list.Add(CBitEnumerator(GetXmlNodeValue(entry, L"./@label", L""), GetXmlNodeValue(entry, L"./@tooltip", L""),
                                UnsignedDecimal(GetXmlNodeValue(entry, L"./@value", L""))));
    return list;
}

// The unnamed first parameter is not used; it gives the builders a common signature.
std::unique_ptr<IFdtControl> BuildButtonControl(const wchar_t*, const ElementLayout& layout,
                                                const BuildContext& context)
{
    auto control = std::make_unique<CFdtButtonControl>(ControlId(layout), context.ownerView, context.controller);
    control->Create();
    // An element without an action id arrives as 4294967295 and is passed on as -1.
    control->SetActionId(static_cast<int>(layout.actionId));
    ::EnableWindow(control->m_hWnd, layout.enabled);
    ApplyLabelAndTag(*control, layout);
    ApplyPlace(*control, layout);
    // The layout element itself serves as the first data for the control, before any ControlData
    // from the DTM.
    control->Update(layout.element);
    ApplyGroup(*control, layout);
    return control;
}

std::unique_ptr<IFdtControl> BuildCaptionControl(const wchar_t*, const ElementLayout& layout,
                                                 const BuildContext& context)
{
    auto control = std::make_unique<CFdtCaptionControl>(ControlId(layout), context.ownerView, context.controller);
    // Size goes in ahead of Create, so the control already knows it when it makes its window.
    ApplySize(*control, layout, false);
    control->Create();
    ApplyLabelAndTag(*control, layout);
    ApplyPlace(*control, layout);
    ApplyGroup(*control, layout);
    return control;
}

std::unique_ptr<IFdtControl> BuildComboBoxControl(const wchar_t*, const ElementLayout& layout,
                                                  const BuildContext& context)
{
    auto control = std::make_unique<CFdtComboBoxControl>(ControlId(layout), context.ownerView, context.controller,
                                                         IconTooltips(layout), layout.showInstanceDatasetIcon);
    // Width and lines are set before Create, while the enabled state, the unit and the choices
    // follow once the window exists.
    ApplyWidth(*control, layout);
    ApplyLines(*control, layout);
    control->Create();
    EnableAtCreation(*control, control->m_hWnd, layout);
    ApplyLabelAndTag(*control, layout);
    control->SetUnitText(layout.unit);
    ApplyPlace(*control, layout);
    control->SetChoices(layout.choices);
    ApplyGroup(*control, layout);
    return control;
}

// Can return nullptr, unlike the other builders here, so the caller must test the result.
std::unique_ptr<IFdtControl> BuildImageControl(const wchar_t*, const ElementLayout& layout, const BuildContext& context)
{
    auto control = std::make_unique<CFdtImageControl>(ControlId(layout), context.ownerView, context.controller);
    // A path takes precedence; the resource id counts only when the path is empty.
    if (!layout.imagePath.empty())
        control->SetImagePath(layout.imagePath);
    else
        control->SetResourceId(static_cast<int>(layout.resourceId));
    // Size, source and action id are all set before Create, because the test for a bitmap comes
    // directly after it.
    control->SetImageSize(static_cast<int>(layout.imageWidth), static_cast<int>(layout.imageHeight));
    control->SetActionId(static_cast<int>(layout.actionId));
    control->Create();
    // Without a bitmap there is nothing to show: the unique_ptr destroys the control on return,
    // before place, group or tag are applied.
    if (!control->HasBitmap()) return nullptr;
    ApplyPlace(*control, layout);
    ApplyGroup(*control, layout);
    ApplyLabelAndTag(*control, layout);
    return control;
}

std::unique_ptr<IFdtControl> BuildIPAddressControl(const wchar_t*, const ElementLayout& layout,
                                                   const BuildContext& context)
{
    auto control = std::make_unique<CFdtIPAddressControl>(ControlId(layout), context.ownerView, context.controller,
                                                          IconTooltips(layout), layout.showInstanceDatasetIcon);
    control->Create();
    ApplyLabelAndTag(*control, layout);
    ApplyPlace(*control, layout);
    EnableAtCreation(*control, control->m_hWnd, layout);
    ApplyGroup(*control, layout);
    // Runs last, so the element's data meets a control that is already placed, enabled or
    // disabled, and grouped.
    control->Update(layout.element);
    return control;
}

std::unique_ptr<IFdtControl> BuildBitEnumeratedControl(const wchar_t*, const ElementLayout& layout,
                                                       const BuildContext& context)
{
    auto control = std::make_unique<CFdtBitEnumeratedControl>(ControlId(layout), context.ownerView, context.controller,
                                                              IconTooltips(layout), layout.showInstanceDatasetIcon);
    ApplyLines(*control, layout);
    // The entries must be known before Create, as there is one check box for each of them to make.
    control->SetBitEnumerators(ReadBitEnumerators(layout.element));
    control->Create();
    ApplyLabelAndTag(*control, layout);
    ApplyPlace(*control, layout);
    // This control has several buttons instead of one window of its own, so EnableAtCreation does
    // not fit; the same two steps are done by hand, with the check boxes in place of the window.
    control->EnableCheckBoxes(layout.enabled);
    control->SetDisabledByLayout(!layout.enabled);
    // The text provider and the custom validator factory both come from the controller, so without
    // one the control is left with no validator.
    if (context.controller)
        control->SetValidator(CValidatorFactory::Instance().CreateValidator(
            layout.element, context.controller->GetTextProvider(), context.controller->GetCustomValidatorFactory()));
    ApplyGroup(*control, layout);
    return control;
}

std::unique_ptr<IFdtControl> BuildOptionControl(const wchar_t*, const ElementLayout& layout,
                                                const BuildContext& context)
{
    auto control = std::make_unique<CFdtOptionControl>(ControlId(layout), context.ownerView, context.controller,
                                                       IconTooltips(layout), layout.showInstanceDatasetIcon);
    ApplyLines(*control, layout);
    // Arrangement and choices come before Create, since they decide how many option buttons there
    // are and how they are lined up. In the combo box they can follow, because its list is filled
    // in an existing window.
    control->SetArrangement(layout.horizontal, layout.itemsEachLine);
    control->SetChoices(layout.choices);
    control->Create();
    ApplyLabelAndTag(*control, layout);
    ApplyPlace(*control, layout);
    // Same pair of steps as for the check boxes: first the buttons, then the record that the
    // layout disabled them.
    control->EnableButtons(layout.enabled);
    control->SetDisabledByLayout(!layout.enabled);
    ApplyGroup(*control, layout);
    return control;
}

std::unique_ptr<IFdtControl> BuildCustomComboBoxControl(const wchar_t*, const ElementLayout& layout,
                                                        const BuildContext& context)
{
    auto control = std::make_unique<CFdtCustomComboBoxControl>(ControlId(layout), context.ownerView, context.controller,
                                                               IconTooltips(layout), layout.showInstanceDatasetIcon);
    ApplySize(*control, layout, false);
    ApplyLines(*control, layout);
    control->Create();
    // Filled directly after Create, before the state, label and place are applied; the plain combo
    // box gets its choices after those steps.
    control->SetChoices(layout.choices);
    EnableAtCreation(*control, control->m_hWnd, layout);
    ApplyLabelAndTag(*control, layout);
    control->SetUnitText(layout.unit);
    ApplyPlace(*control, layout);
    ApplyGroup(*control, layout);
    // In this group of builders, only this one applies the help settings.
    ApplyHelp(*control, layout);
    return control;
}

std::unique_ptr<IFdtControl> BuildCustomDialogControl(const wchar_t*, const ElementLayout& layout,
                                                      const BuildContext& context)
{
    // The tag is read as a decimal number and used twice, as the control id and as the last
    // constructor argument. The layout's controlId is not consulted, so no automatic id is used
    // up. The conversion comes first, so a tag that raises leaves no control behind.
    const unsigned int id = StringToUInt(layout.tag, 10);
    auto control = std::make_unique<CFdtCustomDialogControl>(id, context.ownerView, context.controller, id);
    control->Create();
    // Only the row and column hints are taken over; x, y, label, group and enabled state of the
    // layout are not applied here.
    control->SetNewRow(layout.location.newRow);
    control->SetColumn(layout.location.column);
    return control;
}
