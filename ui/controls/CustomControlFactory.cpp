#include "ui/controls/CustomControlFactory.h"

#include <string>

#include "ui/controls/ControlBuildSteps.h"
#include "ui/controls/IFdtControl.h"
#include "ui/controls/ParameterControlRows.h"
#include "ui/controls/SecondControlRows.h"

namespace {

using Placeholder = CFdtPlaceholderControl;
namespace Reads = ElementReads;

// --- the rows. The custom combo box and the custom dialog are built by their own classes
// (ParameterControlRows), the second set by theirs (SecondControlRows); every other kind is a placeholder until its own
// class is built: it reads all of its row's attributes (so a malformed one fails as it will then) and takes the common
// steps in the row's order.

std::unique_ptr<IFdtControl> BuildNumeric(const wchar_t* name, const ElementLayout& layout, const BuildContext& context)
{
    auto control = NewPlaceholder(name, Placeholder::Shape::Row, layout, context, true);
    ApplyLines(*control, layout);
    control->Create();
    ApplyLabelAndTag(*control, layout);
    ApplyEnabled(*control, layout);
    ApplyValidator(*control, layout, context.controller);
    ApplyPlace(*control, layout);
    ApplyHelp(*control, layout);
    return control;
}

// Its row and column come before its size, and its location is not read otherwise.
std::unique_ptr<IFdtControl> BuildEnumText(const wchar_t* name, const ElementLayout& layout,
                                           const BuildContext& context)
{
    auto control = NewPlaceholder(name, Placeholder::Shape::Row, layout, context, true);
    control->SetNewRow(layout.location.newRow);
    control->SetColumn(layout.location.column);
    ApplySize(*control, layout, true);
    ApplyLines(*control, layout);
    ApplyHelp(*control, layout);
    control->Create();
    ApplyEnabled(*control, layout);
    ApplyLabelAndTag(*control, layout);
    control->SetUnitText(layout.unit);
    return control;
}

using BuildFunction = std::unique_ptr<IFdtControl> (*)(const wchar_t*, const ElementLayout&, const BuildContext&);

struct Row {
    const wchar_t* name;
    unsigned reads;
    BuildFunction build;
};

const Row kRows[] = {
    {L"FdtStaticControl", Reads::Help, BuildStaticControl},
    {L"FdtBitControl", Reads::BitMask | Reads::Size, BuildBitControl},
    {L"FdtAnalogDisplayControl", 0, BuildAnalogDisplayControl},
    {L"FdtDatePickerControl", Reads::Size | Reads::Lines | Reads::Help, BuildDatePickerControl},
    {L"FdtLEDControl", Reads::Size, BuildLedControl},
    {L"FdtLEDControl2", Reads::Size, BuildLedControl},
    {L"FdtNumericControl", Reads::Lines | Reads::EditFormat | Reads::Help, BuildNumeric},
    {L"FdtCustomComboBoxControl", Reads::Size | Reads::Lines | Reads::Choices | Reads::Unit | Reads::Help,
     BuildCustomComboBoxControl},
    {L"FdtLabelButtonControl", Reads::ActionId | Reads::ButtonLook, BuildLabelButtonControl},
    {L"FdtCustomDialogControl", 0, BuildCustomDialogControl},
    {L"FdtEnumTextControl", Reads::Size | Reads::Lines | Reads::Help | Reads::StringLength | Reads::Unit,
     BuildEnumText},
    {L"FdtFloatBarControl", Reads::HorizontalBar, BuildFloatBarControl},
};

}  // namespace

std::unique_ptr<IFdtControl> CCustomControlFactory::Create(XmlNode element, IApplicationView* ownerView,
                                                           IUIController* controller)
{
    if (!element) return nullptr;
    ReadIconTooltipEnabled(element);
    ReadShowInstanceDatasetIcon(element);
    if (element.nodeType() != NODE_ELEMENT) return nullptr;
    const std::wstring name = element.nodeName();
    for (const Row& row : kRows) {
        if (name != row.name) continue;
        const ElementLayout layout = ReadElementLayout(element, row.reads);
        return row.build(row.name, layout, BuildContext{ownerView, controller});
    }
    return nullptr;
}
