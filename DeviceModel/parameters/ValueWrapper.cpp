/*
 * Gives a parameter value a fixed place in the store's two buffers, the current one and the
 * applied one, and moves its bytes between them. The constructor reserves the bytes and keeps
 * their offset, which then serves for both buffers. Derived wrappers encode and decode through
 * ReadCurrent and WriteCurrent, while CommitValue and RevertValue copy the raw bytes one way or
 * the other. GetSize must be overridden, as nearly all of this depends on it.
 */
#include "DeviceModel/parameters/ValueWrapper.h"

#include <cstring>
#include <exception>
#include <stdexcept>
#include <vector>

#include "DeviceModel/parameters/BinaryBuffer.h"
#include "DeviceModel/parameters/IVirtualMemory.h"

CValueWrapper::CValueWrapper(std::int32_t valueType, std::int32_t parameterId, IVirtualMemory* store, std::uint32_t size)
    : valueType_(valueType), parameterId_(parameterId), store_(store)
{
    if (store_ == nullptr) {
        throw std::invalid_argument("A parameter value needs a store");
    }
    const std::vector<std::uint8_t> zeros(size);
    // Appends zeros to the applied buffer and keeps the place they got. The size comes from the
    // parameter because GetSize would still resolve to this class's throwing version.
    offset_ = AppliedBuffer().Append(zeros.data(), size);
}

void CValueWrapper::Unsupported()
{
    throw std::exception();
}

CBinaryBuffer& CValueWrapper::CurrentBuffer() const
{
    return *store_->GetBuffer(true);
}

CBinaryBuffer& CValueWrapper::AppliedBuffer() const
{
    return *store_->GetBuffer(false);
}

void CValueWrapper::ReadCurrent(std::uint8_t* out) const
{
    // Cleared first, so that any byte the read does not fill is zero.
    std::memset(out, 0, GetSize());
    CurrentBuffer().Read(out, GetSize(), offset_);
}

void CValueWrapper::WriteCurrent(const std::uint8_t* bytes)
{
    CurrentBuffer().Write(bytes, GetSize(), offset_);
    // Reported after the write, so a store that reads the value in OnValueChanged finds the new
    // bytes.
    Changed();
}

void CValueWrapper::Changed()
{
    store_->OnValueChanged(parameterId_);
}

// Points into the applied buffer itself, not to a copy and not to the current value. A value type
// of 0 has no pointer and throws.
const std::uint8_t* CValueWrapper::GetPointer() const
{
    if (valueType_ == 0) {
        Unsupported();
    }
    const CBinaryBuffer& applied = AppliedBuffer();
    // Added in 64 bits, so that a large offset plus the size cannot wrap around and pass the test.
    if (std::uint64_t{offset_} + GetSize() > applied.GetLength()) {
        throw std::runtime_error("Invalid index at CBinaryBuffer::Read");
    }
    return applied.GetData() + offset_;
}

// Sets both buffers at once, so no difference is left to commit or revert. Unlike WriteCurrent it
// does not report a change to the store.
void CValueWrapper::SetRaw(const std::uint8_t* bytes)
{
    CBinaryBuffer& current = CurrentBuffer();
    CBinaryBuffer& applied = AppliedBuffer();
    current.Write(bytes, GetSize(), offset_);
    // The store may return the same buffer for both, and then one write is enough.
    if (&applied != &current) {
        applied.Write(bytes, GetSize(), offset_);
    }
}

// From here on, each typed accessor throws until a derived wrapper overrides it; the string
// wrappers, for example, override GetText and SetText.
std::wstring CValueWrapper::GetText() const { Unsupported(); }
void CValueWrapper::SetText(const std::wstring&) { Unsupported(); }
std::int16_t CValueWrapper::GetInt16() const { Unsupported(); }
std::int32_t CValueWrapper::GetInt32() const { Unsupported(); }
std::int8_t CValueWrapper::GetInt8() const { Unsupported(); }
std::uint16_t CValueWrapper::GetUInt16() const { Unsupported(); }
std::uint32_t CValueWrapper::GetUInt32() const { Unsupported(); }
std::uint8_t CValueWrapper::GetUInt8() const { Unsupported(); }
double CValueWrapper::GetDouble() const { Unsupported(); }
float CValueWrapper::GetFloat() const { Unsupported(); }
void CValueWrapper::SetFloat(float) { Unsupported(); }
void CValueWrapper::SetDouble(double) { Unsupported(); }
void CValueWrapper::SetInt16(std::int16_t) { Unsupported(); }
void CValueWrapper::SetInt32(std::int32_t) { Unsupported(); }
void CValueWrapper::SetInt8(std::int8_t) { Unsupported(); }
void CValueWrapper::SetUInt16(std::uint16_t) { Unsupported(); }
void CValueWrapper::SetUInt32(std::uint32_t) { Unsupported(); }
void CValueWrapper::SetUInt8(std::uint8_t) { Unsupported(); }
void CValueWrapper::SetDay(std::int32_t) { Unsupported(); }
std::int32_t CValueWrapper::GetDay() const { Unsupported(); }
void CValueWrapper::SetMonth(std::int32_t) { Unsupported(); }
std::int32_t CValueWrapper::GetMonth() const { Unsupported(); }
void CValueWrapper::SetYear(std::int32_t) { Unsupported(); }
std::int32_t CValueWrapper::GetYear() const { Unsupported(); }
std::uint32_t CValueWrapper::GetMilliseconds() const { Unsupported(); }
void CValueWrapper::SetMilliseconds(std::uint32_t) { Unsupported(); }
std::uint16_t CValueWrapper::GetDays() const { Unsupported(); }
void CValueWrapper::SetDays(std::uint16_t) { Unsupported(); }
std::uint32_t CValueWrapper::GetSize() const { Unsupported(); }

bool CValueWrapper::IsEqual(const CValueWrapper& other) const
{
    // Compares the applied bytes of both values, not their types. The size test comes first so
    // that memcmp stays within the shorter value.
    return GetSize() == other.GetSize() && std::memcmp(GetPointer(), other.GetPointer(), GetSize()) == 0;
}

bool CValueWrapper::IsEqualToCurrent() const
{
    return IsEqualToBuffer(CurrentBuffer());
}

bool CValueWrapper::IsEqualToBuffer(const CBinaryBuffer& buffer) const
{
    // A buffer too short to hold the value counts as different instead of raising an error.
    if (std::uint64_t{offset_} + GetSize() > buffer.GetLength()) {
        return false;
    }
    return std::memcmp(GetPointer(), buffer.GetData() + offset_, GetSize()) == 0;
}

bool CValueWrapper::IsNumeric() const
{
    // The same limit as IsNumericValueType, so integers, indexes, EFloat and EDouble count, and
    // enumerations do not.
    return valueType_ < 60;
}

void CValueWrapper::CopyValue(const CBinaryBuffer& from, CBinaryBuffer& to) const
{
    if (&from == &to) {
        return;
    }
    // The bytes pass through a local copy and keep their offset. No change is reported, so neither
    // commit nor revert calls OnValueChanged.
    std::vector<std::uint8_t> bytes(GetSize());
    from.Read(bytes.data(), GetSize(), offset_);
    to.Write(bytes.data(), GetSize(), offset_);
}

void CValueWrapper::CommitValue()
{
    CopyValue(CurrentBuffer(), AppliedBuffer());
}

void CValueWrapper::RevertValue()
{
    CopyValue(AppliedBuffer(), CurrentBuffer());
}
