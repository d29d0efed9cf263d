#include "ui/controls/FdtControlFactory.h"

#include <functional>
#include <string>

#include "ui/controls/ControlBuildSteps.h"
#include "ui/controls/ParameterControlRows.h"
#include "ui/shell/IUIController.h"

namespace {

using Placeholder = CFdtPlaceholderControl;

// --- the rows. The kinds of the first control set are built by their own classes
// (ParameterControlRows); the others are placeholders that take the steps their row gives
// until their own class exists.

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

using BuildFunction = std::unique_ptr<IFdtControl> (*)(const wchar_t*, const ElementLayout&, const BuildContext&);

struct Row {
    const wchar_t* name;
    unsigned reads;
    BuildFunction build;
};

const Row kRows[] = {
    {L"FdtTextControl",
     ElementReads::Size | ElementReads::Lines | ElementReads::Help | ElementReads::StringLength | ElementReads::Unit |
         ElementReads::Password,
     BuildText},
    {L"FdtPackedAsciiControl",
     ElementReads::Size | ElementReads::Lines | ElementReads::Help | ElementReads::StringLength | ElementReads::Unit |
         ElementReads::Password,
     BuildText},
    {L"FdtButtonControl", ElementReads::ActionId, BuildButtonControl},
    {L"FdtComboBoxControl", ElementReads::Size | ElementReads::Lines | ElementReads::Unit | ElementReads::Choices,
     BuildComboBoxControl},
    {L"FdtImageControl", ElementReads::Image | ElementReads::ActionId, BuildImageControl},
    {L"FdtBitEnumeratedControl", ElementReads::Lines, BuildBitEnumeratedControl},
    {L"FdtCaptionControl", ElementReads::Size, BuildCaptionControl},
    {L"FdtStaticTextControl", ElementReads::Size | ElementReads::Lines, BuildStaticText},
    {L"FdtOptionControl", ElementReads::Lines | ElementReads::Arrangement | ElementReads::Choices, BuildOptionControl},
    {L"FdtIPAddressControl", 0, BuildIPAddressControl},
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
        const ElementLayout layout = ReadElementLayout(element, row.reads);
        return row.build(row.name, layout, BuildContext{ownerView, controller});
    }
    if (!customFactory) return nullptr;
    return customFactory->Create(element, ownerView, controller);
}
