/*
 * Turns a layout element into a control by looking its name up in a table. The matching row says
 * which layout attributes to read and which function builds the control from them, so a new
 * standard kind needs a row and a builder. Names without a row go to the custom factory, if the
 * caller passed one.
 */
#include "ui/controls/FdtControlFactory.h"

#include <functional>
#include <string>

#include "ui/controls/ControlBuildSteps.h"
#include "ui/controls/ParameterControlRows.h"
#include "ui/controls/TextControlRows.h"
#include "ui/shell/IUIController.h"

namespace {

// --- the rows. Every kind is built by its own class (ParameterControlRows, TextControlRows).

using BuildFunction = std::unique_ptr<IFdtControl> (*)(const wchar_t*, const ElementLayout&, const BuildContext&);

// The reads field is a set of ElementReads bits handed to ReadElementLayout, which runs before the
// build function.
struct Row {
    const wchar_t* name;
    unsigned reads;
    BuildFunction build;
};

// Two names share BuildTextControl, which is why the row's name is passed to the builder. The
// names are all different, so the order of the rows does not affect the result.
const Row kRows[] = {
    {L"FdtTextControl",
     ElementReads::Size | ElementReads::Lines | ElementReads::Help | ElementReads::StringLength | ElementReads::Unit |
         ElementReads::Password,
     BuildTextControl},
    {L"FdtPackedAsciiControl",
     ElementReads::Size | ElementReads::Lines | ElementReads::Help | ElementReads::StringLength | ElementReads::Unit |
         ElementReads::Password,
     BuildTextControl},
    {L"FdtButtonControl", ElementReads::ActionId, BuildButtonControl},
    {L"FdtComboBoxControl", ElementReads::Size | ElementReads::Lines | ElementReads::Unit | ElementReads::Choices,
     BuildComboBoxControl},
    {L"FdtImageControl", ElementReads::Image | ElementReads::ActionId, BuildImageControl},
    {L"FdtBitEnumeratedControl", ElementReads::Lines, BuildBitEnumeratedControl},
    {L"FdtCaptionControl", ElementReads::Size, BuildCaptionControl},
    {L"FdtStaticTextControl", ElementReads::Size | ElementReads::Lines, BuildStaticTextControl},
    {L"FdtOptionControl", ElementReads::Lines | ElementReads::Arrangement | ElementReads::Choices, BuildOptionControl},
    {L"FdtIPAddressControl", 0, BuildIPAddressControl},
};

}  // namespace

CFdtControlFactory& CFdtControlFactory::Instance()
{
    // Created on the first call; the language makes that initialization happen once even when
    // threads race for it.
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
    // Comments and text nodes end here with null, after their flags were read.
    if (element.nodeType() != NODE_ELEMENT) return nullptr;
    const std::wstring name = element.nodeName();
    for (const Row& row : kRows) {
        // The whole name must match, including case; a near miss falls through to the custom
        // factory.
        if (name != row.name) continue;
        const ElementLayout layout = ReadElementLayout(element, row.reads);
        return row.build(row.name, layout, BuildContext{ownerView, controller});
    }
    if (!customFactory) return nullptr;
    // The custom factory receives the element itself, not an ElementLayout, so it reads its own
    // attributes.
    return customFactory->Create(element, ownerView, controller);
}
