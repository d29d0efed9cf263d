// A numeric parameter: one integer or floating-point device value with its ranges, scaling,
// formats and text forms.
//
// The store holds the raw device value; users see and type the engineering value,
// scale factor × (offset + raw). Ranges hold raw values and are tested against raw values.
#pragma once

#include <memory>

#include "DeviceModel/parameters/NumericOptions.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"

class CNumericParameter : public CPrimitiveParameter {
public:
    CNumericParameter(std::wstring name, IVirtualMemory* store, std::int32_t id);

    void Accept(IPrimitiveParameterVisitor& visitor) override { visitor.Visit(*this); }

    std::uint32_t GetTransmitSize() const override { return GetValueWrapper()->GetSize(); }
    // The options' default value, as text, through SetFromEngineeringValue.
    void ApplyDefaultValue() override;
    std::wstring GetEngineeringValue() const override { return GetValueText(); }
    // Every width reads as a double, and formatting it raises nothing.
    bool EngineeringValueMayFail() const override { return false; }
    // Reads the text as a number, converts it to raw, checks it against the ranges and the
    // stored type and only then writes it. A refusal leaves the value as it was.
    bool SetFromEngineeringValue(const std::wstring& text, std::wstring& errorText) override;
    void ForgetRefusedText() override;

    // Appends a range at the end of the chain (no notification).
    virtual void AppendRange(CNumericRange* range);
    virtual void AddRange(double minimum, double maximum);
    // Replaces the whole chain.
    virtual void SetRanges(CNumericRange* range);
    // The bound of the range at that position of the chain; SetMinimum on a parameter without
    // ranges creates the first one, unbounded above.
    virtual void SetMaximum(double value, std::int32_t index);
    virtual void SetMinimum(double value, std::int32_t index);
    // True without options or ranges, else when any range contains the raw value.
    virtual bool IsInRange(double rawValue) const;
    virtual bool IsValueInRange() const;
    // The chain holds exactly one range, spanning the stored type.
    virtual bool HasFullSpanRange() const;
    virtual CNumericRange* GetFirstRange() const;
    virtual void SetDisplayFormat(const std::wstring& format);
    virtual void SetEditFormat(const std::wstring& format);
    virtual void SetScaleFactor(double factor);
    virtual double GetScaleFactor() const;
    virtual void SetOffset(double offset);
    virtual double GetOffset() const;
    // The first range's bound × scale factor, formatted; without one, the stored type's limit.
    virtual std::wstring GetMinimumText() const;
    virtual std::wstring GetMaximumText() const;
    // A bound of any range of the parameter, formatted as the two above format the first one's.
    std::wstring GetBoundText(const CNumericRange* range, bool minimum) const;
    // False with a message when the last text was not a number, the value lies outside the
    // ranges, or the checker refuses it.
    virtual bool Validate(std::wstring& message);
    virtual std::wstring GetOutOfRangeText() const;
    virtual std::wstring GetInvalidNumberText() const;

    // Created empty on first use.
    CNumericOptions* GetOptions();
    const CNumericOptions* GetOptionsIfAny() const { return options_.get(); }
    void SetDefaultValue(double value);
    std::int32_t GetRangeCount() const;
    bool HasSingleRange(double minimum, double maximum) const;
    double ToRawValue(double engineering) const;
    double GetEngineeringNumber() const;
    // The value with the display format.
    void FormatValue(std::wstring& text, double value) const;
    std::wstring GetValueText() const;

    // The limits of the stored type.
    virtual double GetTypeMinimum() const = 0;
    virtual double GetTypeMaximum() const = 0;

protected:
    // Narrows the raw value to the stored type and writes it; a value the type cannot hold
    // throws std::range_error and nothing is written.
    virtual void StoreRaw(double rawValue) = 0;
    bool IsFloating() const { return GetValueType() >= 50; }
    bool IsIndex() const { return GetValueType() >= 40 && GetValueType() <= 43; }
    // The out-of-range text for raw bounds.
    std::wstring OutOfRangeText(double minimum, double maximum) const;
    // Change code 110 after a setting changed.
    void SettingChanged() { NotifySettingChanged(); }

private:
    CNumericRange* RangeAt(std::int32_t index) const;

    std::wstring rejectedText_;
    bool rejected_ = false;
    mutable std::unique_ptr<CNumericOptions> options_;
};
