/*
 * Fills one parameter store from the row tables. CreateParameters makes the parameters in
 * ascending id order; the unit relations, records and index arrays are then built on them, looking
 * up by id what an earlier step made. The Create functions share one pattern: the factory puts the
 * object into the store, Fetch gets it back as the class needed, and SetKeys and SetFlags finish
 * it. The creation order and the enumeration entries are worked out once per process, while the
 * rest is done anew for each store.
 */
#include "DtmSpecific/initializers/ParameterInitializer.h"

#include <map>
#include <memory>
#include <vector>

#include "DeviceModel/parameters/BitEnumParameter.h"
#include "DeviceModel/parameters/CollectionParameters.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/EnumWidths.h"
#include "DeviceModel/parameters/IVirtualMemory.h"
#include "DeviceModel/parameters/NumericOptions.h"
#include "DeviceModel/parameters/NumericParameter.h"
#include "DeviceModel/parameters/ParameterFactory.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "DeviceModel/parameters/ValueTypes.h"
#include "DtmSpecific/initializers/ContentGuard.h"
#include "DtmSpecific/initializers/ParameterTables.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/FixedLocation.h"

using namespace QuillonContent;

namespace {

// The parameter the factory just created, as the class its row needs; a creation the store
// refused (or a class other than expected) ends the run instead of crashing on null.
template <class T>
T* Fetch(IVirtualMemory* store, std::int32_t id)
{
    // dynamic_cast gives null both for a null lookup result and for an object of another class, so
    // one test covers the two cases.
    if (auto* parameter = dynamic_cast<T*>(store->LookupParameter(id))) return parameter;
    throw CBaseException(FixedLocation(L"CParameterInitializer::Initialize"),
                         (L"Parameter " + std::to_wstring(id) + L" could not be created").c_str(), L"");
}

void SetKeys(CPrimitiveParameter* parameter, const wchar_t* label, const wchar_t* help)
{
    // The code tables and four of the index rows have no label, and SetLabel is not called for
    // them. Help is passed on unconditionally, so the tables write an empty string, not null,
    // where there is none.
    if (label) parameter->SetLabel(label);
    parameter->SetHelp(help);
}

void SetFlags(CPrimitiveParameter* parameter, std::int32_t handling, std::uint8_t flags)
{
    // The two flags only move a parameter away from the state it was created in: with flags 0
    // neither SetDynamic nor SetReadFromDevice is called.
    if (flags & kDynamic) parameter->SetDynamic(true);
    parameter->SetVisible(true);
    parameter->SetHandling(handling);
    if (flags & kNotFromDevice) parameter->SetReadFromDevice(false);
}

void CreateNumeric(CParameterFactory& factory, IVirtualMemory* store, const NumericRow& row)
{
    factory.CreateNumericParameter(row.id, row.name, row.type);
    auto* parameter = Fetch<CNumericParameter>(store, row.id);
    if (row.display) parameter->GetOptions()->SetDisplayFormat(row.display);
    if (row.edit) parameter->GetOptions()->SetEditFormat(row.edit);
    // A row default of 0 is not passed on, so the parameter keeps the default it was created with;
    // cal_abort, with 1, takes the call. The limits come later, and the default need not lie
    // inside them: avgInterval has 0 with a range of 1 to 24.
    if (row.defaultValue != 0) parameter->SetDefaultValue(row.defaultValue);
    parameter->ApplyDefaultValue();
    SetKeys(parameter, row.label, row.help);
    if (row.unit) store->FindPrimitiveParameter(row.id)->SetUnitText(row.unit);
    parameter->SetMinimum(row.minimum, 0);
    parameter->SetMaximum(row.maximum, 0);
    parameter->SetScaleFactor(1.0);
    SetFlags(parameter, row.handling, row.flags);
}

// Any type not named here gets the 32-bit mask, so a new enumeration type needs its own case
// unless it is 32 bits wide.
std::uint32_t MaskOf(std::int32_t type)
{
    switch (type) {
    case EEnum8:
    case EBitEnum8:
        return EnumWidth8::kMask;
    case EEnum16:
    case EBitEnum16:
        return EnumWidth16::kMask;
    default:
        return EnumWidth32::kMask;
    }
}

// Every enumeration row's entries, built once per process and shared by the parameters of
// every DTM (a list is copied only when a DTM changes it).
const std::vector<std::shared_ptr<const CPossibleEnumValueList::Entries>>& SharedEntries()
{
    static const auto lists = [] {
        std::vector<std::shared_ptr<const CPossibleEnumValueList::Entries>> built;
        built.reserve(EnumRows().size());
        // One list per row, in row order, which lets ShareEntries find a row's list by position
        // alone.
        for (const auto& row : EnumRows()) built.push_back(CPossibleEnumValueList::Build(MaskOf(row.type), *row.entries));
        return built;
    }();
    return lists;
}

template <class P>
void ShareEntries(P* parameter, const EnumRow& row)
{
    // The index comes from the row's address, so row must refer to the element inside EnumRows()
    // itself; with a copy the subtraction would be meaningless.
    const auto& entries = SharedEntries()[static_cast<std::size_t>(&row - EnumRows().data())];
    // The shared list was built for the mask of the row's type. A parameter with another mask gets
    // its own entries, one at a time.
    if (parameter->GetValueMask() == MaskOf(row.type)) {
        parameter->SharePossibleValues(entries);
    } else {
        for (const auto& entry : *row.entries) parameter->AddPossibleValue(entry.value, entry.label, entry.help);
    }
}

void CreateEnumeration(CParameterFactory& factory, IVirtualMemory* store, const EnumRow& row)
{
    // Relies on the numbering of the type constants: bit enumerations must lie at EBitEnum8 or
    // above, plain ones below it.
    if (row.type >= EBitEnum8) {
        factory.CreateBitEnumParameter(row.id, row.name, row.type);
        auto* parameter = Fetch<CBitEnumParameter>(store, row.id);
        parameter->SetPresentation(1);
        ShareEntries(parameter, row);
        parameter->ApplyDefaultValue();
        SetKeys(parameter, row.label, row.help);
        SetFlags(parameter, row.handling, row.flags);
        return;
    }
    factory.CreateEnumParameter(row.id, row.name, row.type);
    auto* parameter = Fetch<CEnumParameter>(store, row.id);
    ShareEntries(parameter, row);
    // -1 in the table means no default; sensorStatus, with 127, is the one row that sets one. Bit
    // enumerations have returned before this point, so a default in such a row has no effect.
    if (row.defaultValue >= 0) parameter->SetDefaultValue(static_cast<std::uint32_t>(row.defaultValue));
    parameter->ApplyDefaultValue();
    SetKeys(parameter, row.label, row.help);
    SetFlags(parameter, row.handling, row.flags);
}

void CreateText(CParameterFactory& factory, IVirtualMemory* store, const TextRow& row)
{
    if (row.type == EDate)
        factory.CreateDateParameter(row.id, row.name);
    else
        factory.CreateStringParameter(row.id, row.name, row.type, static_cast<std::uint32_t>(row.length));
    auto* parameter = Fetch<CPrimitiveParameter>(store, row.id);
    parameter->ApplyDefaultValue();
    SetKeys(parameter, row.label, row.help);
    SetFlags(parameter, row.handling, row.flags);
}

void CreateIndex(CParameterFactory& factory, IVirtualMemory* store, const IndexRow& row)
{
    // The index array is named by id only, as InitializeCollections creates it later, after the
    // parameters.
    factory.CreateIndexParameter(row.id, row.name, 1, row.indexArray);
    auto* parameter = Fetch<CPrimitiveParameter>(store, row.id);
    SetKeys(parameter, row.label, row.help);
    SetFlags(parameter, EParameterHandlingNone, kNotFromDevice);
}

}  // namespace

void CParameterInitializer::Initialize()
{
    const _bstr_t location =
        FixedLocation(L"CParameterInitializer::Initialize", L".\\DtmSpecific\\ParameterInitializer", __LINE__);
    RunContentBody(location, [this] {
        // The unit relations and records look up the parameters made here, and the index arrays
        // take records as elements, so the parameters come first and the records before the
        // collections.
        CreateParameters();
        InitializeUnitRelations();
        PostUnitRelationsHook();
        InitializeRecords();
        InitializeCollections();
        PostCollectionsHook();
        FinalHook();
    });
}

namespace {

// One row of the parameter tables, by kind and position.
struct Creation {
    enum Kind { Numeric, Enumeration, Text, Index } kind;
    std::size_t row;
};

// The tables are grouped by kind; creation walks all of them in ascending id order (a later
// table's row replacing an earlier one's with the same id). Sorted once per process.
const std::vector<Creation>& CreationOrder()
{
    static const auto order = [] {
        std::map<std::int32_t, Creation> byId;
        auto enter = [&byId](const auto& rows, Creation::Kind kind) {
            // Assigning through operator[] overwrites an earlier entry with the same id, so the
            // order of the four enter calls below decides which table wins. Only kind and position
            // are kept; the row itself is read at creation.
            for (std::size_t index = 0; index < rows.size(); ++index) byId[rows[index].id] = Creation{kind, index};
        };
        enter(NumericRows(), Creation::Numeric);
        enter(EnumRows(), Creation::Enumeration);
        enter(TextRows(), Creation::Text);
        enter(IndexRows(), Creation::Index);
        std::vector<Creation> sorted;
        sorted.reserve(byId.size());
        for (const auto& [id, creation] : byId) sorted.push_back(creation);
        return sorted;
    }();
    return order;
}

}  // namespace

void CParameterInitializer::CreateParameters()
{
    CParameterFactory factory(GetStore(), GetCommonServices());
    // device_status is in none of the tables: it must already be in the store, or Fetch throws
    // before a single row is created.
    Fetch<CBitEnumParameter>(GetStore(), QuillonContent::ParameterId::device_status)->SetPresentation(1);

    IVirtualMemory* store = GetStore();
    for (const Creation& creation : CreationOrder()) {
        switch (creation.kind) {
        case Creation::Numeric:
            CreateNumeric(factory, store, NumericRows()[creation.row]);
            break;
        case Creation::Enumeration:
            CreateEnumeration(factory, store, EnumRows()[creation.row]);
            break;
        case Creation::Text:
            CreateText(factory, store, TextRows()[creation.row]);
            break;
        case Creation::Index:
            CreateIndex(factory, store, IndexRows()[creation.row]);
            break;
        }
    }
}

void CParameterInitializer::InitializeUnitRelations()
{
    IVirtualMemory* store = GetStore();
    for (std::int32_t dependent : UnitDependents()) {
        // The link is made in both directions, and both ids have to belong to primitive parameters
        // created by now.
        store->FindPrimitiveParameter(dependent)->SetUnitRelation(store->FindPrimitiveParameter(kUnitParameter));
        store->FindPrimitiveParameter(kUnitParameter)->AddDependant(store->FindPrimitiveParameter(dependent));
    }
}

void CParameterInitializer::InitializeRecords()
{
    CParameterFactory factory(GetStore(), GetCommonServices());
    for (const auto& record : Records()) {
        factory.CreateCollection(record.id, record.name);
        auto* collection = Fetch<CStandardCollectionParameter>(GetStore(), record.id);
        for (const auto& member : record.members) {
            // A member that is itself a record goes through the longer call, with the same -1 and
            // true that InitializeCollections passes for its record elements.
            if (member.isRecord)
                collection->AddRecordMember(member.number, member.target, -1, true, member.label, member.help);
            else
                collection->AddRecordMember(member.number, member.target, member.label, member.help);
        }
    }
}

void CParameterInitializer::InitializeCollections()
{
    CParameterFactory factory(GetStore(), GetCommonServices());
    for (const auto& array : IndexArrays()) {
        factory.CreateIndexArray(array.id, array.name);
        Fetch<CHARTIndexArray>(GetStore(), array.id)->AddElement(0, array.element, -1, true, L"pv", L"");
    }
}

void CParameterInitializer::PostCollectionsHook()
{
    CParameterFactory factory(GetStore(), GetCommonServices());
}

void CParameterInitializer::InitializeParameterFlag()
{
    // The ids go beyond the rows of the tables: device_status, tag and polling_address must be in
    // the store as well.
    for (std::int32_t id : NotificationOrder()) GetStore()->GetParameter(id)->SetNotifyFlag(true);
}
