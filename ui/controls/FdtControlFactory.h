// Builds the standard parameter controls from their layout elements: the element name chooses
// the class, the element's layout attributes are read first and then handed to the control in
// a fixed order, and the control creates its windows. Every other name goes to the custom
// control factory. One instance per library; its only state is the automatic control id.
#pragma once

#include <memory>

#include "platform/xml/XmlNode.h"
#include "ui/controls/IFdtControl.h"

class IApplicationView;
class IUIController;
class ICustomFdtControlFactory;

class CFdtControlFactory {
public:
    static CFdtControlFactory& Instance();
    virtual ~CFdtControlFactory() = default;

    // The new control, which the caller owns, or null for a node that is no element or a name
    // neither factory knows. A malformed attribute raises its conversion message before any
    // control exists; a control whose building raises is freed before the error leaves.
    std::unique_ptr<IFdtControl> CreateControl(XmlNode element, IApplicationView* ownerView, IUIController* controller,
                                               ICustomFdtControlFactory* customFactory) const;
};
