/*
 * Reads a control element's Validator child and builds the matching range validator. The bounds
 * travel as text and are parsed in the validator constructors, so a bad bound surfaces here as an
 * exception and is turned into null. Types not known here go to the custom factory when one is
 * given.
 */
#include "ui/edit/ValidatorFactory.h"

#include <exception>
#include <string>

#include "platform/com/ComError.h"
#include "ui/edit/ValidatorNumericRange.h"
#include "ui/edit/ValidatorNumericRange_double.h"
#include "ui/shell/IUIController.h"
#include "ui/shell/UIUtilities.h"

namespace {

std::unique_ptr<IValidator> MakeValidator(const XmlNode& element, const XmlNode& validator, ITextResource* texts,
                                          ICustomValidatorFactory* customFactory)
{
    const std::wstring type = GetXmlNodeValue(validator, L"./@type", L"");
    const std::wstring minimum = GetXmlNodeValue(validator, L"./@min", L"");
    const std::wstring maximum = GetXmlNodeValue(validator, L"./@max", L"");
    const std::wstring step = GetXmlNodeValue(validator, L"./@step", L"");
    const std::wstring editFormat = GetXmlNodeValue(validator, L"../@editFormat", L"");
    if (type == L"numericRange") {
        // Tested before the value type, so an "EUInt32" control with format "%b" gets the base 2
        // validator, which takes no step.
        if (editFormat == L"%b") return std::make_unique<CValidatorNumericRangeBase2>(texts, minimum, maximum);
        // Empty bounds then mean 0 up to the largest 64-bit unsigned value, where the signed
        // validator would start below zero.
        if (StrStartsWith(GetXmlNodeValue(validator, L"../@valueType", L""), L"EUInt"))
            return std::make_unique<CValidatorNumericRangeUnsigned>(texts, minimum, maximum, step);
        return std::make_unique<CValidatorNumericRange>(texts, minimum, maximum, step);
    }
    if (type == L"numericRange_double") return std::make_unique<CValidatorNumericRange_double>(texts, minimum, maximum);
    if (type == L"numericRange_Hexa" || type == L"numericRange_hex")
        return std::make_unique<CValidatorNumericRangeBase16>(texts, minimum, maximum);
    if (type == L"numericRange_bin") return std::make_unique<CValidatorNumericRangeBase2>(texts, minimum, maximum);
    // The custom factory receives the control element, not its Validator child.
    return customFactory ? customFactory->CreateValidator(element, texts) : nullptr;
}

}  // namespace

CValidatorFactory& CValidatorFactory::Instance()
{
    static CValidatorFactory factory;
    return factory;
}

std::unique_ptr<IValidator> CValidatorFactory::CreateValidator(XmlNode element, ITextResource* texts,
                                                               ICustomValidatorFactory* customFactory) const
{
    // Stands outside the try, since the handlers below would otherwise turn this error into null.
    if (!element) _com_issue_error(E_POINTER);
    try {
        const XmlNode validator = element.selectSingleNode(L"./Validator");
        if (!validator) return nullptr;
        return MakeValidator(element, validator, texts, customFactory);
    } catch (const std::exception&) {
        return nullptr;
    } catch (const _com_error&) {
        return nullptr;
    }
}
