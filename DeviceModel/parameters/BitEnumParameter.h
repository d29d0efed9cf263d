// Bit-enumeration parameters: one unsigned device value whose single bits carry their own
// meaning. Each listed bit has a label key, a help key and a status code that tells the user
// interface how to show the bit when it is set. Any combination of bits is a valid value.
#pragma once

#include "DeviceModel/parameters/EnumWidths.h"
#include "DeviceModel/parameters/PossibleEnumValue.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"

class CBitEnumParameter : public CPrimitiveParameter {
public:
    CBitEnumParameter(std::wstring name, IVirtualMemory* store, std::int32_t id);
    ~CBitEnumParameter() override;

    void Accept(IPrimitiveParameterVisitor& visitor) override { visitor.Visit(*this); }

    std::uint32_t GetTransmitSize() const override { return GetValueWrapper()->GetSize(); }
    // The whole value in decimal.
    std::wstring GetEngineeringValue() const override { return GetValueWrapper()->GetText(); }
    // Any combination of bits reads as a number.
    bool EngineeringValueMayFail() const override { return false; }
    // The default when one is set, else 0.
    void ApplyDefaultValue() override;
    // Any number the width can hold is accepted, listed bits or not.
    bool SetFromEngineeringValue(const std::wstring& text, std::wstring& errorText) override;

    virtual void ClearPossibleValues() { bits_.Clear(); }
    virtual std::int32_t GetPossibleValueCount() const { return bits_.GetCount(); }
    virtual void SetDefaultValue(std::uint32_t value);
    virtual void SetPresentation(std::int32_t presentation) { presentation_ = presentation; }

    // Takes entries built once for every DTM of the device type, narrowed to GetValueMask.
    void SharePossibleValues(std::shared_ptr<const CPossibleEnumValueList::Entries> entries)
    {
        bits_.Share(std::move(entries));
    }
    std::uint32_t GetValueMask() const { return bits_.GetMask(); }
    // Appends a bit narrowed to the width, with status 0.
    void AddPossibleValue(std::uint32_t bit, const std::wstring& label, const std::wstring& help);
    // False, and value untouched, for a position past the list.
    bool GetPossibleValue(std::int32_t index, std::uint32_t& value) const;
    // The bit at the position; std::runtime_error "Invalid index" past the list.
    std::uint32_t GetPossibleValueAt(std::int32_t index) const;
    // The key of the first entry with exactly that value, else "UNKNOWN_VALUE".
    std::wstring GetValueLabel(std::uint32_t bit) const;
    std::wstring GetValueHelp(std::uint32_t bit) const;
    // Nothing when no entry has the bit.
    void SetBitStatus(std::uint32_t bit, std::int32_t status);
    // 2 when no entry has the bit.
    std::int32_t GetBitStatus(std::uint32_t bit) const;
    std::int32_t GetPresentation() const { return presentation_; }
    std::uint32_t GetCurrentValue() const { return GetValueWrapper()->GetUInt32(); }
    // A value the width cannot hold is refused with std::range_error.
    void SetValue(std::uint32_t value);

    // The name under which a status code is shown: "ok", "warning", "error", "normal",
    // "maintenance_required", "out_of_specification", "function_check", "failure"; unknown
    // codes are "ok".
    static const wchar_t* GetStatusName(std::int32_t status);

protected:
    void SetWidth(std::uint32_t mask, std::uint32_t (*read)(const std::wstring&));

private:
    std::uint32_t defaultValue_ = 0;
    bool hasDefault_ = false;
    CPossibleEnumValueList bits_;
    std::int32_t presentation_ = 0;
    std::uint32_t (*read_)(const std::wstring&) = nullptr;
};

template <class Width, std::int32_t Code>
class TBitEnumParameter : public CBitEnumParameter {
public:
    TBitEnumParameter(std::wstring name, IVirtualMemory* store, std::int32_t id)
        : CBitEnumParameter(std::move(name), store, id)
    {
        SetValueType(Code);
        SetValueWrapper(std::make_unique<typename Width::Wrapper>(Code, id, store));
        SetWidth(Width::kMask, &Width::Read);
    }
};

class CBitEnum8Parameter : public TBitEnumParameter<EnumWidth8, EBitEnum8> {
public:
    using TBitEnumParameter::TBitEnumParameter;
};

class CBitEnum16Parameter : public TBitEnumParameter<EnumWidth16, EBitEnum16> {
public:
    using TBitEnumParameter::TBitEnumParameter;
};

class CBitEnum24Parameter : public TBitEnumParameter<EnumWidth24, EBitEnum24> {
public:
    using TBitEnumParameter::TBitEnumParameter;
};

class CBitEnum32Parameter : public TBitEnumParameter<EnumWidth32, EBitEnum32> {
public:
    using TBitEnumParameter::TBitEnumParameter;
};
