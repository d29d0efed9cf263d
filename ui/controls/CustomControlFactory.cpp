/*
 * Looks up an element's node name in a table, reads the attributes the matching row asks for and
 * lets the row's build function make the control. The reads are complete before the builder runs.
 * A new kind needs only a builder and a row here.
 */
#include "ui/controls/CustomControlFactory.h"

#include <string>

#include "ui/controls/ControlBuildSteps.h"
#include "ui/controls/IFdtControl.h"
#include "ui/controls/ParameterControlRows.h"
#include "ui/controls/SecondControlRows.h"
#include "ui/controls/TextControlRows.h"

namespace {

namespace Reads = ElementReads;

// --- the rows: each kind is built by its own class, in the steps of its row (ParameterControlRows,
// SecondControlRows, TextControlRows), on the attributes the row reads first.

using BuildFunction = std::unique_ptr<IFdtControl> (*)(const wchar_t*, const ElementLayout&, const BuildContext&);

struct Row {
    const wchar_t* name;
    unsigned reads;
    BuildFunction build;
};

// A builder finds just the defaults for attributes its mask leaves out, so the two must change
// together. The row's name is passed on as well, which lets one function serve both LED names.
const Row kRows[] = {
    {L"FdtStaticControl", Reads::Help, BuildStaticControl},
    {L"FdtBitControl", Reads::BitMask | Reads::Size, BuildBitControl},
    {L"FdtAnalogDisplayControl", 0, BuildAnalogDisplayControl},
    {L"FdtDatePickerControl", Reads::Size | Reads::Lines | Reads::Help, BuildDatePickerControl},
    {L"FdtLEDControl", Reads::Size, BuildLedControl},
    {L"FdtLEDControl2", Reads::Size, BuildLedControl},
    {L"FdtNumericControl", Reads::Lines | Reads::EditFormat | Reads::Help, BuildNumericControl},
    {L"FdtCustomComboBoxControl", Reads::Size | Reads::Lines | Reads::Choices | Reads::Unit | Reads::Help,
     BuildCustomComboBoxControl},
    {L"FdtLabelButtonControl", Reads::ActionId | Reads::ButtonLook, BuildLabelButtonControl},
    {L"FdtCustomDialogControl", 0, BuildCustomDialogControl},
    {L"FdtEnumTextControl", Reads::Size | Reads::Lines | Reads::Help | Reads::StringLength | Reads::Unit,
     BuildEnumTextControl},
    {L"FdtFloatBarControl", Reads::HorizontalBar, BuildFloatBarControl},
};

}  // namespace

std::unique_ptr<IFdtControl> CCustomControlFactory::Create(XmlNode element, IApplicationView* ownerView,
                                                           IUIController* controller)
{
    if (!element) return nullptr;
    // Both results are dropped, and ReadElementLayout reads them again for a matching row. An
    // error raised by these reads comes before node type and name are looked at.
    ReadIconTooltipEnabled(element);
    ReadShowInstanceDatasetIcon(element);
    if (element.nodeType() != NODE_ELEMENT) return nullptr;
    const std::wstring name = element.nodeName();
    for (const Row& row : kRows) {
        // The whole name must match, case included, so the order of the rows does not matter.
        if (name != row.name) continue;
        const ElementLayout layout = ReadElementLayout(element, row.reads);
        return row.build(row.name, layout, BuildContext{ownerView, controller});
    }
    return nullptr;
}
