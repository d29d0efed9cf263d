/*
 * Resolves nested device parameters from ids and keys to the parameter that finally holds a value.
 * Records and index arrays look up an entry by key, fetch its parameter from the store and, when
 * the entry carries a further selector, hand over to Step, which calls the same lookup on the next
 * structure. The two container classes and Step therefore recurse into each other until an entry
 * selects nothing further. GetParameterByPath does the same walk over an explicit list of
 * selectors. The store is the state they share, so parameters have to be in it before a lookup,
 * though not when a record member is added.
 */
#include "DeviceModel/parameters/CollectionParameters.h"

#include <algorithm>
#include <stdexcept>

#include "DeviceModel/parameters/IVirtualMemory.h"
#include "DeviceModel/parameters/NumericFormat.h"
#include "DeviceModel/parameters/ParameterTexts.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/FixedLocation.h"

namespace {

// Being noreturn, it lets value-returning callers such as Step end on a call to it without a
// return statement.
[[noreturn]] void Fail(const ParameterText& text)
{
    throw std::runtime_error(text.Message());
}

// The next step of a selection inside p: an element of an index array or a member of a record.
CParameterBase* Step(CParameterBase* parameter, std::int32_t key)
{
    // The kind is found by asking for each view in turn. A parameter that is neither structure
    // cannot take a key and ends in the exception below.
    if (auto* array = parameter->AsIndexArray()) {
        return array->GetParameterAtIndex(key);
    }
    if (auto* record = parameter->AsRecord()) {
        return record->GetMember(key);
    }
    Fail(ParameterTexts::kTypeNotSupported);
}

}  // namespace

// Turns a selector into a key. A plain selector is its own key, and -1 is passed through before
// any store access, even when the reference flag is set, because it means no selection rather than
// a parameter id.
std::int32_t ResolveSelector(IVirtualMemory* store, const MemberSelector& selector)
{
    if (!selector.isParameterReference || selector.value == -1) {
        return selector.value;
    }
    // The index parameter is read as a double and cut to an integer, so one path serves integer
    // and floating-point wrappers alike.
    const double value = store->GetPrimitiveParameter(selector.value)->GetValueWrapper()->GetDouble();
    return static_cast<std::int32_t>(TruncateToInt64(value));
}

CParameterBase* GetParameterByPath(IVirtualMemory* store, std::int32_t id, const MemberPath& path)
{
    CParameterBase* parameter = store->GetParameter(id);
    // Each round replaces the parameter with the one its selector reaches. An empty path returns
    // the starting parameter, and selectors left over once a primitive is reached are ignored.
    for (const MemberSelector& selector : path) {
        if (parameter == nullptr || parameter->GetKind() == EPrimitive) {
            break;
        }
        const std::int32_t kind = parameter->GetKind();
        // Other kinds without members, an image for example, also end the walk and are returned as
        // they are. Without this test Step would throw for them.
        if (kind != EHARTIndexArray && kind != ECollection) {
            break;
        }
        parameter = Step(parameter, ResolveSelector(store, selector));
    }
    return parameter;
}

// Valueless parameters

void CValuelessParameter::Unsupported()
{
    Fail(ParameterTexts::kUnsupportedOperation);
}

// These overrides need no return value because Unsupported does not return. A caller has to check
// the kind before it asks a structured parameter for a value.
void CValuelessParameter::SetTransmittedData(const std::uint8_t*, std::uint32_t) { Unsupported(); }
const std::uint8_t* CValuelessParameter::GetTransmitData() const { Unsupported(); }
const std::uint8_t* CValuelessParameter::GetData() const { Unsupported(); }
CValueWrapper* CValuelessParameter::GetValueWrapper() const { Unsupported(); }
std::wstring CValuelessParameter::GetEngineeringValue() const { Unsupported(); }
bool CValuelessParameter::SetFromEngineeringValue(const std::wstring&, std::wstring&) { Unsupported(); }
std::wstring CValuelessParameter::GetUnit() const { Unsupported(); }

// Records

CStandardCollectionParameter::CStandardCollectionParameter(std::wstring name, IVirtualMemory* store, std::int32_t id)
    : CValuelessParameter(std::move(name), ECollection, store, id)
{
}

void CStandardCollectionParameter::Insert(std::int32_t key, Member member)
{
    // emplace leaves an existing entry untouched, so a duplicate key throws and the first member
    // stays in place.
    if (!members_.emplace(key, std::move(member)).second) {
        Fail(ParameterTexts::kCollectionDuplicate);
    }
}

void CStandardCollectionParameter::AddRecordMember(std::int32_t key, std::int32_t memberId, const std::wstring& label,
                                                   const std::wstring& help)
{
    Insert(key, Member{memberId, label, help, EPrimitive, {}, nullptr});
}

// The kind is what makes GetMember look at the selector; the shorter overload stores EPrimitive
// and a default selector, which is not consulted.
void CStandardCollectionParameter::AddRecordMember(std::int32_t key, std::int32_t memberId, std::int32_t selectorValue,
                                                   bool selectorFlag, const std::wstring& label,
                                                   const std::wstring& help)
{
    Insert(key, Member{memberId, label, help, ECollection, {selectorValue, selectorFlag}, nullptr});
}

void CStandardCollectionParameter::AddArrayMember(std::int32_t key, std::int32_t memberId,
                                                  const MemberSelector& selector, std::shared_ptr<MemberPath> path,
                                                  const std::wstring& label, const std::wstring& help)
{
    Insert(key, Member{memberId, label, help, EHARTIndexArray, selector, std::move(path)});
}

// Works in two stages: the key gives the member's own parameter, then the member's kind decides
// whether that is the answer or the start of a further selection. An unknown key and an id the
// store does not have raise the same error.
CParameterBase* CStandardCollectionParameter::GetMember(std::int32_t key)
{
    auto found = members_.find(key);
    if (found == members_.end()) {
        Fail(ParameterTexts::kCollectionNotFound);
    }
    const Member& member = found->second;
    CParameterBase* parameter = GetStore()->GetParameter(member.memberId);
    if (parameter == nullptr) {
        Fail(ParameterTexts::kCollectionNotFound);
    }
    if (member.kind == EPrimitive) {
        return parameter;
    }
    // A path takes precedence over the member's single selector, which is then not read. The walk
    // starts again from the member id, so the path holds the steps inside the array, not the array
    // itself.
    if (member.kind == EHARTIndexArray && member.path) {
        CParameterBase* reached = GetParameterByPath(GetStore(), member.memberId, *member.path);
        if (reached == nullptr) {
            Fail(ParameterTexts::kCollectionNotFound);
        }
        return reached;
    }
    const std::int32_t selected = ResolveSelector(GetStore(), member.selector);
    // For a record, -1 means the record itself. For an index array, -1 is handed on as an ordinary
    // index, so it succeeds if an element has that index and throws otherwise.
    return selected == -1 && member.kind != EHARTIndexArray ? parameter : Step(parameter, selected);
}

const std::uint8_t* CStandardCollectionParameter::GetMemberData(std::int32_t key)
{
    CParameterBase* member = GetMember(key);
    // The kind is tested first because GetData on a record or array would throw the less specific
    // unsupported-operation error.
    if (member->GetKind() != EPrimitive) {
        Fail(ParameterTexts::kTypeNotSupported);
    }
    return member->GetData();
}

// HART index arrays

CHARTIndexArray::CHARTIndexArray(std::wstring name, IVirtualMemory* store, std::int32_t id)
    : CValuelessParameter(std::move(name), EHARTIndexArray, store, id)
{
}

void CHARTIndexArray::AddElement(std::int32_t index, std::int32_t elementId, std::int32_t selectorValue,
                                 bool selectorFlag, const std::wstring& label, const std::wstring& help)
{
    // Elements are kept in the order they were added and index values may have gaps, so uniqueness
    // takes a search over all of them.
    const bool used = std::any_of(elements_.begin(), elements_.end(),
                                  [index](const ArrayElement& element) { return element.index == index; });
    if (used) {
        Fail(ParameterTexts::kCollectionDuplicate);
    }
    elements_.push_back({index, elementId, label, help, ECollection, {selectorValue, selectorFlag}});
    CParameterBase* element = GetStore()->LookupParameter(elementId);
    // The size is taken once, from the first element that has one. Elements of sizes 0, 4 and 2
    // added in that order give 4. A size already set through SetElementSize is kept, and an
    // element not yet in the store leaves it open for a later one.
    if (elementSize_ == 0 && element != nullptr && element->GetTransmitSize() != 0) {
        elementSize_ = element->GetTransmitSize();
    }
}

CParameterBase* CHARTIndexArray::GetParameterAtIndex(std::int32_t index)
{
    // The argument is compared with the stored index value, not used as a position: with elements
    // 3 and 7, index 7 finds the second one.
    auto found = std::find_if(elements_.begin(), elements_.end(),
                              [index](const ArrayElement& element) { return element.index == index; });
    // An unused index and an element id the store does not have both become null here and share
    // one exception.
    CParameterBase* parameter = found != elements_.end() ? GetStore()->GetParameter(found->elementId) : nullptr;
    if (parameter == nullptr) {
        const _bstr_t text(ParameterTexts::kCollectionNotFound.Text());
        throw CBaseException(FixedLocation(L"CHARTIndexArray::GetParameterAtIndex", L"HARTIndexArray", __LINE__), text,
                             text);
    }
    if (found->kind == EPrimitive) {
        return parameter;
    }
    const std::int32_t selected = ResolveSelector(GetStore(), found->selector);
    // With -1 the element itself is the result; another key goes one level deeper through Step,
    // which may recurse again.
    return selected == -1 ? parameter : Step(parameter, selected);
}

// Images

CImageParameter::CImageParameter(std::wstring name, IVirtualMemory* store, std::int32_t id, std::wstring imagePath)
    : CValuelessParameter(std::move(name), EImage, store, id), imagePath_(std::move(imagePath))
{
}

// Images refuse these three as well, whereas a record reports size 0 and an index array its
// element size.
std::uint32_t CImageParameter::GetTransmitSize() const { Unsupported(); }
std::wstring CImageParameter::GetHelp() const { Unsupported(); }
std::wstring CImageParameter::GetLabel() const { Unsupported(); }
