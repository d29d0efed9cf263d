/*
 * Allocates, measures and frees length-prefixed wide texts, and wraps one of them in an owning
 * value class. Text blocks come from SysAllocStringLen and go back through SysFreeString, which
 * must agree on where a block starts. The plain functions report a failed allocation by null or
 * FALSE, while the class goes through AllocOrThrow and throws.
 */
#include "platform/com/Bstr.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <new>
#include <utility>

namespace {
// Layout: [uint32 byte length][characters][NUL]; the BSTR points at the characters.
constexpr std::size_t kPrefix = sizeof(std::uint64_t);  // keeps the characters aligned

std::uint32_t& ByteLength(BSTR text)
{
    return *reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(text) - kPrefix);
}

// Every empty text is the same, never written and never freed: empty texts are the most
// common (members and results that start empty), and none of them needs the heap.
struct EmptyText {
    alignas(std::uint64_t) std::uint32_t byteLength = 0;
    std::uint32_t padding = 0;
    OLECHAR terminator[1] = {0};
};
// ByteLength steps back kPrefix bytes from the characters, so the shared empty text must keep its
// count at that same distance; SysStringLen then needs no special case for it.
static_assert(offsetof(EmptyText, terminator) == kPrefix);
EmptyText emptyText;

BSTR Empty() { return emptyText.terminator; }
}  // namespace

BSTR SysAllocStringLen(const OLECHAR* text, UINT length)
{
    // Leaves room for the prefix and the terminator: with four-byte characters the limit is
    // 2147483639 / 4 - 1 = 536870908, a block of 2147483644 bytes, so the byte count also fits its
    // 32 bits.
    if (length > (0x7FFFFFFFu - kPrefix) / sizeof(OLECHAR) - 1) return nullptr;
    if (length == 0) return Empty();
    char* block = static_cast<char*>(std::malloc(kPrefix + (std::size_t{length} + 1) * sizeof(OLECHAR)));
    if (!block) return nullptr;
    BSTR result = reinterpret_cast<BSTR>(block + kPrefix);
    ByteLength(result) = static_cast<std::uint32_t>(length * sizeof(OLECHAR));
    if (text)
        std::wmemcpy(result, text, length);
    else
        std::wmemset(result, 0, length);
    result[length] = 0;
    return result;
}

BSTR SysAllocString(const OLECHAR* text)
{
    if (!text) return nullptr;
    return SysAllocStringLen(text, static_cast<UINT>(std::wcslen(text)));
}

void SysFreeString(BSTR text)
{
    if (text && text != Empty()) std::free(reinterpret_cast<char*>(text) - kPrefix);
}

UINT SysStringLen(BSTR text) { return text ? ByteLength(text) / sizeof(OLECHAR) : 0; }

BOOL SysReAllocString(BSTR* target, const OLECHAR* text)
{
    if (!target) return FALSE;
    // Copied before the old text is freed, so text may point into *target, and a failed copy
    // leaves *target as it was. A null text is no failure: it sets *target to null.
    BSTR copy = SysAllocString(text);
    if (text && !copy) return FALSE;
    SysFreeString(*target);
    *target = copy;
    return TRUE;
}

namespace {
BSTR AllocOrThrow(const wchar_t* text, std::size_t length)
{
    BSTR b = SysAllocStringLen(text, static_cast<UINT>(length));
    if (!b) throw std::bad_alloc();
    return b;
}
}  // namespace

_bstr_t::_bstr_t(const wchar_t* text) : text_(text ? AllocOrThrow(text, std::wcslen(text)) : nullptr) {}
_bstr_t::_bstr_t(const char* text) : _bstr_t(text ? Utf8ToWide(text) : std::wstring()) {}
_bstr_t::_bstr_t(const std::wstring& text) : text_(AllocOrThrow(text.data(), text.size())) {}
_bstr_t::_bstr_t(std::wstring_view text) : text_(AllocOrThrow(text.data(), text.size())) {}
// A copy goes by the stored length, so a NUL inside the text survives, where the wide-pointer
// constructor stops at the first one.
_bstr_t::_bstr_t(BSTR text, bool copy)
    : text_(copy ? (text ? AllocOrThrow(text, SysStringLen(text)) : nullptr) : text)
{
}
_bstr_t::_bstr_t(const _bstr_t& other) : _bstr_t(other.text_, true) {}
_bstr_t::_bstr_t(_bstr_t&& other) noexcept : text_(std::exchange(other.text_, nullptr)) {}
_bstr_t::~_bstr_t() { SysFreeString(text_); }

_bstr_t& _bstr_t::operator=(const _bstr_t& other)
{
    if (this != &other) Attach(other.copy());
    return *this;
}
_bstr_t& _bstr_t::operator=(_bstr_t&& other) noexcept
{
    if (this != &other) {
        SysFreeString(text_);
        text_ = std::exchange(other.text_, nullptr);
    }
    return *this;
}
_bstr_t& _bstr_t::operator=(const wchar_t* text) { return *this = _bstr_t(text); }
_bstr_t& _bstr_t::operator=(const char* text) { return *this = _bstr_t(text); }

namespace {
// A new text of both texts, written once into its block.
BSTR Joined(const _bstr_t& a, const _bstr_t& b)
{
    const std::size_t first = a.length(), second = b.length();
    if (first + second > 0x7FFFFFFFu) throw std::bad_alloc();
    // Two empty texts yield the shared empty text here; both copies below then move zero
    // characters, so it stays unwritten.
    BSTR joined = AllocOrThrow(nullptr, first + second);
    std::wmemcpy(joined, a, first);
    std::wmemcpy(joined + first, b, second);
    return joined;
}
}  // namespace

_bstr_t& _bstr_t::operator+=(const _bstr_t& other)
{
    // Joined has read both texts before Attach frees the old one, so a text can be appended to
    // itself.
    Attach(Joined(*this, other));
    return *this;
}
_bstr_t operator+(const _bstr_t& a, const _bstr_t& b) { return _bstr_t(Joined(a, b), false); }

bool operator==(const _bstr_t& a, const _bstr_t& b) noexcept
{
    return a.length() == b.length() && std::wmemcmp(a, b, a.length()) == 0;
}
bool operator<(const _bstr_t& a, const _bstr_t& b) noexcept
{
    return std::wstring_view(a, a.length()) < std::wstring_view(b, b.length());
}

BSTR _bstr_t::copy(bool copy) const
{
    if (!copy) return text_;
    return text_ ? AllocOrThrow(text_, length()) : nullptr;
}
void _bstr_t::Attach(BSTR text)
{
    // Without this check, attaching the pointer already held would free it and then keep it.
    if (text == text_) return;
    SysFreeString(text_);
    text_ = text;
}
BSTR _bstr_t::Detach() noexcept { return std::exchange(text_, nullptr); }
BSTR* _bstr_t::GetAddress()
{
    SysFreeString(text_);
    // Null before the slot is handed out, so a caller that writes nothing leaves an empty text and
    // the destructor frees nothing twice.
    text_ = nullptr;
    return &text_;
}
