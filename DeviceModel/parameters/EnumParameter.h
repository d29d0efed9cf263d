// Enumeration parameters: one unsigned device value that takes one of a listed set of values,
// each with a label key and a help key.
//
// A value without an entry can still arrive (from the device, a default or a typed write); it
// is stored unchanged and labelled "UNKNOWN_VALUE". Only the user's text is refused.
#pragma once

#include "DeviceModel/parameters/EnumWidths.h"
#include "DeviceModel/parameters/PossibleEnumValue.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"

class CEnumParameter : public CPrimitiveParameter {
public:
    CEnumParameter(std::wstring name, IVirtualMemory* store, std::int32_t id);
    ~CEnumParameter() override;

    void Accept(IPrimitiveParameterVisitor& visitor) override { visitor.Visit(*this); }

    std::uint32_t GetTransmitSize() const override { return GetValueWrapper()->GetSize(); }
    // The current value in decimal, not its label.
    std::wstring GetEngineeringValue() const override { return GetValueWrapper()->GetText(); }
    // A number in decimal, whether listed or not.
    bool EngineeringValueMayFail() const override { return false; }
    // Writes the default when one is set, else the first entry's value, else nothing.
    void ApplyDefaultValue() override;
    bool SetFromEngineeringValue(const std::wstring& text, std::wstring& errorText) override;

    virtual void ClearPossibleValues() { entries_.Clear(); }
    // The label or help key of the current value's entry, else "UNKNOWN_VALUE".
    virtual std::wstring GetCurrentValueLabel() const { return GetValueLabel(GetCurrentValue()); }
    virtual std::wstring GetCurrentValueHelp() const { return GetValueHelp(GetCurrentValue()); }
    virtual bool IsPossibleValue(std::uint32_t value) const;
    // The position of the first entry with the current value; 0 when there is none.
    virtual std::int32_t GetCurrentIndex() const;
    virtual std::int32_t GetPossibleValueCount() const { return entries_.GetCount(); }
    virtual void SetDefaultValue(std::uint32_t value);
    virtual void SetPresentation(std::int32_t presentation) { presentation_ = presentation; }

    // Takes entries built once for every DTM of the device type, narrowed to GetValueMask.
    void SharePossibleValues(std::shared_ptr<const CPossibleEnumValueList::Entries> entries)
    {
        entries_.Share(std::move(entries));
    }
    std::uint32_t GetValueMask() const { return entries_.GetMask(); }
    // Appends an entry for the value narrowed to the width, with status 0.
    void AddPossibleValue(std::uint32_t value, const std::wstring& label, const std::wstring& help);
    // False, and value untouched, for a position past the list.
    bool GetPossibleValue(std::int32_t index, std::uint32_t& value) const;
    // The key of the first entry with the value (narrowed to the width), else "UNKNOWN_VALUE".
    std::wstring GetValueLabel(std::uint32_t value) const;
    std::wstring GetValueHelp(std::uint32_t value) const;
    // A value the width cannot hold is refused with std::range_error.
    void SetValue(std::uint32_t value);
    std::uint32_t GetCurrentValue() const { return GetValueWrapper()->GetUInt32(); }
    const std::vector<std::unique_ptr<CPossibleEnumValue>>& GetPossibleValues() const { return entries_.GetEntries(); }

    std::int32_t GetPresentation() const { return presentation_; }
    void GetOptionLayout(bool& horizontal, std::int32_t& itemsPerLine) const;
    void SetOptionLayout(bool horizontal, std::int32_t itemsPerLine);

protected:
    void SetWidth(std::uint32_t mask, std::uint32_t (*read)(const std::wstring&));

private:
    std::uint32_t defaultValue_ = 0;
    bool hasDefault_ = false;
    std::int32_t presentation_ = 0;
    bool horizontal_ = false;
    std::int32_t itemsPerLine_ = -1;
    CPossibleEnumValueList entries_;
    std::uint32_t (*read_)(const std::wstring&) = nullptr;
};

template <class Width, std::int32_t Code>
class TEnumParameter : public CEnumParameter {
public:
    TEnumParameter(std::wstring name, IVirtualMemory* store, std::int32_t id) : CEnumParameter(std::move(name), store, id)
    {
        SetValueType(Code);
        SetValueWrapper(std::make_unique<typename Width::Wrapper>(Code, id, store));
        SetWidth(Width::kMask, &Width::Read);
    }
};

class CEnum8Parameter : public TEnumParameter<EnumWidth8, EEnum8> {
public:
    using TEnumParameter::TEnumParameter;
};

class CEnum16Parameter : public TEnumParameter<EnumWidth16, EEnum16> {
public:
    using TEnumParameter::TEnumParameter;
};

class CEnum24Parameter : public TEnumParameter<EnumWidth24, EEnum24> {
public:
    using TEnumParameter::TEnumParameter;
};

class CEnum32Parameter : public TEnumParameter<EnumWidth32, EEnum32> {
public:
    using TEnumParameter::TEnumParameter;
};
