// Makes the validator a control element describes in its "Validator" child, by the child's
// type, bounds and step and the control's edit format and value type.
#pragma once

#include <memory>

#include "platform/xml/XmlNode.h"
#include "ui/edit/IValidator.h"

class ICustomValidatorFactory;
class ITextResource;

class CValidatorFactory {
public:
    static CValidatorFactory& Instance();
    virtual ~CValidatorFactory() = default;

    // The new validator, owned by the caller, or null when the element describes none or its
    // description does not convert. A null element raises E_POINTER.
    std::unique_ptr<IValidator> CreateValidator(XmlNode element, ITextResource* texts,
                                                ICustomValidatorFactory* customFactory) const;
};
