/*
 * Turns typed text into a stored raw value and a stored raw value back into text. Input passes
 * through number parsing, conversion to raw, the range test and StoreRaw, which the typed subclass
 * supplies; output reads the wrapper as a double, scales it and applies the display format.
 * Options are created on first demand, and the const readers treat their absence as scale factor
 * 1, offset 0 and no ranges. Text that is not a number is remembered, so Validate keeps failing
 * until a finite number is entered or ForgetRefusedText is called.
 */
#include "DeviceModel/parameters/NumericParameter.h"

#include <cmath>
#include <stdexcept>

#include "DeviceModel/parameters/NumericFormat.h"
#include "DeviceModel/parameters/ParameterTexts.h"
#include "dtm/runtime/text/Conversions.h"

CNumericParameter::CNumericParameter(std::wstring name, IVirtualMemory* store, std::int32_t id)
    : CPrimitiveParameter(std::move(name), store, id)
{
    SetTransmittedAsStored(false);
}

CNumericOptions* CNumericParameter::GetOptions()
{
    if (!options_) {
        options_ = std::make_unique<CNumericOptions>();
    }
    return options_.get();
}

void CNumericParameter::ApplyDefaultValue()
{
    // The default is an engineering value, so it meets the same scaling, range and type checks as
    // typed text. On a refusal the stored value stays and the error text is dropped.
    const double value = GetOptions()->GetDefaultValue();
    std::wstring errorText;
    SetFromEngineeringValue(CConversions::to_string(value).str(), errorText);
}

bool CNumericParameter::SetFromEngineeringValue(const std::wstring& text, std::wstring& errorText)
{
    // Decimal notation only: the C library would also read hexadecimal numbers.
    double engineering = NAN;
    if (text.find_first_of(L"xX") == std::wstring::npos) {
        try {
            engineering = CConversions::to_double(_bstr_t(text));
        } catch (const std::exception&) {
            engineering = NAN;
        }
    }
    // Covers hexadecimal text and parse failures, both left as NAN, as well as text that reads as
    // infinity.
    if (!std::isfinite(engineering)) {
        errorText = GetInvalidNumberText();
        rejectedText_ = text;
        rejected_ = true;
        return false;
    }
    const double raw = ToRawValue(engineering);
    // The text was a number, so the mark is cleared even if a check below refuses it; Validate
    // then judges the value still stored.
    rejectedText_.clear();
    rejected_ = false;
    if (!IsInRange(raw)) {
        errorText = GetOutOfRangeText();
        return false;
    }
    // Without ranges IsInRange accepts everything, so the width is tested only here: 300 for an
    // unsigned 8-bit parameter passes above and throws in StoreRaw. The text is rebuilt because
    // the exception carries unscaled limits.
    try {
        StoreRaw(raw);
    } catch (const std::range_error&) {
        errorText = OutOfRangeText(GetTypeMinimum(), GetTypeMaximum());
        return false;
    }
    return true;
}

void CNumericParameter::ForgetRefusedText()
{
    rejectedText_.clear();
    rejected_ = false;
}

void CNumericParameter::AppendRange(CNumericRange* range)
{
    // The chain takes ownership, so the range must come from new and must not belong to a chain
    // already.
    GetOptions()->AppendRange(range);
}

void CNumericParameter::AddRange(double minimum, double maximum)
{
    AppendRange(new CNumericRange(nullptr, minimum, maximum));
}

void CNumericParameter::SetRanges(CNumericRange* range)
{
    // Pointers obtained earlier from GetFirstRange dangle after this, since the old chain is
    // destroyed.
    GetOptions()->SetRanges(range);
    SettingChanged();
}

CNumericRange* CNumericParameter::RangeAt(std::int32_t index) const
{
    CNumericRange* range = GetFirstRange();
    for (std::int32_t step = 0; range != nullptr && step < index; ++step) {
        range = range->GetNext();
    }
    // The index test is needed because a negative index skips the loop and would otherwise yield
    // the head.
    if (range == nullptr || index < 0) {
        throw std::out_of_range("No range at that position");
    }
    return range;
}

void CNumericParameter::SetMaximum(double value, std::int32_t index)
{
    GetOptions();
    // Throws std::out_of_range on an empty chain, before any notification is sent.
    RangeAt(index)->SetMaximum(value);
    SettingChanged();
}

void CNumericParameter::SetMinimum(double value, std::int32_t index)
{
    // The first range is created whatever the index. On a parameter without ranges, SetMinimum
    // must therefore come before SetMaximum.
    if (GetOptions()->GetFirstRange() == nullptr) {
        options_->SetRanges(new CNumericRange(nullptr, value, kUnboundedMaximum));
    } else {
        RangeAt(index)->SetMinimum(value);
    }
    SettingChanged();
}

bool CNumericParameter::IsInRange(double rawValue) const
{
    const CNumericRange* range = GetFirstRange();
    if (range == nullptr) {
        return true;
    }
    for (; range != nullptr; range = range->GetNext()) {
        if (range->Contains(rawValue)) {
            return true;
        }
    }
    return false;
}

bool CNumericParameter::IsValueInRange() const
{
    return IsInRange(GetValueWrapper()->GetDouble());
}

bool CNumericParameter::HasFullSpanRange() const
{
    const CNumericRange* range = GetFirstRange();
    return range != nullptr && range->GetNext() == nullptr && range->GetMinimum() == GetTypeMinimum() &&
           range->GetMaximum() == GetTypeMaximum();
}

CNumericRange* CNumericParameter::GetFirstRange() const
{
    return options_ ? options_->GetFirstRange() : nullptr;
}

void CNumericParameter::SetDisplayFormat(const std::wstring& format)
{
    GetOptions()->SetDisplayFormat(format);
    SettingChanged();
}

void CNumericParameter::SetEditFormat(const std::wstring& format)
{
    GetOptions()->SetEditFormat(format);
    SettingChanged();
}

void CNumericParameter::SetScaleFactor(double factor)
{
    GetOptions()->SetScaleFactor(factor);
    SettingChanged();
}

double CNumericParameter::GetScaleFactor() const
{
    return options_ ? options_->GetScaleFactor() : 1.0;
}

void CNumericParameter::SetOffset(double offset)
{
    GetOptions()->SetOffset(offset);
    SettingChanged();
}

double CNumericParameter::GetOffset() const
{
    return options_ ? options_->GetOffset() : 0.0;
}

void CNumericParameter::SetDefaultValue(double value)
{
    GetOptions()->SetDefaultValue(value);
    SettingChanged();
}

std::int32_t CNumericParameter::GetRangeCount() const
{
    std::int32_t count = 0;
    for (const CNumericRange* range = GetFirstRange(); range != nullptr; range = range->GetNext()) {
        ++count;
    }
    // An empty chain also counts as 1, so a count of 1 does not prove that GetFirstRange is
    // non-null.
    return count == 0 ? 1 : count;
}

bool CNumericParameter::HasSingleRange(double minimum, double maximum) const
{
    const CNumericRange* range = GetFirstRange();
    return range != nullptr && range->GetNext() == nullptr && range->GetMinimum() == minimum &&
           range->GetMaximum() == maximum;
}

double CNumericParameter::ToRawValue(double engineering) const
{
    // Inverse of GetEngineeringNumber: with scale factor 0.1 and offset 5, 12 becomes 120 - 5 =
    // 115, and 0.1 × (5 + 115) gives 12 again.
    return options_ ? engineering / options_->GetScaleFactor() - options_->GetOffset() : engineering;
}

double CNumericParameter::GetEngineeringNumber() const
{
    const double raw = GetValueWrapper()->GetDouble();
    return options_ ? options_->GetScaleFactor() * (options_->GetOffset() + raw) : raw;
}

void CNumericParameter::FormatValue(std::wstring& text, double value) const
{
    std::wstring none;
    // Both branches are lvalues, so the reference binds without copying the format; none must
    // outlive its use below.
    const std::wstring& format = options_ ? options_->GetDisplayFormat() : none;
    if (IsFloating()) {
        FormatFloatWithFormat(text, format, value);
    } else {
        FormatIntegerWithFormat(text, format, value, GetValueType() > 17);
    }
}

std::wstring CNumericParameter::GetValueText() const
{
    const double value = GetEngineeringNumber();
    if (IsFloating()) {
        // Non-finite values get fixed symbols instead of passing through the display format.
        if (std::isnan(value)) {
            return L"-/-";
        }
        if (std::isinf(value)) {
            return value > 0 ? L">>>" : L"<<<";
        }
    }
    std::wstring text;
    FormatValue(text, value);
    return text;
}

std::wstring CNumericParameter::GetBoundText(const CNumericRange* range, bool minimum) const
{
    if (range != nullptr) {
        const double bound = minimum ? range->GetMinimum() : range->GetMaximum();
        // An unbounded side is treated like a missing range and falls through to the type limit.
        if (bound != (minimum ? kUnboundedMinimum : kUnboundedMaximum)) {
            std::wstring text;
            FormatValue(text, bound * GetScaleFactor());
            return text;
        }
    }
    if (IsIndex()) {
        return {};
    }
    const double limit = minimum ? GetTypeMinimum() : GetTypeMaximum();
    if (IsFloating()) {
        return CConversions::to_string(limit).str();
    }
    // Prints whole digits without an exponent, so the unsigned 32-bit maximum reads 4294967295.
    return FormatChecked(L"%.0f", {limit}).value();
}

std::wstring CNumericParameter::GetMinimumText() const { return GetBoundText(GetFirstRange(), true); }

std::wstring CNumericParameter::GetMaximumText() const { return GetBoundText(GetFirstRange(), false); }

bool CNumericParameter::Validate(std::wstring& message)
{
    // Tested first because the store still holds the last accepted value, which may well be in
    // range.
    if (rejected_) {
        message = GetInvalidNumberText();
        return false;
    }
    if (!IsValueInRange()) {
        message = GetOutOfRangeText();
        return false;
    }
    return CheckValue(message);
}

std::wstring CNumericParameter::OutOfRangeText(double minimum, double maximum) const
{
    const double scale = GetScaleFactor();
    return ParameterTexts::kOutOfRange.Format({minimum * scale, maximum * scale});
}

std::wstring CNumericParameter::GetOutOfRangeText() const
{
    const CNumericRange* range = GetFirstRange();
    if (range == nullptr) {
        return OutOfRangeText(GetTypeMinimum(), GetTypeMaximum());
    }
    // Names the first range only: with ranges 0 to 10 and 20 to 30 and scale factor 1, a refused
    // 15 reports 0 to 10.
    return OutOfRangeText(range->GetMinimum(), range->GetMaximum());
}

std::wstring CNumericParameter::GetInvalidNumberText() const
{
    return ParameterTexts::kInvalidNumber.Text();
}
