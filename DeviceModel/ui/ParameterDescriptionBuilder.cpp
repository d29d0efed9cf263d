#include "DeviceModel/ui/ParameterDescriptionBuilder.h"

#include <string>

#include "DeviceModel/parameters/BitEnumParameter.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/IVirtualMemory.h"
#include "DeviceModel/parameters/NumericParameter.h"
#include "DeviceModel/parameters/PossibleEnumValue.h"
#include "DeviceModel/parameters/StringParameters.h"
#include "DeviceModel/parameters/ValueTypes.h"
#include "dtm/functions/UILayoutDescription.h"
#include "dtm/runtime/text/LanguageSupport.h"

namespace {

std::wstring Translated(const std::wstring& key) { return GetLanguageText(key.c_str()).str(); }

const wchar_t* HandlingName(std::int32_t handling)
{
    switch (handling) {
    case EParameterHandlingRead: return L"ParameterHandlingRead";
    case EParameterHandlingWrite: return L"ParameterHandlingWrite";
    case EParameterHandlingBoth: return L"ParameterHandlingBoth";
    default: return L"ParameterHandlingNone";
    }
}

void FillNumeric(XmlNode& element, CNumericParameter& numeric)
{
    element.setAttribute(L"min", numeric.GetMinimumText());
    element.setAttribute(L"max", numeric.GetMaximumText());
    if (!numeric.GetOptionsIfAny()) return;  // asking for the options would create them
    CNumericOptions& options = *numeric.GetOptions();
    const std::wstring& format = options.GetEditFormat().empty() ? options.GetDisplayFormat() : options.GetEditFormat();
    if (!format.empty()) element.setAttribute(L"editFormat", format);
}

void FillEnumeration(XmlNode& element, CEnumParameter& enumeration)
{
    for (const auto& entry : enumeration.GetPossibleValues())
        CUILayoutDescription::AddChoiceElement(element, Translated(entry->GetLabel()).c_str(),
                                               std::to_wstring(entry->GetValue()).c_str());
    const std::int32_t index = enumeration.GetCurrentIndex();
    element.setAttribute(L"selectedIndex", static_cast<long>(index < 0 ? 0 : index));
}

void FillBits(XmlNode& element, CBitEnumParameter& bits)
{
    for (std::int32_t i = 0; i < bits.GetPossibleValueCount(); ++i) {
        const std::uint32_t bit = bits.GetPossibleValueAt(i);
        const std::wstring help = bits.GetValueHelp(bit);
        CUILayoutDescription::AddBitEnumeratorElement(element, Translated(bits.GetValueLabel(bit)).c_str(), bit,
                                                      help.empty() ? L"" : Translated(help).c_str(),
                                                      CBitEnumParameter::GetStatusName(bits.GetBitStatus(bit)));
    }
}

}  // namespace

void CParameterDescriptionBuilder::FillControlData(XmlNode controlData, CParameterBase& parameter)
{
    auto* primitive = dynamic_cast<CPrimitiveParameter*>(&parameter);
    if (parameter.GetKind() != EPrimitive || !primitive) return;
    const std::wstring id = std::to_wstring(parameter.GetID());
    controlData.setAttribute(L"tag", id);
    controlData.setAttribute(L"parameterID", id);
    controlData.setAttribute(L"name", parameter.GetName());
    controlData.setAttribute(L"label", Translated(primitive->GetLabel()));
    const std::int32_t handling = primitive->GetHandling();
    controlData.setAttribute(L"value", handling == EParameterHandlingWrite ? L"" : primitive->GetEngineeringValue());
    controlData.setAttribute(L"unit", primitive->GetUnit());
    if (!primitive->GetHelp().empty()) controlData.setAttribute(L"tooltip", Translated(primitive->GetHelp()));
    if (primitive->IsDynamic() && m_store && m_store->IsOnline()) controlData.setAttribute(L"refreshing", L"1");
    controlData.setAttribute(L"handling", HandlingName(handling));
    if (handling == EParameterHandlingRead) controlData.setAttribute(L"enabled", L"0");
    controlData.setAttribute(L"visible", primitive->IsVisible() ? L"1" : L"0");
    const std::int32_t type = primitive->GetValueType();
    controlData.setAttribute(L"valueType", GetValueTypeName(type));

    if (auto* numeric = dynamic_cast<CNumericParameter*>(primitive); numeric && !(type >= 40 && type <= 43))
        FillNumeric(controlData, *numeric);
    else if (auto* enumeration = dynamic_cast<CEnumParameter*>(primitive))
        FillEnumeration(controlData, *enumeration);
    else if (auto* bits = dynamic_cast<CBitEnumParameter*>(primitive))
        FillBits(controlData, *bits);
    else if (auto* text = dynamic_cast<CStringParameter*>(primitive))
        controlData.setAttribute(L"stringLength",
                                 static_cast<long>(type == EOctetString ? 2 * text->GetMaxLength() : text->GetMaxLength()));
}
