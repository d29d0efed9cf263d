/*
 * Turns one parameter into a ControlData element. GetParameterDescription loads the template,
 * FillControlData writes the attributes that primitive parameters share, and a visitor adds what
 * depends on the parameter's class. GetAvailability then supplies the state, such as a value too
 * old to be shown. Later steps overwrite attributes of earlier ones, so their order matters. The
 * store is a borrowed pointer that may be null: without it, index parameters get no choices and
 * the state stays at its defaults.
 */
#include "DeviceModel/ui/ParameterDescriptionBuilder.h"

#include <cstdio>
#include <string>

#include "DeviceModel/parameters/BitEnumParameter.h"
#include "DeviceModel/parameters/CollectionParameters.h"
#include "DeviceModel/parameters/DateParameters.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/IVirtualMemory.h"
#include "DeviceModel/parameters/IndexParameters.h"
#include "DeviceModel/parameters/NumericParameter.h"
#include "DeviceModel/parameters/PossibleEnumValue.h"
#include "DeviceModel/parameters/PrimitiveParameterVisitor.h"
#include "DeviceModel/parameters/StringParameters.h"
#include "DeviceModel/parameters/ValueTypes.h"
#include "dtm/functions/UILayoutDescription.h"
#include "dtm/runtime/environment/DirectoryHelper.h"
#include "dtm/runtime/errors/LocationLine.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"

namespace {

constexpr const wchar_t* kEmptyDescription = L"<ControlData />";
// Attribute order is part of what the controls read first; later attributes follow it.
constexpr const wchar_t* kTemplate =
    L"<ControlData tag='' name='' label='' value='' unit='' dynamic='0' available='1' enabled='1' modified='0'/>";

std::wstring Translated(const std::wstring& key) { return GetLanguageText(key.c_str()).str(); }

// Any value besides the three named ones is reported as none, so an unknown handling still gives a
// valid name.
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
    // The edit format wins; the display format stands in only when the edit format is empty, and
    // with both empty the attribute is left out.
    const std::wstring& format = options.GetEditFormat().empty() ? options.GetDisplayFormat() : options.GetEditFormat();
    if (!format.empty()) element.setAttribute(L"editFormat", format);
}

void FillEnumeration(XmlNode& element, CEnumParameter& enumeration)
{
    for (const auto& entry : enumeration.GetPossibleValues())
        CUILayoutDescription::AddChoiceElement(element, Translated(entry->GetLabel()).c_str(),
                                               std::to_wstring(entry->GetValue()).c_str());
    // A position in the list of choices, not a value. A negative index is written as 0, the first
    // choice, so the control has a selection.
    const std::int32_t index = enumeration.GetCurrentIndex();
    element.setAttribute(L"selectedIndex", static_cast<long>(index < 0 ? 0 : index));
}

// The choices are the elements of the array the index selects in; without a store to find
// the array in there are none.
void FillIndex(XmlNode& element, CNumericParameter& index, IVirtualMemory* store)
{
    // A numeric parameter of another class has no array to look up; it gets no choices but still
    // its selectedIndex below.
    auto* indexes = dynamic_cast<CIndexParameter*>(&index);
    const std::int32_t arrayId = indexes ? indexes->GetIndexArrayId() : 0;
    if (indexes && store && store->ExistsParameter(arrayId)) {
        if (auto* array = dynamic_cast<CHARTIndexArray*>(store->GetParameter(arrayId)))
            for (const ArrayElement& entry : array->GetElements())
                CUILayoutDescription::AddChoiceElement(element, Translated(entry.label).c_str(),
                                                       std::to_wstring(entry.index).c_str());
    }
    // Here selectedIndex is the index value as text, unlike the position written for an
    // enumeration. With array elements 10, 20 and 30 and the value 20 it is "20", not "1", and
    // corresponds to the value of a choice.
    element.setAttribute(L"selectedIndex", index.GetValueWrapper()->GetText());
}

void FillImage(XmlNode& element, const CImageParameter& image)
{
    element.setAttribute(L"tag", std::to_wstring(image.GetID()));
    // The path is looked up as a language key before it is made absolute, so each language can
    // have its own picture.
    const std::wstring path = Translated(image.GetImagePath());
    element.setAttribute(L"imagePath", CDirectoryHelper::GetAbsolutePath(path.c_str()));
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

// The wrapper gives the whole year (1900 + the stored byte).
std::wstring DateText(const CValueWrapper& date)
{
    // A stored year byte of 124 with month 3 and day 5 gives "2024-03-05"; the zero padding keeps
    // such a date at ten characters.
    wchar_t text[32];
    std::swprintf(text, 32, L"%04d-%02d-%02d", date.GetYear(), date.GetMonth(), date.GetDay());
    return text;
}

// The numeric check is the range check (plus the parameter's own checker); every other value
// has only its checker.
bool CheckSemantics(CPrimitiveParameter& primitive, std::wstring& message)
{
    if (auto* numeric = dynamic_cast<CNumericParameter*>(&primitive)) return numeric->Validate(message);
    return primitive.CheckValue(message);
}

bool IsUnchanged(const CPrimitiveParameter& primitive)
{
    // Without a wrapper there is no working value to compare, so the parameter counts as
    // unchanged.
    const CValueWrapper* wrapper = primitive.GetValueWrapper();
    return wrapper == nullptr || wrapper->IsEqualToCurrent();
}

}  // namespace

// The attributes and children that depend on the parameter's class: range and edit format,
// choices, bits or length; a date's value as a date; the custom data of everything else.
class CParameterDescriptionBuilder::ValueTypeData : public IPrimitiveParameterVisitor {
public:
    // Keeps references only, so it must not outlive its arguments; FillControlData makes one on
    // the stack for a single Accept call.
    ValueTypeData(CParameterDescriptionBuilder& builder, XmlNode& element, CParameterBase& parameter)
        : builder_(builder), element_(element), parameter_(parameter)
    {
    }

    void Visit(CNumericParameter& numeric) override
    {
        // The test relies on the index types lying side by side in the numbering: a type added
        // between EIndex8 and EIndex32 would be treated as an index too.
        if (const std::int32_t type = numeric.GetValueType(); type >= EIndex8 && type <= EIndex32)
            FillIndex(element_, numeric, builder_.m_store);
        else
            FillNumeric(element_, numeric);
    }
    void Visit(CEnumParameter& enumeration) override { FillEnumeration(element_, enumeration); }
    void Visit(CBitEnumParameter& bits) override { FillBits(element_, bits); }
    void Visit(CStringParameter& text) override
    {
        // An octet string is edited as two hexadecimal digits per byte.
        const std::uint32_t length = text.GetMaxLength();
        // An octet string of at most 8 bytes gets a stringLength of 16; every other string type
        // keeps its own length.
        const std::uint32_t shown = text.GetValueType() == EOctetString ? 2 * length : length;
        element_.setAttribute(L"stringLength", static_cast<long>(shown));
    }
    // Takes the primitives that have no overload of their own above. A write-only date is not
    // formatted, so the empty value that FillControlData has written is kept; it goes to the
    // custom hook like the other types, and that hook does nothing unless a derived builder
    // overrides it.
    void Visit(CPrimitiveParameter& other) override
    {
        const CValueWrapper* wrapper = other.GetValueWrapper();
        if (other.GetValueType() == EDate && wrapper && other.GetHandling() != EParameterHandlingWrite)
            element_.setAttribute(L"value", DateText(*wrapper));
        else
            builder_.FillCustomValueTypeData(element_, parameter_);
    }

private:
    CParameterDescriptionBuilder& builder_;
    XmlNode& element_;
    CParameterBase& parameter_;
};

void CParameterDescriptionBuilder::FillControlData(XmlNode controlData, CParameterBase& parameter)
{
    // Class and kind must both say image. Such a parameter gets only its tag and image path, and
    // the shared attributes below are skipped.
    if (auto* image = dynamic_cast<CImageParameter*>(&parameter); image && parameter.GetKind() == EImage) {
        FillImage(controlData, *image);
        return;
    }
    auto* primitive = dynamic_cast<CPrimitiveParameter*>(&parameter);
    // For any other kind the element is left as it came in, so in GetParameterDescription the
    // template's defaults remain.
    if (parameter.GetKind() != EPrimitive || !primitive) return;
    const std::wstring id = std::to_wstring(parameter.GetID());
    controlData.setAttribute(L"tag", id);
    controlData.setAttribute(L"parameterID", id);
    controlData.setAttribute(L"name", parameter.GetName());
    controlData.setAttribute(L"label", Translated(primitive->GetLabel()));
    const std::int32_t handling = primitive->GetHandling();
    // The value of a write-only parameter is not even asked for; the control starts empty.
    controlData.setAttribute(L"value", handling == EParameterHandlingWrite ? L"" : primitive->GetEngineeringValue());
    controlData.setAttribute(L"unit", primitive->GetUnit());
    if (!primitive->GetHelp().empty()) controlData.setAttribute(L"tooltip", Translated(primitive->GetHelp()));
    controlData.setAttribute(L"modified", IsUnchanged(*primitive) ? L"0" : L"1");
    if (primitive->IsDynamic() && m_store && m_store->IsOnline()) controlData.setAttribute(L"refreshing", L"1");
    // Needed for callers that use FillControlData alone. A check that fails without a message
    // leaves no mark here, whereas GetParameterDescription adds the attribute even then.
    if (std::wstring message; !CheckSemantics(*primitive, message) && !message.empty())
        controlData.setAttribute(L"semanticError", message);
    controlData.setAttribute(L"handling", HandlingName(handling));
    // Nothing in this builder sets enabled back to 1, so the enabled argument of
    // GetParameterDescription can only restrict the control further.
    if (handling == EParameterHandlingRead) controlData.setAttribute(L"enabled", L"0");
    controlData.setAttribute(L"visible", primitive->IsVisible() ? L"1" : L"0");
    const std::int32_t type = primitive->GetValueType();
    controlData.setAttribute(L"valueType", GetValueTypeName(type));
    ValueTypeData data(*this, controlData, parameter);
    // Must follow the shared attributes, because the visitor may replace one of them: a date's
    // engineering value gives way to its year-month-day text.
    primitive->Accept(data);
}

void CParameterDescriptionBuilder::FillCustomValueTypeData(XmlNode&, CParameterBase&) {}

std::int32_t CParameterDescriptionBuilder::GetCustomParameterType(CParameterBase&) { return EParameterTypeUnclassified; }

// With the default maximum of 10, an age of 10 is still fresh and 11 is outdated. A time stamp
// ahead of the current time gives a negative age, which counts as fresh.
bool CParameterDescriptionBuilder::IsOutdated(const CParameterBase& parameter) const
{
    const std::int64_t age = CParameterBase::CurrentTime() - parameter.GetTimeStamp();
    return age > static_cast<std::int64_t>(m_maximumValueAge);
}

// Starts from "available, unmodified, no error" and returns just that when the parameter or the
// store is missing. Age and validity can make a value unavailable only while the store is online;
// offline data is shown however old it is.
ParameterAvailability CParameterDescriptionBuilder::GetAvailability(CParameterBase* parameter) const
{
    ParameterAvailability result;
    if (!parameter || !m_store) return result;
    const bool online = m_store->IsOnline();
    if (parameter->GetReadFromDevice() && online && IsOutdated(*parameter)) result.available = false;
    auto* primitive = dynamic_cast<CPrimitiveParameter*>(parameter);
    // A hidden or non-primitive parameter is judged by its age alone; its value is neither checked
    // nor compared.
    if (!primitive || !primitive->IsVisible()) return result;
    if (!primitive->IsValueValid() && online) result.available = false;
    // Must come after the age and validity tests, since it overrules both: a write-only parameter
    // has no value to read back that could be missing.
    if (primitive->GetHandling() == EParameterHandlingWrite) result.available = true;
    result.semanticError = !CheckSemantics(*primitive, result.semanticErrorText);
    // A check that passes may still have left text behind; clearing it keeps the rule that the
    // text belongs to an error.
    if (!result.semanticError) result.semanticErrorText.clear();
    result.modified = !IsUnchanged(*primitive);
    return result;
}

// Sorts first by parameter kind, then by value type. Kinds 0 and 2 to 4 are not primitive, and any
// other kind that is not a primitive parameter is unclassified. Among primitives, type 12 falls in
// 10 to 13 and is numeric, while type 14 lies in none of the ranges and is left to
// GetCustomParameterType.
std::int32_t CParameterDescriptionBuilder::GetParameterType(CParameterBase& parameter)
{
    const std::int32_t kind = parameter.GetKind();
    if (kind == 0 || (kind >= 2 && kind <= 4)) return EParameterTypeNotPrimitive;
    auto* primitive = dynamic_cast<CPrimitiveParameter*>(&parameter);
    if (kind != EPrimitive || !primitive) return EParameterTypeUnclassified;
    const std::int32_t type = primitive->GetValueType();
    if ((type >= 10 && type <= 13) || (type >= 18 && type <= 21) || type == 50 || type == 51)
        return EParameterTypeNumeric;
    if (type >= 80 && type <= 83) return EParameterTypeString;
    if ((type >= 40 && type <= 43) || (type >= 60 && type <= 63)) return EParameterTypeEnumeration;
    if (type >= 70 && type <= 73) return EParameterTypeBitEnumeration;
    if (type >= 90 && type <= 92) return EParameterTypeDateTime;
    return GetCustomParameterType(parameter);
}

std::wstring CParameterDescriptionBuilder::GetParameterDescription(std::uint32_t id, bool enabled)
{
    if (!m_store) return kEmptyDescription;
    const auto key = static_cast<std::int32_t>(id);
    if (!m_store->ExistsParameter(key)) return kEmptyDescription;
    try {
        CParameterBase* parameter = m_store->GetParameter(key);
        if (!parameter) return kEmptyDescription;
        XmlDocument document = GetXMLLoader()->LoadFromString(kTemplate, false, GetNullNamespaceManager());
        XmlNode element = document.selectSingleNode(L"//ControlData");
        // Writes into the document through the element, which is why the document's text is
        // returned at the end.
        FillControlData(element, *parameter);
        if (!enabled) element.setAttribute(L"enabled", L"0");
        // Asked for after the fill, so that its verdict replaces the template's available='1' and
        // any error text written before.
        const ParameterAvailability state = GetAvailability(parameter);
        element.setAttribute(L"available", state.available ? L"1" : L"0");
        if (state.semanticError) element.setAttribute(L"semanticError", state.semanticErrorText);
        // Blanks the value once more as the last step, because an override of
        // FillCustomValueTypeData may have written one after FillControlData left it empty.
        if (auto* primitive = dynamic_cast<CPrimitiveParameter*>(parameter);
            primitive && primitive->GetHandling() == EParameterHandlingWrite)
            element.setAttribute(L"value", L"");
        return document.xml();
    } catch (...) {
        LogCaughtException(LOG_LEVEL_ERROR, CurrentFunction().c_str());
        return kEmptyDescription;
    }
}

// The type is set before any lookup, so the caller has a defined result even when the description
// comes back empty. The control is described as enabled unless its handling says otherwise.
std::wstring CParameterDescriptionBuilder::GetCustomParameterDescription(std::uint32_t id, std::int32_t& parameterType)
{
    parameterType = EParameterTypeUnclassified;
    const auto key = static_cast<std::int32_t>(id);
    if (m_store && m_store->ExistsParameter(key)) {
        if (CParameterBase* parameter = m_store->GetParameter(key)) parameterType = GetParameterType(*parameter);
    }
    return GetParameterDescription(id, true);
}
