// Typed view of one parameter value in its store's buffers.
//
// A wrapper knows where its value's bytes lie (one offset, the same in the applied buffer and
// in the working copy) and how to read and write them. Typed writes go into the current
// buffer (the working copy while there is one) and skip equal values; device data goes into
// both buffers through SetRaw. Every accessor that a type does not support throws
// std::exception: callers choose the accessor by the value type, so this is a programming
// error.
#pragma once

#include <cstdint>
#include <string>

class CBinaryBuffer;
class IVirtualMemory;

class CValueWrapper {
public:
    virtual ~CValueWrapper() = default;
    CValueWrapper(const CValueWrapper&) = delete;
    CValueWrapper& operator=(const CValueWrapper&) = delete;

    // The value's bytes in the applied buffer: what is sent to the device.
    virtual const std::uint8_t* GetPointer() const;
    // Writes GetSize bytes into the current buffer and then into the applied buffer.
    virtual void SetRaw(const std::uint8_t* bytes);
    virtual std::wstring GetText() const;
    virtual void SetText(const std::wstring& text);

    virtual std::int16_t GetInt16() const;
    virtual std::int32_t GetInt32() const;
    virtual std::int8_t GetInt8() const;
    virtual std::uint16_t GetUInt16() const;
    virtual std::uint32_t GetUInt32() const;
    virtual std::uint8_t GetUInt8() const;
    virtual double GetDouble() const;
    virtual float GetFloat() const;
    virtual void SetFloat(float value);
    virtual void SetDouble(double value);
    virtual void SetInt16(std::int16_t value);
    virtual void SetInt32(std::int32_t value);
    virtual void SetInt8(std::int8_t value);
    virtual void SetUInt16(std::uint16_t value);
    virtual void SetUInt32(std::uint32_t value);
    virtual void SetUInt8(std::uint8_t value);

    virtual void SetDay(std::int32_t day);
    virtual std::int32_t GetDay() const;
    virtual void SetMonth(std::int32_t month);
    virtual std::int32_t GetMonth() const;
    virtual void SetYear(std::int32_t year);
    virtual std::int32_t GetYear() const;

    virtual std::uint32_t GetMilliseconds() const;
    virtual void SetMilliseconds(std::uint32_t milliseconds);
    virtual std::uint16_t GetDays() const;
    virtual void SetDays(std::uint16_t days);

    // Same size and same applied bytes.
    virtual bool IsEqual(const CValueWrapper& other) const;
    // The applied value equals the current one (always true without a working copy).
    virtual bool IsEqualToCurrent() const;
    virtual bool IsEqualToBuffer(const CBinaryBuffer& buffer) const;
    // Value type below 60.
    virtual bool IsNumeric() const;
    virtual std::uint32_t GetSize() const;
    // Current buffer to applied buffer, for this value only.
    virtual void CommitValue();
    // Applied buffer to current buffer, for this value only.
    virtual void RevertValue();

    std::int32_t GetValueType() const { return valueType_; }
    std::uint32_t GetOffset() const { return offset_; }
    std::int32_t GetParameterId() const { return parameterId_; }
    IVirtualMemory* GetStore() const { return store_; }

protected:
    // Claims size zero bytes at the end of the store's applied buffer; the length before
    // the append becomes the value's offset.
    CValueWrapper(std::int32_t valueType, std::int32_t parameterId, IVirtualMemory* store, std::uint32_t size);

    CBinaryBuffer& CurrentBuffer() const;
    CBinaryBuffer& AppliedBuffer() const;
    // Copies the value's bytes out of the current buffer into a scratch of GetSize bytes.
    void ReadCurrent(std::uint8_t* out) const;
    // Writes the value's bytes into the current buffer and reports the change to the store.
    void WriteCurrent(const std::uint8_t* bytes);
    // Reports a written value to the store.
    void Changed();
    // Copies this value's bytes between two buffers of the store.
    void CopyValue(const CBinaryBuffer& from, CBinaryBuffer& to) const;

    [[noreturn]] static void Unsupported();

private:
    std::int32_t valueType_;
    std::uint32_t offset_ = 0;
    std::int32_t parameterId_;
    IVirtualMemory* store_;
};
