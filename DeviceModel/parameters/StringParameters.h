// Text parameters of a fixed length: plain ASCII, HART packed ASCII, bit strings and octet
// strings. The texts live in the store's bytes only; the wrapper of each class owns exactly
// the bytes of its maximum length.
#pragma once

#include <vector>

#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "DeviceModel/parameters/ValueTypes.h"

struct ParameterText;

// The wrapper shared by the string classes: a run of bytes, compared before it is written.
class CByteStringValueWrapper : public CValueWrapper {
public:
    CByteStringValueWrapper(std::int32_t valueType, std::int32_t parameterId, IVirtualMemory* store, std::uint32_t size);

    std::uint32_t GetSize() const override { return size_; }

protected:
    // The value's bytes in the current buffer.
    std::vector<std::uint8_t> ReadBytes() const;
    // Writes the bytes into the current buffer and reports the change, unless they are the
    // stored ones already.
    void WriteBytes(const std::vector<std::uint8_t>& bytes);

private:
    std::uint32_t size_;
};

class CStringParameter : public CPrimitiveParameter {
public:
    // The maximum length counts characters (ASCII, packed ASCII), bits (bit strings) or bytes
    // (octet strings).
    CStringParameter(std::wstring name, IVirtualMemory* store, std::uint32_t maxLength, std::int32_t id);

    void Accept(IPrimitiveParameterVisitor& visitor) override { visitor.Visit(*this); }

    std::uint32_t GetTransmitSize() const override { return GetValueWrapper()->GetSize(); }
    // The default text, when there is one, through SetFromEngineeringValue.
    void ApplyDefaultValue() override;
    std::wstring GetEngineeringValue() const override { return GetValueWrapper()->GetText(); }
    // Every byte has a reading in each kind: ASCII skips what it cannot show, packed ASCII
    // unpacks whole groups of three bytes (its size is one by construction), bits and octets
    // show any byte.
    bool EngineeringValueMayFail() const override { return false; }

    // Keeps a text that SetFromEngineeringValue would accept as it stands; anything else throws
    // std::invalid_argument.
    virtual void SetDefaultValue(const std::wstring& text) = 0;
    virtual std::wstring GetDefaultValue() const { return defaultValue_; }
    std::uint32_t GetMaxLength() const { return maxLength_; }

protected:
    using CharacterTest = bool (*)(wchar_t);

    void KeepDefaultValue(const std::wstring& text) { defaultValue_ = text; }
    // Writes the text when its length is accepted and every character passes the test;
    // otherwise false with the length text or the character text, and nothing is written.
    bool WriteChecked(const std::wstring& text, bool lengthAccepted, CharacterTest allowed,
                      const ParameterText& characterText, std::wstring& errorText);
    // Keeps the text as the default under the same conditions; otherwise throws
    // std::invalid_argument with the message.
    void KeepChecked(const std::wstring& text, bool lengthAccepted, CharacterTest allowed, const char* message);

private:
    std::uint32_t maxLength_;
    std::wstring defaultValue_;
};

// ASCII (81): n characters in n bytes. The text ends at the first zero byte; 0xFF bytes are
// skipped.
class CStringAsciiParameter : public CStringParameter {
public:
    class CStringAsciiValueWrapper : public CByteStringValueWrapper {
    public:
        using CByteStringValueWrapper::CByteStringValueWrapper;
        std::wstring GetText() const override;
        // The low byte of each character, zero-padded; characters past the length are dropped.
        void SetText(const std::wstring& text) override;
    };

    CStringAsciiParameter(std::wstring name, IVirtualMemory* store, std::uint32_t maxLength, std::int32_t id);

    bool SetFromEngineeringValue(const std::wstring& text, std::wstring& errorText) override;
    void SetDefaultValue(const std::wstring& text) override { KeepDefaultValue(text); }
};

// HART packed ASCII (80): n characters (a multiple of 4), four 6-bit codes in three bytes.
class CStringPackedAsciiParameter : public CStringParameter {
public:
    class CStringPackedAsciiValueWrapper : public CByteStringValueWrapper {
    public:
        using CByteStringValueWrapper::CByteStringValueWrapper;
        // Untouched (all zero) bytes read as question marks; trailing blanks are removed.
        std::wstring GetText() const override;
        // Pads with blanks to the length; a longer text is refused with std::runtime_error.
        void SetText(const std::wstring& text) override;
    };

    // A length that is not a multiple of 4 throws std::range_error.
    CStringPackedAsciiParameter(std::wstring name, IVirtualMemory* store, std::uint32_t maxLength, std::int32_t id);

    // Pads to a multiple of 4 and upper-cases; only " " to "_" are allowed.
    bool SetFromEngineeringValue(const std::wstring& text, std::wstring& errorText) override;
    void SetDefaultValue(const std::wstring& text) override;

    // The HART packed ASCII code. Packing needs a multiple of 4 characters, unpacking a
    // multiple of 3 bytes; either throws std::runtime_error otherwise.
    static std::vector<std::uint8_t> Pack(const std::wstring& text);
    static std::wstring Unpack(const std::vector<std::uint8_t>& bytes);
};

// Bit string (82): n bits (a multiple of 8) as n characters "0" and "1", most significant first.
class CStringBitStringParameter : public CStringParameter {
public:
    class CStringBitStringValueWrapper : public CByteStringValueWrapper {
    public:
        using CByteStringValueWrapper::CByteStringValueWrapper;
        std::wstring GetText() const override;
        // Exactly n characters "0" and "1"; anything else throws std::runtime_error.
        void SetText(const std::wstring& text) override;
    };

    CStringBitStringParameter(std::wstring name, IVirtualMemory* store, std::uint32_t maxLength, std::int32_t id);

    bool SetFromEngineeringValue(const std::wstring& text, std::wstring& errorText) override;
    void SetDefaultValue(const std::wstring& text) override;
};

// Octet string (83): n bytes as 2n hexadecimal digits.
class COctetStringParameter : public CStringParameter {
public:
    class CStringFFOctetValueWrapper : public CByteStringValueWrapper {
    public:
        using CByteStringValueWrapper::CByteStringValueWrapper;
        std::wstring GetText() const override;
        // Exactly 2n hexadecimal digits; anything else throws.
        void SetText(const std::wstring& text) override;
    };

    COctetStringParameter(std::wstring name, IVirtualMemory* store, std::uint32_t maxLength, std::int32_t id);

    bool SetFromEngineeringValue(const std::wstring& text, std::wstring& errorText) override;
    void SetDefaultValue(const std::wstring& text) override;
};
