/*
 * Converts GUIDs to and from text, creates random ones and provides the task memory for returned
 * strings. Both text forms are built by GuidToRegistryString, with GuidToString adding the braces.
 * GUID text is parsed by GuidFromString, while CLSIDFromString sends text without a leading brace
 * to the ProgID lookup.
 */
#include "platform/com/Guid.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <random>

#include "platform/com/ClassRegistry.h"

namespace {
// Writes the value as the given number of upper-case hexadecimal digits.
wchar_t* PutHex(wchar_t* at, std::uint64_t value, int digits)
{
    // Fills from the last digit backwards, four bits a turn, so short values get leading zeros:
    // 0x2A with 4 digits gives 002A.
    for (int i = digits - 1; i >= 0; --i, value >>= 4) at[i] = L"0123456789ABCDEF"[value & 0xF];
    return at + digits;
}
}  // namespace

std::wstring GuidToRegistryString(REFGUID g)
{
    // "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", written directly: a frame turns the
    // class of every DTM it creates into text.
    std::wstring text(36, L'-');
    wchar_t* at = text.data();
    // The + 1 steps over a hyphen the string was filled with; only the digits are written.
    at = PutHex(at, g.Data1, 8) + 1;
    at = PutHex(at, g.Data2, 4) + 1;
    at = PutHex(at, g.Data3, 4) + 1;
    at = PutHex(at, g.Data4[0], 2);
    at = PutHex(at, g.Data4[1], 2) + 1;
    for (int i = 2; i < 8; ++i) at = PutHex(at, g.Data4[i], 2);
    return text;
}

std::wstring GuidToString(REFGUID guid) { return L"{" + GuidToRegistryString(guid) + L"}"; }

namespace {
int HexValue(wchar_t c)
{
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

bool ReadHex(std::wstring_view s, std::uint64_t& value)
{
    value = 0;
    for (wchar_t c : s) {
        int d = HexValue(c);
        if (d < 0) return false;
        value = (value << 4) | static_cast<std::uint64_t>(d);
    }
    return true;
}
}  // namespace

bool GuidFromString(std::wstring_view text, GUID& guid)
{
    // 38 is 36 characters plus two braces. With the braces cut off, both forms share the offsets
    // below.
    if (text.size() == 38) {
        if (text.front() != L'{' || text.back() != L'}') return false;
        text = text.substr(1, 36);
    }
    if (text.size() != 36 || text[8] != L'-' || text[13] != L'-' || text[18] != L'-' || text[23] != L'-')
        return false;
    // Parsed into a local, so the caller's guid stays unchanged when a later digit is bad.
    GUID g;
    std::uint64_t v = 0;
    if (!ReadHex(text.substr(0, 8), v)) return false;
    g.Data1 = static_cast<std::uint32_t>(v);
    if (!ReadHex(text.substr(9, 4), v)) return false;
    g.Data2 = static_cast<std::uint16_t>(v);
    if (!ReadHex(text.substr(14, 4), v)) return false;
    g.Data3 = static_cast<std::uint16_t>(v);
    for (int i = 0; i < 2; ++i) {
        // Reads at offsets 19 and 21; the next loop starts at 24, past the hyphen at 23.
        if (!ReadHex(text.substr(19 + 2 * i, 2), v)) return false;
        g.Data4[i] = static_cast<std::uint8_t>(v);
    }
    for (int i = 0; i < 6; ++i) {
        if (!ReadHex(text.substr(24 + 2 * i, 2), v)) return false;
        g.Data4[2 + i] = static_cast<std::uint8_t>(v);
    }
    guid = g;
    return true;
}

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int cchMax)
{
    std::wstring s = GuidToString(guid);
    // The count includes the terminator: 39 for 38 characters, so a cchMax of 38 gives 0 and
    // writes nothing.
    if (!buffer || cchMax < static_cast<int>(s.size()) + 1) return 0;
    std::wmemcpy(buffer, s.c_str(), s.size() + 1);
    return static_cast<int>(s.size()) + 1;
}

namespace {
HRESULT CopyToTaskMem(const std::wstring& s, LPOLESTR* text)
{
    if (!text) return E_POINTER;
    *text = static_cast<LPOLESTR>(CoTaskMemAlloc((s.size() + 1) * sizeof(wchar_t)));
    if (!*text) return E_OUTOFMEMORY;
    std::wmemcpy(*text, s.c_str(), s.size() + 1);
    return S_OK;
}
}  // namespace

HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text) { return CopyToTaskMem(GuidToString(clsid), text); }
HRESULT StringFromIID(REFIID iid, LPOLESTR* text) { return CopyToTaskMem(GuidToString(iid), text); }

HRESULT IIDFromString(LPCOLESTR text, IID* iid)
{
    if (!iid) return E_POINTER;
    // The brace test turns away the bare form, which GuidFromString alone would accept.
    if (!text || text[0] != L'{' || !GuidFromString(text, *iid)) return E_INVALIDARG;
    return S_OK;
}

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid)
{
    if (!clsid) return E_POINTER;
    if (!text) return CO_E_CLASSSTRING;
    // A leading brace commits to GUID text: a malformed one fails here and is not tried as a
    // ProgID.
    if (text[0] == L'{') return GuidFromString(text, *clsid) ? S_OK : CO_E_CLASSSTRING;
    return CLSIDFromProgID(text, clsid);
}

HRESULT CoCreateGuid(GUID* guid)
{
    if (!guid) return E_POINTER;
    // One engine per thread, seeded on first use, so no lock is needed.
    thread_local std::mt19937_64 engine{std::random_device{}()};
    std::uint64_t a = engine(), b = engine();
    guid->Data1 = static_cast<std::uint32_t>(a >> 32);
    guid->Data2 = static_cast<std::uint16_t>(a >> 16);
    // Keeps 12 random bits and sets the version digit to 4: 0xFABC becomes 0x4ABC.
    guid->Data3 = static_cast<std::uint16_t>((a & 0x0FFF) | 0x4000);
    for (int i = 0; i < 8; ++i) guid->Data4[i] = static_cast<std::uint8_t>(b >> (8 * i));
    // Forces the top two bits to 10, the standard variant: 0xFF becomes 0xBF.
    guid->Data4[0] = static_cast<std::uint8_t>((guid->Data4[0] & 0x3F) | 0x80);
    return S_OK;
}

// malloc(0) may return null, which callers would take for lack of memory, so one byte is requested
// instead.
void* CoTaskMemAlloc(std::size_t size) { return std::malloc(size ? size : 1); }
void CoTaskMemFree(void* p) { std::free(p); }
