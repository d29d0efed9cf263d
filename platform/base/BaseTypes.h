// The basic types every platform layer shares: the integer names, HRESULT and its codes, GUIDs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using ULONG = std::uint32_t;
using LONG = std::int32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using CHAR = char;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using BOOL = int;
using LCID = std::uint32_t;
using HRESULT = std::int32_t;
using OLECHAR = wchar_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using LPCWSTR = const wchar_t*;
using LPWSTR = wchar_t*;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Only the sign bit decides, so S_FALSE (1) counts as success too.
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
constexpr HRESULT MAKE_HRESULT(unsigned severity, unsigned facility, unsigned code)
{
    // The parts are not masked, so a code must fit in 16 bits or it runs into the facility.
    // Severity 1, facility 4 and code 0x200 give 0x80040200.
    return static_cast<HRESULT>((severity << 31) | (facility << 16) | code);
}
constexpr unsigned HRESULT_CODE(HRESULT hr) { return static_cast<unsigned>(hr) & 0xFFFFu; }
// The cast to unsigned keeps the sign bit from being copied down by the shift: 0x80070057 becomes
// 0x8007, and the mask leaves 7.
constexpr unsigned HRESULT_FACILITY(HRESULT hr) { return (static_cast<unsigned>(hr) >> 16) & 0x1FFFu; }

constexpr unsigned FACILITY_ITF = 4;
constexpr unsigned FACILITY_WIN32 = 7;

// A Win32 error number as HRESULT (0x8007xxxx).
constexpr HRESULT HRESULT_FROM_WIN32(unsigned long error)
{
    // Zero stays S_OK instead of becoming the failure 0x80070000. Only the low 16 bits of the
    // error are kept: 2 gives 0x80070002, while an HRESULT passed by mistake, such as 0x80040154,
    // would lose its facility and become 0x80070154.
    return error == 0 ? 0 : static_cast<HRESULT>((error & 0xFFFFu) | (FACILITY_WIN32 << 16) | 0x80000000u);
}

// The failure codes exceed the largest signed 32-bit value, so each literal goes through the
// unsigned type and comes out as a negative HRESULT.
#define QUILLON_HR(x) static_cast<HRESULT>(static_cast<std::uint32_t>(x))
constexpr HRESULT S_OK = 0;
// A success code that differs from S_OK: a caller who needs to tell them apart must compare with
// S_OK, as SUCCEEDED accepts both.
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = QUILLON_HR(0x80004001);
constexpr HRESULT E_NOINTERFACE = QUILLON_HR(0x80004002);
constexpr HRESULT E_POINTER = QUILLON_HR(0x80004003);
constexpr HRESULT E_ABORT = QUILLON_HR(0x80004004);
constexpr HRESULT E_FAIL = QUILLON_HR(0x80004005);
constexpr HRESULT E_UNEXPECTED = QUILLON_HR(0x8000FFFF);
// This code and the next three carry facility 7, so they equal converted Win32 errors:
// HRESULT_FROM_WIN32(87) is E_INVALIDARG.
constexpr HRESULT E_ACCESSDENIED = QUILLON_HR(0x80070005);
constexpr HRESULT E_HANDLE = QUILLON_HR(0x80070006);
constexpr HRESULT E_OUTOFMEMORY = QUILLON_HR(0x8007000E);
constexpr HRESULT E_INVALIDARG = QUILLON_HR(0x80070057);
constexpr HRESULT CLASS_E_NOAGGREGATION = QUILLON_HR(0x80040110);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = QUILLON_HR(0x80040111);
constexpr HRESULT REGDB_E_READREGDB = QUILLON_HR(0x80040150);
constexpr HRESULT REGDB_E_WRITEREGDB = QUILLON_HR(0x80040151);
constexpr HRESULT REGDB_E_KEYMISSING = QUILLON_HR(0x80040152);
constexpr HRESULT REGDB_E_CLASSNOTREG = QUILLON_HR(0x80040154);
constexpr HRESULT CO_E_NOTINITIALIZED = QUILLON_HR(0x800401F0);
constexpr HRESULT CO_E_CLASSSTRING = QUILLON_HR(0x800401F3);
constexpr HRESULT CO_E_DLLNOTFOUND = QUILLON_HR(0x800401F8);
constexpr HRESULT CO_E_ERRORINDLL = QUILLON_HR(0x800401F9);
constexpr HRESULT CO_E_OBJNOTCONNECTED = QUILLON_HR(0x800401FD);
constexpr HRESULT RPC_E_CHANGED_MODE = QUILLON_HR(0x80010106);
constexpr HRESULT RPC_E_WRONG_THREAD = QUILLON_HR(0x8001010E);
constexpr HRESULT RPC_E_DISCONNECTED = QUILLON_HR(0x80010108);
constexpr HRESULT DISP_E_TYPEMISMATCH = QUILLON_HR(0x80020005);
constexpr HRESULT DISP_E_OVERFLOW = QUILLON_HR(0x8002000A);
constexpr HRESULT DISP_E_BADVARTYPE = QUILLON_HR(0x80020008);
constexpr HRESULT STG_E_INVALIDFUNCTION = QUILLON_HR(0x80030001);
constexpr HRESULT STG_E_FILENOTFOUND = QUILLON_HR(0x80030002);
constexpr HRESULT STG_E_ACCESSDENIED = QUILLON_HR(0x80030005);
constexpr HRESULT STG_E_INVALIDPOINTER = QUILLON_HR(0x80030009);
constexpr HRESULT STG_E_MEDIUMFULL = QUILLON_HR(0x80030070);
constexpr HRESULT STG_E_READFAULT = QUILLON_HR(0x8003001E);
constexpr HRESULT STG_E_WRITEFAULT = QUILLON_HR(0x8003001D);
constexpr HRESULT STG_E_SEEKERROR = QUILLON_HR(0x80030019);
constexpr HRESULT STG_E_INVALIDPARAMETER = QUILLON_HR(0x80030057);
constexpr HRESULT STG_E_CANTSAVE = QUILLON_HR(0x80030103);
// These four are plain Win32 error numbers, not HRESULTs. SUCCEEDED(122) would be true, so convert
// them first: 122 becomes 0x8007007A.
constexpr unsigned long ERROR_INSUFFICIENT_BUFFER = 122;
constexpr unsigned long ERROR_FILE_NOT_FOUND = 2;
constexpr unsigned long ERROR_PATH_NOT_FOUND = 3;
constexpr unsigned long ERROR_ALREADY_EXISTS = 183;
#undef QUILLON_HR

// The fields fill 16 bytes without padding (4 + 2 + 2 + 8), and the default values make a GUID
// declared without an initializer all zero.
struct GUID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};

    friend constexpr bool operator==(const GUID& a, const GUID& b)
    {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
        // A loop in place of std::memcmp, which cannot run in a constant expression.
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i]) return false;
        return true;
    }
    friend constexpr bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
    friend bool operator<(const GUID& a, const GUID& b);
};
using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

constexpr GUID GUID_NULL{};

namespace quillon::com::detail {
// Reaching the throw during constant evaluation is a compile error, so a bad digit in a constexpr
// GUID stops the build. In a call evaluated at run time it throws a const char*.
constexpr int HexDigit(char c)
{
    return (c >= '0' && c <= '9') ? c - '0'
         : (c >= 'a' && c <= 'f') ? c - 'a' + 10
         : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                  : throw "bad hex digit in GUID literal";
}
// Reads n hex digits, most significant first: "1A" gives 1, then (1 << 4) | 10 = 26. Up to 16
// digits fit in the result.
constexpr std::uint64_t HexField(const char* s, int n)
{
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 4) | static_cast<std::uint64_t>(HexDigit(s[i]));
    return v;
}
}  // namespace quillon::com::detail

// A GUID from its 36-character text "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", at compile time.
constexpr GUID MakeGuid(const char (&s)[37])
{
    using quillon::com::detail::HexField;
    // The parameter type already fixes the length at 36 characters plus the terminating null; this
    // checks that the dashes are where the offsets below expect them.
    if (s[8] != '-' || s[13] != '-' || s[18] != '-' || s[23] != '-') throw "bad GUID literal";
    GUID g{};
    g.Data1 = static_cast<std::uint32_t>(HexField(s, 8));
    g.Data2 = static_cast<std::uint16_t>(HexField(s + 9, 4));
    g.Data3 = static_cast<std::uint16_t>(HexField(s + 14, 4));
    // The fourth group (offset 19) fills the first two bytes and the last group (offset 24) the
    // other six, in text order; the last pass reads characters 34 and 35.
    g.Data4[0] = static_cast<std::uint8_t>(HexField(s + 19, 2));
    g.Data4[1] = static_cast<std::uint8_t>(HexField(s + 21, 2));
    for (int i = 0; i < 6; ++i) g.Data4[2 + i] = static_cast<std::uint8_t>(HexField(s + 24 + 2 * i, 2));
    return g;
}

// The interface id of an interface type: every interface declares `static constexpr IID iid`.
template <class I>
constexpr const IID& uuidof()
{
    // The reference is to the interface's static member, so it stays valid for the whole program.
    // A type without an iid member does not compile.
    return I::iid;
}

// Must be declared before an unordered container keyed by GUID is instantiated; the container
// pairs it with operator== above.
template <>
struct std::hash<GUID> {
    std::size_t operator()(const GUID& g) const noexcept;
};
