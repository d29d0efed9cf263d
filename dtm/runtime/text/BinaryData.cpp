/*
 * Gives the byte buffer its copies, growth and clearing. The copy operations and the hexadecimal
 * loader all end in Assign, which keeps the bytes behind the size zero.
 */
#include "dtm/runtime/text/BinaryData.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "dtm/runtime/text/Conversions.h"

CBinaryData::CBinaryData(const CBinaryData& other) { Assign(other.data_.get(), other.size_); }

CBinaryData& CBinaryData::operator=(const CBinaryData& other)
{
    if (this != &other) Assign(other.data_.get(), other.size_);
    return *this;
}

void CBinaryData::Reserve(ULONG n)
{
    if (data_ && capacity_ >= n) return;
    if (n == 0) return;
    auto grown = std::make_unique<BYTE[]>(n);  // zero-filled
    // Copies the whole old capacity, which is below n here; size_ stays, as only room is added.
    if (data_) std::memcpy(grown.get(), data_.get(), capacity_);
    data_ = std::move(grown);
    capacity_ = n;
}

void CBinaryData::Assign(const BYTE* bytes, ULONG n)
{
    // Clear also frees the buffer, so the capacity drops to 0.
    if (!bytes || n == 0) {
        Clear();
        return;
    }
    Reserve(n);
    std::memmove(data_.get(), bytes, n);  // bytes may lie in this buffer
    // A shorter content than before must not leave old bytes behind the new size.
    std::fill(data_.get() + n, data_.get() + capacity_, BYTE{0});
    size_ = n;
}

void CBinaryData::Clear()
{
    data_.reset();
    size_ = 0;
    capacity_ = 0;
}

void CBinaryData::SetFromHexString(const _bstr_t& text, bool ignoreSpaces)
{
    ULONG length = 0;
    // A malformed text throws here, before Assign, and leaves the old content in place.
    std::unique_ptr<BYTE[]> bytes = CConversions::to_byte_array(text, length, ignoreSpaces);
    Assign(bytes.get(), length);
}

BYTE CBinaryData::operator[](ULONG index) const
{
    if (index >= size_) throw std::invalid_argument("Invalid index at CBinaryData::operator[]");
    return data_[index];
}
