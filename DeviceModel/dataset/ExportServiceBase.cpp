/*
 * Carries registered parameters of the offline store into the ExportedVariables section of the
 * frame's parameter document, and takes values back from such a section. Export drops the earlier
 * section and builds a variable for each registered parameter whose type is supported. Reading
 * follows the variables found in the document, not the registered ids: the name is resolved,
 * access is checked, and the text is set through the parameter. Both directions share the KindOf
 * table, so its queries must match the elements WriteValue builds. A failed export is logged and
 * swallowed, while a failed read is logged and thrown on.
 */
#include "DeviceModel/dataset/ExportServiceBase.h"

#include <limits>

#include "DeviceModel/model/ICommonServices.h"
#include "DeviceModel/parameters/BitEnumParameter.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/IParameters.h"
#include "DeviceModel/parameters/IVirtualMemory.h"
#include "DeviceModel/parameters/NumericOptions.h"
#include "DeviceModel/parameters/NumericParameter.h"
#include "DeviceModel/parameters/ParameterTexts.h"
#include "DeviceModel/parameters/ValueTypes.h"
#include "DeviceModel/parameters/ValueWrapper.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "dtm/runtime/logging/Logger.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "dtm/runtime/text/Conversions.h"
#include "dtm/xml/DTMParameterDocument.h"
#include "dtm/xml/XMLUtilities.h"
#include "platform/xml/XmlNodeList.h"

namespace {

const wchar_t kFdtNamespace[] = L"x-schema:FDTDataTypesSchema.xml";
constexpr ParameterText kUnknownParameter{L"EXPORT_SERVICE_UNKNOWN_PARAM", L"Unknown parameter"};
constexpr ParameterText kErrorSetting{L"EXPORT_SERVICE_ERROR_SETTING_PARAM", L"Error setting the parameter:"};
constexpr ParameterText kErrorSettingUnknown{L"EXPORT_SERVICE_ERROR_SETTING_PARAM_UNKNOWN_REASON",
                                             L"Error setting the parameter for an unknown reason."};

// Where a value of each exported type lives in a DTM variable, and how it reads back.
struct ValueKind {
    // Written to the Variant on export. Reading back does not consult it; the kind is chosen there
    // from the parameter's own type.
    const wchar_t* dataType;
    const wchar_t* query;  // from the DtmVariable
    const wchar_t* attribute;
    const wchar_t* logDescription;
};

// Decides which value types take part: null makes WriteValue leave the parameter out and
// SetParameterFromVariable fail. The entries are static, so the returned pointers stay valid. A
// type added here also needs a branch in WriteValue that builds the queried element.
const ValueKind* KindOf(std::int32_t valueType)
{
    // The bounds under fdt:Ranges hold NumberData elements too, and this query matches them as
    // well. WriteDtmVariable appends fdt:Value before anything else, so the value comes first in
    // document order.
    static const ValueKind number{L"int", L".//fdt:NumberData", L"number", L"Error setting numeric parameter"};
    static const ValueKind floating{L"float", L".//fdt:NumberData", L"number", L"Error setting numeric parameter"};
    static const ValueKind doubled{L"double", L".//fdt:NumberData", L"number", L"Error setting numeric parameter"};
    // The path starts at fdt:Value, which keeps the unit's own EnumeratorVariable out. It ends at
    // an entry directly under fdt:Variable, which is the current value; the possible values sit
    // one level deeper, under EnumeratorEntries.
    static const ValueKind enumeration{
        L"enumerator", L".//fdt:Value/fdt:Variant/fdt:EnumeratorVariable/fdt:Variable/fdt:EnumeratorEntry", L"index",
        L"Error setting enum parameter"};
    static const ValueKind bits{L"bitEnumerator",
                                L".//fdt:Value/fdt:Variant/fdt:BitEnumeratorVariable/fdt:BitVariable/fdt:EnumeratorEntry",
                                L"index", L"Error setting bit enum parameter"};
    static const ValueKind packed{L"packedAscii", L".//fdt:Value/fdt:Variant/fdt:StringData", L"string",
                                  L"Error setting string parameter"};
    static const ValueKind ascii{L"ascii", L".//fdt:Value/fdt:Variant/fdt:StringData", L"string",
                                 L"Error setting string parameter"};
    static const ValueKind date{L"date", L".//fdt:Value/fdt:Variant/fdt:TimeData", L"time", L"Error setting date parameter"};
    switch (valueType) {
    case EUInt8: case EUInt16: case EUInt24: case EUInt32: case EInt8: case EInt16: case EInt24: case EInt32:
        return &number;
    case EFloat: return &floating;
    case EDouble: return &doubled;
    case EEnum8: return &enumeration;
    case EBitEnum8: case EBitEnum32: return &bits;
    case EPackedAscii: return &packed;
    case EAscii: return &ascii;
    case EDate: return &date;
    default: return nullptr;
    }
}

// A bit enumeration of 16 bits reads back, but is not exported.
bool ReadsBackAsBits(std::int32_t valueType) { return valueType == EBitEnum16; }

// A DTM variable that cannot be taken, with the text the frame is told.
struct VariableFailed {
    std::wstring text;
};

// VariableFailed is caught in ReadExportedVariable, which turns it into a CBaseException with the
// same text, so this must only be called from code running inside that try block.
[[noreturn]] void Fail(const std::wstring& text) { throw VariableFailed{text}; }

}  // namespace

// The common services may be null: logging is then skipped and names count as unknown. The stores
// are dereferenced without a check, so they must be given.
CExportServiceBase::CExportServiceBase(ICommonServices* commonServices, IParameters* stores)
    : m_commonServices(commonServices), m_stores(stores)
{
}

// The set rejects duplicates while the vector keeps the order of registration, which becomes the
// order in the document. Adding 7, 3 and 7 again returns true, true and false, and exports 7, then
// 3.
bool CExportServiceBase::AddExportedParameter(std::int32_t parameterId)
{
    if (!m_registered.insert(parameterId).second) return false;
    m_order.push_back(parameterId);
    return true;
}

XmlNode CExportServiceBase::Element(XmlDocument& document, const wchar_t* name)
{
    return document.createNode(NODE_ELEMENT, name, kFdtNamespace);
}

void CExportServiceBase::ExportVariables(CDTMParameterDocument& frameDocument)
{
    XmlDocument document = frameDocument.GetDOMDocument();
    if (!document) return;
    try {
        // The removal comes before the check for an empty list, so a service with nothing
        // registered still clears what an earlier export left in the document.
        if (XmlNode earlier = document.selectSingleNode(L"//ExportedVariables")) CXMLUtilities::RemoveXMLElement(earlier);
        if (m_order.empty()) return;
        XmlNode variables = ExportSection(document);
        IVirtualMemory* offline = m_stores->GetVirtualMemory(kOfflineStore);
        // An id that the offline store does not know is passed over without a log entry, and the
        // remaining ones are still exported.
        for (const std::int32_t id : m_order)
            if (CParameterBase* parameter = offline->GetParameter(id)) WriteDtmVariable(document, variables, parameter);
    } catch (const CBaseException& error) {
        // The exception ends here, so the caller does not learn of the failure. Variables appended
        // before it stay in the document, and the earlier section is already gone.
        LogExportError(error.GetText().str());
    } catch (...) {
        LogExportError(L"");
    }
}

void CExportServiceBase::LogExportError(const std::wstring& detail)
{
    if (IDeviceModelLogger* logger = m_commonServices ? m_commonServices->GetLogger() : nullptr)
        logger->Log(DeviceModelSeverity::Error, L"Error during export variables in parameter document.", detail);
}

// The DTM variables list of the document's export section. A document that held a second section
// keeps it, with its list; otherwise both are made.
XmlNode CExportServiceBase::ExportSection(XmlDocument& document)
{
    XmlNode section = document.selectSingleNode(L"//ExportedVariables");
    if (!section) {
        XmlNode device = document.selectSingleNode(L"/FDT/DtmDevice");
        if (!device) throw CBaseException(CurrentLocation(), ErrorCode::NotSpecified, L"No DtmDevice");
        // The section itself takes the namespace of the document's root element, while everything
        // Element creates below it is in the FDT data types namespace.
        section = device.appendChild(
            document.createNode(NODE_ELEMENT, L"ExportedVariables", document.documentElement().namespaceURI().c_str()));
    }
    XmlNode variables = section.selectSingleNode(L"fdt:DtmVariables");
    if (!variables) variables = section.insertBefore(Element(document, L"fdt:DtmVariables"), section.firstChild());
    // A list that already has a name keeps it.
    if (!variables.getAttributeNode(L"name")) variables.setAttribute(L"name", L"DTM Variables");
    return variables;
}

// Builds the variable detached from the document and attaches it only at the end, once WriteValue
// has succeeded. A parameter that is not primitive, or whose type KindOf does not know, therefore
// leaves nothing behind.
void CExportServiceBase::WriteDtmVariable(XmlDocument& document, XmlNode& variables, CParameterBase* parameter)
{
    XmlNode variable = Element(document, L"fdt:DtmVariable");
    variable.setAttribute(L"name", parameter->GetName());
    XmlNode value = Element(document, L"fdt:Value");
    XmlNode variant = Element(document, L"fdt:Variant");
    value.appendChild(variant);
    variable.appendChild(value);
    const std::wstring unit = parameter->GetUnit();
    // A unit is expressed as an enumeration with a single entry: the index is fixed at 1 and the
    // unit's text is the name. A parameter without a unit gets no fdt:Unit at all.
    if (!unit.empty()) {
        XmlNode unitElement = Element(document, L"fdt:Unit");
        XmlNode enumerator = Element(document, L"fdt:EnumeratorVariable");
        XmlNode inner = Element(document, L"fdt:Variable");
        XmlNode entry = Element(document, L"fdt:EnumeratorEntry");
        entry.setAttribute(L"index", L"1");
        entry.setAttribute(L"name", unit);
        inner.appendChild(entry);
        enumerator.appendChild(inner);
        unitElement.appendChild(enumerator);
        variable.appendChild(unitElement);
    }
    auto* primitive = parameter->GetKind() == EPrimitive ? dynamic_cast<CPrimitiveParameter*>(parameter) : nullptr;
    const bool written = primitive && WriteValue(document, variable, variant, *primitive);
    XmlNode status = Element(document, L"fdt:StatusInformation");
    status.setAttribute(L"readAccess", L"1");
    // ReadExportedVariable skips a variable whose writeAccess is false, so an exported variable
    // that comes back unchanged does not touch the parameter. The frame has to set the attribute
    // to true to have its value taken.
    status.setAttribute(L"writeAccess", L"0");
    XmlNode statusEntry = Element(document, L"fdt:EnumeratorEntry");
    statusEntry.setAttribute(L"index", L"0");
    statusEntry.setAttribute(L"name", L"");
    status.appendChild(statusEntry);
    variable.appendChild(status);
    if (written) variables.appendChild(variable);
}

// Fills the variant with the value in the form its type needs and, for numbers, adds the ranges to
// the variable. Returns false before touching either element when the type is not exported.
bool CExportServiceBase::WriteValue(XmlDocument& document, XmlNode& variable, XmlNode& variant,
                                    CPrimitiveParameter& parameter)
{
    const ValueKind* kind = KindOf(parameter.GetValueType());
    if (!kind) return false;
    const std::wstring text = parameter.GetEngineeringValue();
    const auto entry = [&](const std::wstring& index, const std::wstring& name) {
        XmlNode node = Element(document, L"fdt:EnumeratorEntry");
        node.setAttribute(L"index", index);
        node.setAttribute(L"name", name);
        return node;
    };
    // The current value, then every value the parameter offers, by number and label key.
    const auto enumerator = [&](const wchar_t* outerName, const wchar_t* innerName, const std::wstring& label,
                                const auto& values) {
        XmlNode outer = Element(document, outerName);
        XmlNode inner = Element(document, innerName);
        inner.appendChild(entry(text, label));
        XmlNode entries = Element(document, L"fdt:EnumeratorEntries");
        std::uint32_t possible = 0;
        // The index runs from 0 until GetPossibleValue returns false; the call also fills in the
        // value that is written as the entry's index.
        for (std::int32_t i = 0; values.GetPossibleValue(i, possible); ++i)
            entries.appendChild(entry(std::to_wstring(possible), values.GetValueLabel(possible)));
        inner.appendChild(entries);
        outer.appendChild(inner);
        return outer;
    };
    if (auto* numeric = dynamic_cast<CNumericParameter*>(&parameter)) {
        XmlNode number = Element(document, L"fdt:NumberData");
        // An out-of-range value is not passed on: the number becomes 0 and the statusFlag marks it
        // as invalid, so the 0 is not mistaken for a real value.
        const bool valid = numeric->IsValueInRange();
        number.setAttribute(L"number", valid ? text : std::wstring(L"0"));
        if (!valid) number.setAttribute(L"statusFlag", L"invalid");
        variant.appendChild(number);
        XmlNode ranges = Element(document, L"fdt:Ranges");
        for (CNumericRange* range = numeric->GetFirstRange(); range; range = range->GetNext()) {
            // The extreme values of double stand for a side without a limit. A range open on both
            // sides is left out; one from 0 to the largest double is kept and gets both a lower
            // and an upper element, with the texts coming from GetBoundText.
            const bool lowerSet = range->GetMinimum() != std::numeric_limits<double>::lowest();
            const bool upperSet = range->GetMaximum() != std::numeric_limits<double>::max();
            if (!lowerSet && !upperSet) continue;
            XmlNode rangeElement = Element(document, L"fdt:Range");
            for (const auto& [name, minimum] :
                 {std::pair{L"fdt:LowerRange", true}, std::pair{L"fdt:UpperRange", false}}) {
                XmlNode side = Element(document, name);
                XmlNode data = Element(document, L"fdt:NumberData");
                data.setAttribute(L"number", numeric->GetBoundText(range, minimum));
                side.appendChild(data);
                rangeElement.appendChild(side);
            }
            ranges.appendChild(rangeElement);
        }
        // An empty fdt:Ranges is not added. The status element is appended by WriteDtmVariable
        // only after this method returns, so the ranges precede it.
        if (ranges.hasChildNodes()) variable.insertBefore(ranges, variable.selectSingleNode(L"fdt:StatusInformation"));
    } else if (auto* enumeration = dynamic_cast<CEnumParameter*>(&parameter)) {
        variant.appendChild(enumerator(L"fdt:EnumeratorVariable", L"fdt:Variable", enumeration->GetCurrentValueLabel(),
                                       *enumeration));
    } else if (auto* bitEnumeration = dynamic_cast<CBitEnumParameter*>(&parameter)) {
        // The label is looked up by number, so the value text is parsed as decimal first: "12"
        // asks for the label of 12.
        const std::wstring label = bitEnumeration->GetValueLabel(CConversions::to_unsigned_long(text.c_str(), 10));
        variant.appendChild(enumerator(L"fdt:BitEnumeratorVariable", L"fdt:BitVariable", label, *bitEnumeration));
    } else {
        const bool date = parameter.GetValueType() == EDate;
        XmlNode data = Element(document, date ? L"fdt:TimeData" : L"fdt:StringData");
        data.setAttribute(date ? L"time" : L"string", text);
        variant.appendChild(data);
    }
    variant.setAttribute(L"dataType", kind->dataType);
    // Without a value wrapper the size counts as 0, and byteLength is then omitted rather than
    // written as zero.
    const std::uint32_t size = parameter.GetValueWrapper() ? parameter.GetValueWrapper()->GetSize() : 0;
    if (size > 0) variant.setAttribute(L"byteLength", std::to_wstring(size));
    return true;
}

// A document without an export section is accepted and changes nothing. Otherwise the first
// variable that fails ends the loop; parameters set before it keep their new values, as nothing
// here restores them.
void CExportServiceBase::ReadExportedParameters(CDTMParameterDocument& frameDocument)
{
    XmlDocument document = frameDocument.GetDOMDocument();
    XmlNode section = document ? document.selectSingleNode(L"//ExportedVariables") : XmlNode();
    if (!section) return;
    try {
        for (const XmlNode& variable : section.selectNodes(L".//fdt:DtmVariable")) ReadExportedVariable(variable);
    } catch (...) {
        const CBaseException error =
            ConvertCurrentException(FixedLocation(L"CExportServiceBase::ReadExportedParameters"));
        LogCaughtException(LOG_LEVEL_ERROR);
        throw error;
    }
}

// Takes one variable, or throws a CBaseException whatever the cause, so the caller handles a
// single kind of failure. A writeAccess of 0 skips the variable silently, and 1 accepts it
// whatever the parameter's handling. With no attribute, only handling 1 or 2 is accepted; handling
// 3, for example, fails with an empty text.
void CExportServiceBase::ReadExportedVariable(const XmlNode& variable)
{
    std::wstring failure;
    try {
        // The frame's writeAccess decides where it is given; without it, the parameter's handling.
        const XmlNode access = variable.selectSingleNode(L"./fdt:StatusInformation/@writeAccess");
        const bool granted = access && CConversions::to_bool(_bstr_t(access.text().c_str()));
        if (access && !granted) return;
        const std::wstring name = CXMLUtilities::GetAttributeValue(variable, L"", L"name", true).str();
        // A missing lookup service is reported to the frame in the same way as a name it does not
        // know.
        INameLookup* names = m_commonServices ? m_commonServices->GetNameLookup() : nullptr;
        if (!names || !names->HasName(name)) Fail(kUnknownParameter.Text() + L" " + name);
        const std::int32_t id = names->GetIDForName(name);
        CPrimitiveParameter* parameter = m_stores->GetVirtualMemory(kOfflineStore)->FindPrimitiveParameter(id);
        if (!parameter) Fail(kUnknownParameter.Text() + std::to_wstring(id));
        const std::int32_t handling = parameter->GetHandling();
        if (!granted && handling != 1 && handling != 2) Fail(L"");
        SetParameterFromVariable(variable, *parameter);
        return;
    } catch (const VariableFailed& failed) {
        failure = failed.text;
    } catch (const CBaseException& error) {
        failure = kErrorSetting.Text() + L" " + error.GetText().str();
    } catch (...) {
        failure = kErrorSettingUnknown.Text();
    }
    // Reached only from the handlers above, since both the skipped and the successful case have
    // already returned.
    throw CBaseException(FixedLocation(L"CExportServiceBase::ReadExportedVariable"), _bstr_t(failure.c_str()), L"");
}

void CExportServiceBase::SetParameterFromVariable(const XmlNode& variable, CPrimitiveParameter& parameter)
{
    const std::int32_t type = parameter.GetValueType();
    // The 16-bit enumeration has no entry of its own in KindOf, so it borrows that of the 8-bit
    // one, whose query and attribute fit any bit enumeration.
    const ValueKind* kind = ReadsBackAsBits(type) ? KindOf(EBitEnum8) : KindOf(type);
    if (!kind) Fail(L"");
    const _bstr_t text = CXMLUtilities::GetAttributeValue(variable, kind->query, kind->attribute, true);
    std::wstring error;
    // The parameter itself judges the text and supplies the reason for a refusal. That reason goes
    // both to the log, under the description of the kind, and through Fail to the frame.
    if (parameter.SetFromEngineeringValue(text.str(), error)) return;
    if (IDeviceModelLogger* logger = m_commonServices ? m_commonServices->GetLogger() : nullptr)
        logger->Log(DeviceModelSeverity::Error, kind->logDescription, error);
    Fail(error);
}
