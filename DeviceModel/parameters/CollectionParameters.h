// Structured parameters without a value of their own: records that group parameters under
// member keys, HART index arrays whose elements an index parameter selects, and images.
//
// They hold ids, not pointers, and resolve through their store at every call, so the result
// follows the current values of the selecting index parameters.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "DeviceModel/parameters/ParameterBase.h"

// One step of a selection: the key itself, or (reference set) the id of an index parameter
// whose current value is the key. A key of -1 selects nothing further.
struct MemberSelector {
    std::int32_t value = -1;
    bool isParameterReference = false;
};

using MemberPath = std::vector<MemberSelector>;

struct Member {
    std::int32_t memberId = 0;
    std::wstring label;
    std::wstring help;
    // 1 the member parameter itself; 4 a selection inside a record; 5 inside an index array.
    std::int32_t kind = EPrimitive;
    MemberSelector selector;
    // For kind 5 only: when present, the member is resolved through GetParameterByPath.
    std::shared_ptr<MemberPath> path;
};

struct ArrayElement {
    std::int32_t index = 0;
    std::int32_t elementId = 0;
    std::wstring label;
    std::wstring help;
    std::int32_t kind = ECollection;
    MemberSelector selector;
};

// The key a selector names in the store.
std::int32_t ResolveSelector(IVirtualMemory* store, const MemberSelector& selector);

// The parameter reached from the parameter with the id by applying the selectors in order,
// stopping at a primitive parameter; null when the id is not in the store.
CParameterBase* GetParameterByPath(IVirtualMemory* store, std::int32_t id, const MemberPath& path);

// The value operations of a parameter without a value throw "DATATYPE_UNSUPPORTED_OPERATION".
class CValuelessParameter : public CParameterBase {
public:
    using CParameterBase::CParameterBase;

    void SetTransmittedData(const std::uint8_t* bytes, std::uint32_t count) override;
    const std::uint8_t* GetTransmitData() const override;
    const std::uint8_t* GetData() const override;
    CValueWrapper* GetValueWrapper() const override;
    std::wstring GetEngineeringValue() const override;
    bool SetFromEngineeringValue(const std::wstring& text, std::wstring& errorText) override;
    std::wstring GetUnit() const override;

protected:
    [[noreturn]] static void Unsupported();
};

class CStandardCollectionParameter : public CValuelessParameter {
public:
    CStandardCollectionParameter(std::wstring name, IVirtualMemory* store, std::int32_t id);

    CStandardCollectionParameter* AsRecord() override { return this; }

    std::uint32_t GetTransmitSize() const override { return 0; }
    // The member's value bytes; a member that is not primitive throws "DATATYPE_NOT_SUPPORTED".
    virtual const std::uint8_t* GetMemberData(std::int32_t key);
    virtual std::int32_t GetMemberCount() const { return static_cast<std::int32_t>(members_.size()); }

    // A plain member. A key already used throws "COLLECTION_DUPLICATE_PARAMETER".
    void AddRecordMember(std::int32_t key, std::int32_t memberId, const std::wstring& label, const std::wstring& help);
    // A member that selects further inside the member parameter (a record).
    void AddRecordMember(std::int32_t key, std::int32_t memberId, std::int32_t selectorValue, bool selectorFlag,
                         const std::wstring& label, const std::wstring& help);
    // A member that selects inside an index array, optionally along a path.
    void AddArrayMember(std::int32_t key, std::int32_t memberId, const MemberSelector& selector,
                        std::shared_ptr<MemberPath> path, const std::wstring& label, const std::wstring& help);

    // The resolved member; an unknown key throws "COLLECTION_PARAMETER_NOT_FOUND".
    CParameterBase* GetMember(std::int32_t key);
    std::int32_t GetMemberId(std::int32_t key) { return GetMember(key)->GetID(); }
    const std::map<std::int32_t, Member>& GetMembers() const { return members_; }

private:
    void Insert(std::int32_t key, Member member);

    std::map<std::int32_t, Member> members_;
};

class CHARTIndexArray : public CValuelessParameter {
public:
    CHARTIndexArray(std::wstring name, IVirtualMemory* store, std::int32_t id);

    CHARTIndexArray* AsIndexArray() override { return this; }

    std::uint32_t GetTransmitSize() const override { return elementSize_; }
    virtual void SetElementSize(std::uint32_t size) { elementSize_ = size; }
    virtual std::int32_t GetElementCount() const { return static_cast<std::int32_t>(elements_.size()); }

    // Appends an element (a record); the first element with a transmit size gives the array's.
    // An index value already used throws "COLLECTION_DUPLICATE_PARAMETER".
    void AddElement(std::int32_t index, std::int32_t elementId, std::int32_t selectorValue, bool selectorFlag,
                    const std::wstring& label, const std::wstring& help);
    // The resolved element; an index no element has throws CBaseException
    // "COLLECTION_PARAMETER_NOT_FOUND".
    CParameterBase* GetParameterAtIndex(std::int32_t index);
    std::vector<ArrayElement> GetElements() const { return elements_; }

private:
    std::vector<ArrayElement> elements_;
    std::uint32_t elementSize_ = 0;
};

// A parameter without a value that names an image.
class CImageParameter : public CValuelessParameter {
public:
    CImageParameter(std::wstring name, IVirtualMemory* store, std::int32_t id, std::wstring imagePath);

    std::uint32_t GetTransmitSize() const override;
    std::wstring GetHelp() const override;
    std::wstring GetLabel() const override;
    const std::wstring& GetImagePath() const { return imagePath_; }

private:
    std::wstring imagePath_;
};
