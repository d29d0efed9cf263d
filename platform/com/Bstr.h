// BSTR: a length-prefixed, NUL-terminated wide text; a null BSTR equals the empty text.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/BaseTypes.h"
#include "platform/base/Utf8.h"

using BSTR = OLECHAR*;

BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, UINT length);  // text may be null: zero-filled
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);
// The text of a BSTR by its length (a null BSTR is the empty text).
inline std::wstring BstrText(BSTR text) { return text ? std::wstring(text, SysStringLen(text)) : std::wstring(); }
// Replaces *target with a copy of text; false when out of memory.
BOOL SysReAllocString(BSTR* target, const OLECHAR* text);

// Owner of one BSTR with value semantics.
class _bstr_t {
public:
    _bstr_t() noexcept = default;
    _bstr_t(const wchar_t* text);
    _bstr_t(const char* text);  // UTF-8
    _bstr_t(const std::wstring& text);
    _bstr_t(std::wstring_view text);
    _bstr_t(BSTR text, bool copy);  // copy=false takes ownership
    _bstr_t(const _bstr_t& other);
    _bstr_t(_bstr_t&& other) noexcept;
    ~_bstr_t();

    _bstr_t& operator=(const _bstr_t& other);
    _bstr_t& operator=(_bstr_t&& other) noexcept;
    _bstr_t& operator=(const wchar_t* text);
    _bstr_t& operator=(const char* text);
    _bstr_t& operator+=(const _bstr_t& other);
    friend _bstr_t operator+(const _bstr_t& a, const _bstr_t& b);

    operator const wchar_t*() const noexcept { return text_ ? text_ : L""; }
    operator wchar_t*() const noexcept { return text_ ? text_ : const_cast<wchar_t*>(L""); }
    std::wstring str() const { return std::wstring(*this, length()); }
    std::string utf8() const { return WideToUtf8(std::wstring_view(*this, length())); }
    unsigned int length() const noexcept { return SysStringLen(text_); }
    bool operator!() const noexcept { return length() == 0; }

    friend bool operator==(const _bstr_t& a, const _bstr_t& b) noexcept;
    friend bool operator!=(const _bstr_t& a, const _bstr_t& b) noexcept { return !(a == b); }
    friend bool operator<(const _bstr_t& a, const _bstr_t& b) noexcept;

    BSTR copy(bool copy = true) const;  // a new BSTR the caller owns (copy=false: the held one)
    void Attach(BSTR text);
    BSTR Detach() noexcept;
    BSTR GetBSTR() const noexcept { return text_; }
    BSTR* GetAddress();  // frees the held text and hands out the slot

private:
    BSTR text_ = nullptr;
};
