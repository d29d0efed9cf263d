// A growable byte buffer; the bytes between the size and the capacity are zero.
#pragma once

#include <memory>

#include "platform/com/Bstr.h"

class CBinaryData {
public:
    CBinaryData() = default;
    CBinaryData(const CBinaryData& other);
    CBinaryData& operator=(const CBinaryData& other);
    virtual ~CBinaryData() = default;

    // Grows the buffer to n bytes (nothing when it already holds n), keeping its content.
    void Reserve(ULONG n);
    // Copies n bytes; null bytes or n = 0 clear the buffer.
    void Assign(const BYTE* bytes, ULONG n);
    void Clear();
    // Hexadecimal pairs to bytes (the errors of CConversions::to_byte_array).
    void SetFromHexString(const _bstr_t& text, bool ignoreSpaces);

    // Throws std::invalid_argument for an index at or beyond the size.
    BYTE operator[](ULONG index) const;

    const BYTE* GetData() const { return data_.get(); }
    ULONG GetSize() const { return size_; }
    ULONG GetCapacity() const { return capacity_; }

private:
    std::unique_ptr<BYTE[]> data_;
    ULONG size_ = 0;
    ULONG capacity_ = 0;
};
