// The presentation and limits of a numeric parameter: display and edit formats, a chain of
// allowed ranges, the scale factor and offset between raw and engineering values, and a
// default value.
#pragma once

#include <limits>
#include <memory>
#include <string>

// Bounds that stand for "no bound".
inline constexpr double kUnboundedMinimum = std::numeric_limits<double>::lowest();
inline constexpr double kUnboundedMaximum = std::numeric_limits<double>::max();

class CParameterOptions {
public:
    virtual ~CParameterOptions() = default;
};

// One link of a singly linked chain of ranges; a range owns the rest of the chain.
class CNumericRange {
public:
    CNumericRange(CNumericRange* next, double minimum, double maximum);
    virtual ~CNumericRange();
    CNumericRange(const CNumericRange&) = delete;
    CNumericRange& operator=(const CNumericRange&) = delete;

    double GetMinimum() const { return minimum_; }
    void SetMinimum(double minimum) { minimum_ = minimum; }
    double GetMaximum() const { return maximum_; }
    void SetMaximum(double maximum) { maximum_ = maximum; }
    CNumericRange* GetNext() const { return next_.get(); }
    // Destroys the rest of the chain and links the given range instead.
    void SetNext(CNumericRange* next) { next_.reset(next); }

    // Both bounds inclusive, each with an absolute tolerance of 0.00001.
    bool Contains(double value) const;

private:
    std::unique_ptr<CNumericRange> next_;
    double minimum_;
    double maximum_;
};

class CNumericOptions : public CParameterOptions {
public:
    // Formats are printf-style texts; the formatting functions lower them in place on use.
    std::wstring& GetDisplayFormat() { return displayFormat_; }
    void SetDisplayFormat(const std::wstring& format) { displayFormat_ = format; }
    // Readers fall back to the display format when the edit format is empty.
    std::wstring& GetEditFormat() { return editFormat_; }
    void SetEditFormat(const std::wstring& format) { editFormat_ = format; }

    double GetDefaultValue() const { return defaultValue_; }
    void SetDefaultValue(double value) { defaultValue_ = value; }
    double GetOffset() const { return offset_; }
    void SetOffset(double offset) { offset_ = offset; }
    double GetScaleFactor() const { return scaleFactor_; }
    void SetScaleFactor(double factor) { scaleFactor_ = factor; }

    CNumericRange* GetFirstRange() const { return firstRange_.get(); }
    // Destroys the chain; the given range (or nothing) becomes its head.
    void SetRanges(CNumericRange* range) { firstRange_.reset(range); }
    // Links the range behind the last one.
    void AppendRange(CNumericRange* range);

private:
    std::wstring displayFormat_;
    std::wstring editFormat_;
    std::unique_ptr<CNumericRange> firstRange_;
    double offset_ = 0.0;
    double scaleFactor_ = 1.0;
    double defaultValue_ = 0.0;
};
