// VARIANT with the types the system stores or passes, and conversions between them and text.
#pragma once

#include <string>

#include "platform/base/SystemTime.h"
#include "platform/com/Bstr.h"
#include "platform/com/Unknown.h"

using VARTYPE = unsigned short;
using VARIANT_BOOL = short;
using DATE = double;  // days since 1899-12-30, fraction = time of day
using SCODE = LONG;

constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

enum VARENUM : VARTYPE {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_DATE = 7,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_UNKNOWN = 13,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
};

// VariantChangeType flags.
constexpr unsigned short VARIANT_NOVALUEPROP = 0x1;
constexpr unsigned short VARIANT_ALPHABOOL = 0x2;  // bool to text as "True"/"False" instead of "-1"/"0"

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1, wReserved2, wReserved3;
    union {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        float fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        DATE date;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        CHAR cVal;
        USHORT uiVal;
        ULONG ulVal;
        ULONGLONG ullVal;
        int intVal;
        unsigned int uintVal;
    };
};
using VARIANTARG = VARIANT;

void VariantInit(VARIANT* v);
HRESULT VariantClear(VARIANT* v);
HRESULT VariantCopy(VARIANT* destination, const VARIANT* source);
// Converts source into destination (which may be the same variant). Numbers overflow with
// DISP_E_OVERFLOW; text that is not a value of the target type gives DISP_E_TYPEMISMATCH.
// Text is read and written in the invariant (C) form: "." decimal point, dates as
// "YYYY-MM-DD" or "M/D/YYYY" with an optional "hh:mm:ss".
HRESULT VariantChangeType(VARIANT* destination, const VARIANT* source, unsigned short flags, VARTYPE vt);

// Calendar form of DATE.
bool VariantTimeToSystemTime(DATE date, SYSTEMTIME* time);
bool SystemTimeToVariantTime(const SYSTEMTIME* time, DATE* date);

// Owner of one VARIANT.
class _com_error;
class _variant_t : public VARIANT {
public:
    _variant_t() noexcept { VariantInit(this); }
    _variant_t(const VARIANT& v);
    _variant_t(const _variant_t& v);
    _variant_t(_variant_t&& v) noexcept;
    _variant_t(bool value);
    _variant_t(short value, VARTYPE vt = VT_I2);
    _variant_t(long value, VARTYPE vt = VT_I4);  // VT_I4 or VT_ERROR
    _variant_t(int value);
    _variant_t(unsigned int value);
    _variant_t(unsigned long value);
    _variant_t(unsigned char value);
    _variant_t(long long value);
    _variant_t(unsigned long long value);
    _variant_t(float value);
    _variant_t(double value, VARTYPE vt = VT_R8);  // VT_R8 or VT_DATE
    _variant_t(const wchar_t* text);
    _variant_t(const char* text);
    _variant_t(const std::wstring& text);
    _variant_t(const _bstr_t& text);
    _variant_t(IUnknown* unknown, bool addRef = true);
    ~_variant_t() { VariantClear(this); }

    _variant_t& operator=(const VARIANT& v);
    _variant_t& operator=(const _variant_t& v);
    _variant_t& operator=(_variant_t&& v) noexcept;

    void Clear() { VariantClear(this); }
    // Throws _com_error when the conversion fails.
    void ChangeType(VARTYPE vt, const _variant_t* source = nullptr);
    void Attach(VARIANT& v);
    VARIANT Detach() noexcept;
    VARIANT* GetAddress();  // clears and hands out the slot

    // Converting reads; each throws _com_error when the value does not convert.
    operator _bstr_t() const;
    operator long() const;
    operator double() const;
    operator bool() const;
    std::wstring str() const;
};
