/*
 * Implements the VARIANT lifecycle, the calendar form of DATE, conversions between variant types,
 * and the owning wrapper _variant_t. A conversion enters at VariantChangeType, which builds the
 * result in a separate variant and replaces the destination only once that has succeeded, so a
 * failed call leaves the old value in place. Numeric conversions pass through Number, which
 * ReadNumber or ParseNumber fills and ToInteger or ToReal narrows to the target. Text and dates
 * take their own routes through ToText and TextToDate. The plain functions report an HRESULT,
 * while _variant_t turns a failed one into an exception through CheckHr.
 */
#include "platform/com/Variant.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cwctype>
#include <limits>
#include <optional>
#include <utility>

#include "platform/com/ComError.h"

// Overwrites without freeing, so use it only on raw storage or on a variant whose content has been
// handed to someone else. Zeroing llVal covers the eight-byte union, so pointer members read as
// null.
void VariantInit(VARIANT* v)
{
    v->vt = VT_EMPTY;
    v->wReserved1 = v->wReserved2 = v->wReserved3 = 0;
    v->llVal = 0;
}

// Gives up what the variant owns: a string is freed and an interface pointer loses one reference.
// Other types hold plain values and need no release.
HRESULT VariantClear(VARIANT* v)
{
    if (!v) return E_INVALIDARG;
    switch (v->vt) {
    case VT_BSTR: SysFreeString(v->bstrVal); break;
    case VT_UNKNOWN:
        if (v->punkVal) v->punkVal->Release();
        break;
    case VT_DISPATCH:
        if (v->pdispVal) v->pdispVal->Release();
        break;
    default: break;
    }
    // Leaves the variant empty, so clearing it a second time does nothing.
    VariantInit(v);
    return S_OK;
}

namespace {
// The gate for VariantCopy and VariantChangeType. A type added here also needs a case in
// ReadNumber or its own branch in Convert, and one in VariantClear and VariantCopy if it owns
// something.
bool IsKnownType(VARTYPE vt)
{
    switch (vt) {
    case VT_EMPTY: case VT_NULL: case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_DATE:
    case VT_BSTR: case VT_DISPATCH: case VT_ERROR: case VT_BOOL: case VT_UNKNOWN: case VT_I1:
    case VT_UI1: case VT_UI2: case VT_UI4: case VT_I8: case VT_UI8: case VT_INT: case VT_UINT:
        return true;
    default: return false;
    }
}
}  // namespace

// Makes destination an independent owner of the same value. Every failure returns before
// destination is touched, so it then keeps its old content.
HRESULT VariantCopy(VARIANT* destination, const VARIANT* source)
{
    if (!destination || !source) return E_INVALIDARG;
    if (!IsKnownType(source->vt)) return DISP_E_BADVARTYPE;
    if (destination == source) return S_OK;
    VARIANT copy = *source;
    if (source->vt == VT_BSTR && source->bstrVal) {
        // Copying by stored length rather than up to a terminator keeps embedded null characters.
        copy.bstrVal = SysAllocStringLen(source->bstrVal, SysStringLen(source->bstrVal));
        if (!copy.bstrVal) return E_OUTOFMEMORY;
    } else if ((source->vt == VT_UNKNOWN || source->vt == VT_DISPATCH) && source->punkVal) {
        // Both pointer types share the same union storage and IDispatch derives from IUnknown, so
        // punkVal serves for either.
        source->punkVal->AddRef();
    }
    // Cleared only after the new string or reference has been secured, because releasing the old
    // value may drop the last reference to an object that source depends on.
    VariantClear(destination);
    *destination = copy;
    return S_OK;
}

// ---- calendar -------------------------------------------------------------------------------

namespace {
// Days from 1899-12-30 to the given civil date (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    // The year is counted from March, which puts the leap day last; January and February therefore
    // belong to the previous year. For 1900-01-01 y becomes 1899.
    y -= m <= 2;
    // Subtracting 399 first makes the truncating division round down for negative years, so yoe
    // stays within 0 to 399.
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // (153 * k + 2) / 5 is the number of days before month k counted from March: 0, 31, 61, 92 and
    // so on. The -3 is added in unsigned arithmetic and wraps round to m - 3. December 30 gives
    // 275 + 30 - 1 = 304.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // A 400-year era has 146097 days. For 1899-12-30 the era is 4 and doe is 109511, so 584388 +
    // 109511 - 719468 + 25569 gives 0.
    return era * 146097 + static_cast<long long>(doe) - 719468 + 25569;  // 25569: 1899-12-30 .. 1970-01-01
}

// Inverse of DaysFromCivil, undoing the same March-based steps in reverse order. Day 0 gives era
// 4, yoe 299, doy 304 and mp 9, which is 1899-12-30.
void CivilFromDays(long long z, int& y, unsigned& m, unsigned& d)
{
    z += 719468 - 25569;
    const long long era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The quotients take out the leap days so that dividing by 365 yields the year. The last term
    // matters on the final day of an era: 146096 - 100 + 4 - 1 = 145999 gives year 399, where
    // 146000 would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long yy = static_cast<long long>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, so they belong to the next calendar year.
    y = static_cast<int>(yy + (m <= 2));
}

// Needs m from 1 to 12, since it indexes the table. 1900 has a 28-day February, 2000 a 29-day one.
unsigned DaysInMonth(int y, unsigned m)
{
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}
}  // namespace

// Builds the DATE from the calendar fields and ignores wDayOfWeek and wMilliseconds. On failure
// the output is not written.
bool SystemTimeToVariantTime(const SYSTEMTIME* t, DATE* date)
{
    if (!t || !date) return false;
    // The month is tested before DaysInMonth uses it as an index; the short-circuit order keeps
    // the table access in range.
    if (t->wYear < 100 || t->wYear > 9999 || t->wMonth < 1 || t->wMonth > 12 || t->wDay < 1 ||
        t->wDay > DaysInMonth(t->wYear, t->wMonth) || t->wHour > 23 || t->wMinute > 59 || t->wSecond > 59)
        return false;
    double days = static_cast<double>(DaysFromCivil(t->wYear, t->wMonth, t->wDay));
    // For 1899-12-29 06:00 the day is -1 and the fraction 0.25, which is stored as -1.25 and not
    // as -0.75.
    double fraction = (t->wHour * 3600.0 + t->wMinute * 60.0 + t->wSecond) / 86400.0;
    // Before 1899-12-30 the fraction counts away from zero (the integer part is negative).
    *date = days >= 0 ? days + fraction : days - fraction;
    return true;
}

bool VariantTimeToSystemTime(DATE date, SYSTEMTIME* t)
{
    // The range runs from 100-01-01 (-657434) to 9999-12-31 (2958465) with any time of day.
    // Stating it positively and negating it also turns away NaN, for which each comparison is
    // false.
    if (!t || !(date > -657435.0 && date < 2958466.0)) return false;
    // Truncating toward zero and taking the size of the remainder undoes the sign rule for early
    // dates: -1.25 splits into day -1 and 0.25, or 06:00.
    double whole = std::trunc(date);
    double fraction = std::fabs(date - whole);
    // Rounded to the nearest second, because most times of day have no exact binary fraction and
    // truncation could lose a second.
    long long seconds = std::llround(fraction * 86400.0);
    if (seconds >= 86400) {
        seconds -= 86400;
        whole += date >= 0 ? 1 : -1;
    }
    int y;
    unsigned m, d;
    CivilFromDays(static_cast<long long>(whole), y, m, d);
    t->wYear = static_cast<WORD>(y);
    t->wMonth = static_cast<WORD>(m);
    t->wDay = static_cast<WORD>(d);
    long long dayNumber = static_cast<long long>(whole) + 6;  // 1899-12-30 was a Saturday (6)
    // The second modulo keeps the result non-negative for days before the epoch: day -7 gives -1,
    // then 6, a Saturday like day 0.
    t->wDayOfWeek = static_cast<WORD>(((dayNumber % 7) + 7) % 7);
    t->wHour = static_cast<WORD>(seconds / 3600);
    t->wMinute = static_cast<WORD>(seconds / 60 % 60);
    t->wSecond = static_cast<WORD>(seconds % 60);
    t->wMilliseconds = 0;
    return true;
}

// ---- conversions -----------------------------------------------------------------------------

namespace {

// A value read out of a variant, in the widest form of its kind.
struct Number {
    // Tells which one of s, u and r holds the value; the others stay 0. Keeping three forms lets
    // 64-bit integers convert without passing through a double, which is exact only up to 53 bits.
    enum Kind { Signed, Unsigned, Real } kind;
    long long s = 0;
    unsigned long long u = 0;
    double r = 0;
};

// The result points into the caller's text and must not outlive it. Blank text gives an empty
// view.
std::wstring_view Trim(std::wstring_view s)
{
    while (!s.empty() && std::iswspace(s.front())) s.remove_prefix(1);
    while (!s.empty() && std::iswspace(s.back())) s.remove_suffix(1);
    return s;
}

bool EqualsNoCase(std::wstring_view a, std::wstring_view b)
{
    // Equal lengths are also what keeps b[i] in range below.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    return true;
}

// Decimal text without a point or exponent is read as an integer, unsigned unless it starts with a
// minus, so the full unsigned 64-bit range is exact. Other text is read as a double. The whole
// trimmed text must be consumed, so "12abc" is a type mismatch.
HRESULT ParseNumber(std::wstring_view text, Number& n)
{
    std::wstring s(Trim(text));
    if (s.empty()) return DISP_E_TYPEMISMATCH;
    const wchar_t* begin = s.c_str();
    wchar_t* end = nullptr;
    bool integral = s.find_first_of(L".eE") == std::wstring::npos;
    // The parsing functions set errno on a range error but never reset it, so an old value would
    // look like an overflow.
    errno = 0;
    if (integral && s[0] != L'-') {
        unsigned long long v = std::wcstoull(begin, &end, 10);
        if (end == begin || *end) return DISP_E_TYPEMISMATCH;
        if (errno == ERANGE) return DISP_E_OVERFLOW;
        if (s[0] == L'+' && end == begin + 1) return DISP_E_TYPEMISMATCH;
        n = Number{Number::Unsigned, 0, v, 0};
        return S_OK;
    }
    if (integral) {
        long long v = std::wcstoll(begin, &end, 10);
        if (end == begin || *end) return DISP_E_TYPEMISMATCH;
        if (errno == ERANGE) return DISP_E_OVERFLOW;
        n = Number{Number::Signed, v, 0, 0};
        return S_OK;
    }
    double v = std::wcstod(begin, &end);
    if (end == begin || *end || std::isnan(v)) return DISP_E_TYPEMISMATCH;
    // ERANGE is also reported for underflow; testing for infinity as well lets a tiny value such
    // as 1e-400 through as zero or nearly zero.
    if (errno == ERANGE && std::isinf(v)) return DISP_E_OVERFLOW;
    n = Number{Number::Real, 0, 0, v};
    return S_OK;
}

// Widens a numeric variant without loss. VT_EMPTY counts as 0 and a true VT_BOOL as -1. Null,
// strings and interface pointers give nullopt; strings go through ParseNumber instead.
std::optional<Number> ReadNumber(const VARIANT& v)
{
    switch (v.vt) {
    case VT_EMPTY: return Number{Number::Signed, 0, 0, 0};
    case VT_I1: return Number{Number::Signed, v.cVal, 0, 0};
    case VT_I2: return Number{Number::Signed, v.iVal, 0, 0};
    case VT_I4: case VT_ERROR: return Number{Number::Signed, v.lVal, 0, 0};
    case VT_INT: return Number{Number::Signed, v.intVal, 0, 0};
    case VT_I8: return Number{Number::Signed, v.llVal, 0, 0};
    case VT_BOOL: return Number{Number::Signed, v.boolVal ? -1 : 0, 0, 0};
    case VT_UI1: return Number{Number::Unsigned, 0, v.bVal, 0};
    case VT_UI2: return Number{Number::Unsigned, 0, v.uiVal, 0};
    case VT_UI4: return Number{Number::Unsigned, 0, v.ulVal, 0};
    case VT_UINT: return Number{Number::Unsigned, 0, v.uintVal, 0};
    case VT_UI8: return Number{Number::Unsigned, 0, v.ullVal, 0};
    case VT_R4: return Number{Number::Real, 0, 0, v.fltVal};
    case VT_R8: case VT_DATE: return Number{Number::Real, 0, 0, v.dblVal};
    default: return std::nullopt;
    }
}

// Rounds half to even, as the automation conversions do.
double RoundToEven(double r) { return std::nearbyint(r); }

// Narrows to T with a range check, and leaves out unwritten when the value does not fit.
template <class T>
HRESULT ToInteger(const Number& n, T& out)
{
    using L = std::numeric_limits<T>;
    switch (n.kind) {
    case Number::Signed:
        if constexpr (L::is_signed) {
            if (n.s < static_cast<long long>(L::min()) || n.s > static_cast<long long>(L::max())) return DISP_E_OVERFLOW;
        } else {
            // The sign is tested first, since a negative value cast to unsigned would become a
            // huge positive one.
            if (n.s < 0 || static_cast<unsigned long long>(n.s) > static_cast<unsigned long long>(L::max()))
                return DISP_E_OVERFLOW;
        }
        out = static_cast<T>(n.s);
        return S_OK;
    case Number::Unsigned:
        if (n.u > static_cast<unsigned long long>(L::max())) return DISP_E_OVERFLOW;
        out = static_cast<T>(n.u);
        return S_OK;
    case Number::Real: {
        // The range is checked after rounding: for a short, 32767.4 becomes 32767 and fits, while
        // 32767.5 becomes 32768 and overflows. Halves go to the even neighbour, so 2.5 gives 2 and
        // 3.5 gives 4.
        double r = RoundToEven(n.r);
        // The strict test against max + 1 also holds for 64-bit types, whose maximum already
        // rounds up to the next power of two as a double. NaN fails the test and is reported as
        // overflow.
        if (!(r >= static_cast<double>(L::min()) && r < static_cast<double>(L::max()) + 1.0)) return DISP_E_OVERFLOW;
        out = static_cast<T>(r);
        return S_OK;
    }
    }
    return DISP_E_TYPEMISMATCH;
}

double ToReal(const Number& n)
{
    switch (n.kind) {
    case Number::Signed: return static_cast<double>(n.s);
    case Number::Unsigned: return static_cast<double>(n.u);
    case Number::Real: return n.r;
    }
    return 0;
}

// Writes at most the given number of significant digits without trailing zeros, switching to an
// exponent for very large or small values. With 15 digits 1e15 becomes "1E+15".
std::wstring RealToText(double r, int digits)
{
    wchar_t buf[64];
    std::swprintf(buf, 64, L"%.*G", digits, r);
    return buf;
}

// Leaves out the part that carries nothing: 0.5 becomes "12:00:00 PM", 2 becomes "1/1/1900", and
// 2.5 shows both. A date outside the calendar range is written as a plain number.
std::wstring DateToText(DATE date)
{
    SYSTEMTIME t{};
    if (!VariantTimeToSystemTime(date, &t)) return RealToText(date, 15);
    wchar_t buf[64];
    bool hasTime = t.wHour || t.wMinute || t.wSecond;
    // Day 0 stands for a time alone; when the time is midnight as well, the date is shown so that
    // the text is not empty.
    bool hasDate = std::trunc(date) != 0 || !hasTime;
    std::wstring out;
    if (hasDate) {
        std::swprintf(buf, 64, L"%u/%u/%u", t.wMonth, t.wDay, t.wYear);
        out = buf;
    }
    if (hasTime) {
        unsigned h12 = t.wHour % 12 == 0 ? 12 : t.wHour % 12;
        std::swprintf(buf, 64, L"%ls%u:%02u:%02u %ls", hasDate ? L" " : L"", h12, t.wMinute, t.wSecond,
                      t.wHour < 12 ? L"AM" : L"PM");
        out += buf;
    }
    return out;
}

// Accepts "h:m:s" or "h:m", optionally followed by AM or PM. The time fields of t are written only
// after every check has passed.
bool ReadTime(std::wstring_view s, SYSTEMTIME& t)
{
    unsigned h = 0, mi = 0, se = 0;
    int used = 0;
    std::wstring text(s);
    wchar_t ampm[3] = {};
    // Widths bound each field, so that a longer number fails instead of being read modulo 2^32.
    int fields = std::swscanf(text.c_str(), L"%2u:%2u:%2u%n", &h, &mi, &se, &used);
    // %n is stored only when the scan reaches it, so text without seconds has to be scanned again
    // to learn where the time ends.
    if (fields < 3) {
        se = 0;
        fields = std::swscanf(text.c_str(), L"%2u:%2u%n", &h, &mi, &used);
        if (fields < 2) return false;
    }
    std::wstring_view rest = Trim(std::wstring_view(text).substr(static_cast<std::size_t>(used)));
    if (!rest.empty()) {
        if (rest.size() != 2) return false;
        ampm[0] = rest[0];
        ampm[1] = rest[1];
        bool pm = EqualsNoCase(ampm, L"PM");
        if (!pm && !EqualsNoCase(ampm, L"AM")) return false;
        if (h < 1 || h > 12) return false;
        // Hour 12 wraps to 0 before the PM offset is added: 12 AM is 0, 12 PM is 12 and 3 PM is
        // 15.
        h = h % 12 + (pm ? 12 : 0);
    }
    if (h > 23 || mi > 59 || se > 59) return false;
    t.wHour = static_cast<WORD>(h);
    t.wMinute = static_cast<WORD>(mi);
    t.wSecond = static_cast<WORD>(se);
    return true;
}

// Checks only the shape; comparing used with the length refuses trailing characters. An impossible
// day such as 2024-02-30 passes here and is refused by SystemTimeToVariantTime.
bool ReadDate(std::wstring_view s, SYSTEMTIME& t)
{
    std::wstring text(s);
    unsigned a = 0, b = 0, c = 0;
    int used = 0;
    // Widths bound each field, so that a longer number fails instead of being read modulo 2^32.
    if (std::swscanf(text.c_str(), L"%4u-%2u-%2u%n", &a, &b, &c, &used) == 3 && used == static_cast<int>(text.size())) {
        t.wYear = static_cast<WORD>(a), t.wMonth = static_cast<WORD>(b), t.wDay = static_cast<WORD>(c);
        return a <= 9999;
    }
    if (std::swscanf(text.c_str(), L"%2u/%2u/%4u%n", &a, &b, &c, &used) == 3 && used == static_cast<int>(text.size())) {
        t.wMonth = static_cast<WORD>(a), t.wDay = static_cast<WORD>(b), t.wYear = static_cast<WORD>(c);
        return c <= 9999;
    }
    return false;
}

// Splits at the first space or T into a date and a time. "2024-01-15T10:30" gives 45306 for the
// day plus 0.4375 for the time.
HRESULT TextToDate(std::wstring_view text, DATE& date)
{
    std::wstring_view s = Trim(text);
    // Starts at day 0, midnight, so a time alone yields just its fraction: "06:00" gives 0.25.
    SYSTEMTIME t{1899, 12, 0, 30, 0, 0, 0, 0};
    std::size_t space = s.find_first_of(L" T");
    std::wstring_view datePart = s.substr(0, space);
    std::wstring_view timePart = space == std::wstring_view::npos ? std::wstring_view() : Trim(s.substr(space + 1));
    bool dateOk = ReadDate(datePart, t);
    if (!dateOk) {
        // a time alone
        if (!timePart.empty() || !ReadTime(datePart, t)) return DISP_E_TYPEMISMATCH;
    } else if (!timePart.empty() && !ReadTime(timePart, t)) {
        return DISP_E_TYPEMISMATCH;
    }
    return SystemTimeToVariantTime(&t, &date) ? S_OK : DISP_E_TYPEMISMATCH;
}

HRESULT ToText(const VARIANT& v, unsigned short flags, std::wstring& out)
{
    switch (v.vt) {
    case VT_EMPTY: out.clear(); return S_OK;
    case VT_BSTR: out.assign(v.bstrVal ? v.bstrVal : L"", SysStringLen(v.bstrVal)); return S_OK;
    case VT_BOOL:
        out = (flags & VARIANT_ALPHABOOL) ? (v.boolVal ? L"True" : L"False") : (v.boolVal ? L"-1" : L"0");
        return S_OK;
    // Seven digits suit a float's precision: 0.1f reads "0.1", where 15 digits would expose the
    // rounding as 0.100000001490116.
    case VT_R4: out = RealToText(v.fltVal, 7); return S_OK;
    case VT_R8: out = RealToText(v.dblVal, 15); return S_OK;
    case VT_DATE: out = DateToText(v.date); return S_OK;
    default: break;
    }
    std::optional<Number> n = ReadNumber(v);
    if (!n) return DISP_E_TYPEMISMATCH;
    // Real values were handled by the cases above, so only signed and unsigned kinds arrive here.
    out = n->kind == Number::Unsigned ? std::to_wstring(n->u) : std::to_wstring(n->s);
    return S_OK;
}

// Builds the converted value in dst, overwriting whatever was there. The type tag is set only once
// the value is complete, so after a failure dst is empty and needs no clearing.
HRESULT Convert(const VARIANT& src, unsigned short flags, VARTYPE vt, VARIANT& dst)
{
    VariantInit(&dst);
    if (vt == VT_EMPTY) return S_OK;
    if (vt == VT_NULL) {
        if (src.vt != VT_NULL && src.vt != VT_EMPTY) return DISP_E_TYPEMISMATCH;
        dst.vt = VT_NULL;
        return S_OK;
    }
    // Null converts only to VT_EMPTY or VT_NULL, both dealt with above; it is never taken for zero
    // or empty text.
    if (src.vt == VT_NULL) return DISP_E_TYPEMISMATCH;
    if (vt == VT_UNKNOWN || vt == VT_DISPATCH) {
        if (src.vt != VT_UNKNOWN && src.vt != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
        if (!src.punkVal) {
            dst.vt = vt;
            dst.punkVal = nullptr;
            return S_OK;
        }
        void* p = nullptr;
        HRESULT hr = src.punkVal->QueryInterface(vt == VT_UNKNOWN ? IUnknown::iid : IDispatch::iid, &p);
        if (FAILED(hr)) return DISP_E_TYPEMISMATCH;
        dst.vt = vt;
        // QueryInterface has already added the reference that dst now owns, so there is no AddRef
        // here.
        dst.punkVal = static_cast<IUnknown*>(p);
        return S_OK;
    }
    if (src.vt == VT_UNKNOWN || src.vt == VT_DISPATCH) return DISP_E_TYPEMISMATCH;
    if (vt == VT_BSTR) {
        std::wstring text;
        HRESULT hr = ToText(src, flags, text);
        if (FAILED(hr)) return hr;
        dst.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
        if (!dst.bstrVal) return E_OUTOFMEMORY;
        dst.vt = VT_BSTR;
        return S_OK;
    }

    std::optional<Number> n;
    if (src.vt == VT_BSTR) {
        std::wstring_view text(src.bstrVal ? src.bstrVal : L"", SysStringLen(src.bstrVal));
        if (vt == VT_DATE) {
            DATE d = 0;
            HRESULT hr = TextToDate(text, d);
            // The error from the date parse is the one reported when the text is not a number
            // either.
            if (FAILED(hr)) {
                // a number is a date too
                Number num{};
                if (FAILED(ParseNumber(text, num))) return hr;
                d = ToReal(num);
            }
            dst.vt = VT_DATE;
            dst.date = d;
            return S_OK;
        }
        // The words are tried first; other text must be a number, so "0" is false and "2.5" is
        // true.
        if (vt == VT_BOOL) {
            std::wstring_view t = Trim(text);
            if (EqualsNoCase(t, L"true") || EqualsNoCase(t, L"#TRUE#")) {
                dst.vt = VT_BOOL, dst.boolVal = VARIANT_TRUE;
                return S_OK;
            }
            if (EqualsNoCase(t, L"false") || EqualsNoCase(t, L"#FALSE#")) {
                dst.vt = VT_BOOL, dst.boolVal = VARIANT_FALSE;
                return S_OK;
            }
        }
        Number parsed{};
        HRESULT hr = ParseNumber(text, parsed);
        if (FAILED(hr)) return hr;
        n = parsed;
    } else {
        n = ReadNumber(src);
    }
    // The types without a numeric form have returned by now, so this catches a type that
    // IsKnownType accepts but ReadNumber lacks.
    if (!n) return DISP_E_BADVARTYPE;

    HRESULT hr = S_OK;
    switch (vt) {
    case VT_I1: hr = ToInteger(*n, dst.cVal); break;
    case VT_I2: hr = ToInteger(*n, dst.iVal); break;
    case VT_I4: case VT_ERROR: hr = ToInteger(*n, dst.lVal); break;
    case VT_INT: hr = ToInteger(*n, dst.intVal); break;
    case VT_I8: hr = ToInteger(*n, dst.llVal); break;
    case VT_UI1: hr = ToInteger(*n, dst.bVal); break;
    case VT_UI2: hr = ToInteger(*n, dst.uiVal); break;
    case VT_UI4: hr = ToInteger(*n, dst.ulVal); break;
    case VT_UINT: hr = ToInteger(*n, dst.uintVal); break;
    case VT_UI8: hr = ToInteger(*n, dst.ullVal); break;
    case VT_BOOL: dst.boolVal = ToReal(*n) != 0 ? VARIANT_TRUE : VARIANT_FALSE; break;
    case VT_R8: case VT_DATE: dst.dblVal = ToReal(*n); break;
    case VT_R4: {
        double r = ToReal(*n);
        // Only finite values too large for a float are refused; infinities carry over as they are.
        if (std::isfinite(r) && std::fabs(r) > std::numeric_limits<float>::max()) return DISP_E_OVERFLOW;
        dst.fltVal = static_cast<float>(r);
        break;
    }
    default: return DISP_E_BADVARTYPE;
    }
    if (FAILED(hr)) return hr;
    // Same limits as VariantTimeToSystemTime, so a number that becomes a date here has a calendar
    // form; NaN is refused too.
    if (vt == VT_DATE && !(dst.dblVal > -657435.0 && dst.dblVal < 2958466.0)) return DISP_E_OVERFLOW;
    dst.vt = vt;
    return S_OK;
}
}  // namespace

// Source may be destination because the result is complete, with its own string or reference,
// before destination is cleared.
HRESULT VariantChangeType(VARIANT* destination, const VARIANT* source, unsigned short flags, VARTYPE vt)
{
    if (!destination || !source) return E_INVALIDARG;
    if (!IsKnownType(vt) || !IsKnownType(source->vt)) return DISP_E_BADVARTYPE;
    VARIANT result;
    if (vt == source->vt) {
        VariantInit(&result);
        HRESULT hr = VariantCopy(&result, source);
        if (FAILED(hr)) return hr;
    } else {
        HRESULT hr = Convert(*source, flags, vt, result);
        if (FAILED(hr)) return hr;
    }
    // The result's ownership passes to destination by the plain copy that follows, so result
    // itself must not be cleared.
    VariantClear(destination);
    *destination = result;
    return S_OK;
}

// ---- _variant_t ------------------------------------------------------------------------------

namespace {
void CheckHr(HRESULT hr)
{
    if (FAILED(hr)) _com_issue_error(hr);
}
}  // namespace

_variant_t::_variant_t(const VARIANT& v)
{
    VariantInit(this);
    CheckHr(VariantCopy(this, &v));
}
_variant_t::_variant_t(const _variant_t& v) : _variant_t(static_cast<const VARIANT&>(v)) {}
// Takes the content over bit by bit; v must then be emptied, or both destructors would free the
// same string or reference.
_variant_t::_variant_t(_variant_t&& v) noexcept
{
    *static_cast<VARIANT*>(this) = v;
    VariantInit(&v);
}
_variant_t::_variant_t(bool value) { VariantInit(this), vt = VT_BOOL, boolVal = value ? VARIANT_TRUE : VARIANT_FALSE; }
// Any type other than VT_BOOL gives VT_I2. For VT_BOOL a nonzero value is normalised to
// VARIANT_TRUE, which is -1.
_variant_t::_variant_t(short value, VARTYPE type)
{
    VariantInit(this);
    if (type == VT_BOOL)
        vt = VT_BOOL, boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
    else
        vt = VT_I2, iVal = value;
}
_variant_t::_variant_t(long value, VARTYPE type)
{
    VariantInit(this);
    vt = type == VT_ERROR ? VT_ERROR : VT_I4;
    lVal = static_cast<LONG>(value);
}
_variant_t::_variant_t(int value) { VariantInit(this), vt = VT_I4, lVal = value; }
_variant_t::_variant_t(unsigned int value) { VariantInit(this), vt = VT_UI4, ulVal = value; }
_variant_t::_variant_t(unsigned long value) { VariantInit(this), vt = VT_UI4, ulVal = static_cast<ULONG>(value); }
_variant_t::_variant_t(unsigned char value) { VariantInit(this), vt = VT_UI1, bVal = value; }
_variant_t::_variant_t(long long value) { VariantInit(this), vt = VT_I8, llVal = value; }
_variant_t::_variant_t(unsigned long long value) { VariantInit(this), vt = VT_UI8, ullVal = value; }
_variant_t::_variant_t(float value) { VariantInit(this), vt = VT_R4, fltVal = value; }
// DATE is a double in the same union, so dblVal holds the value for both types.
_variant_t::_variant_t(double value, VARTYPE type)
{
    VariantInit(this);
    vt = type == VT_DATE ? VT_DATE : VT_R8;
    dblVal = value;
}
_variant_t::_variant_t(const wchar_t* text) : _variant_t(_bstr_t(text)) {}
_variant_t::_variant_t(const char* text) : _variant_t(_bstr_t(text)) {}
_variant_t::_variant_t(const std::wstring& text) : _variant_t(_bstr_t(text)) {}
_variant_t::_variant_t(const _bstr_t& text)
{
    VariantInit(this);
    // The destructor frees this string, so the variant has to hold a copy of its own.
    bstrVal = text.copy();
    vt = VT_BSTR;
}
// With addRef false the variant takes over a reference the caller already holds; either way one
// Release follows when it is cleared.
_variant_t::_variant_t(IUnknown* unknown, bool addRef)
{
    VariantInit(this);
    vt = VT_UNKNOWN;
    punkVal = unknown;
    if (unknown && addRef) unknown->AddRef();
}

// If the copy fails this throws and the previous value is kept.
_variant_t& _variant_t::operator=(const VARIANT& v)
{
    CheckHr(VariantCopy(this, &v));
    return *this;
}
// The cast selects the VARIANT overload; without it the operator would call itself forever.
_variant_t& _variant_t::operator=(const _variant_t& v) { return *this = static_cast<const VARIANT&>(v); }
_variant_t& _variant_t::operator=(_variant_t&& v) noexcept
{
    // Clearing first would destroy the value if a variant were moved onto itself.
    if (this != &v) {
        VariantClear(this);
        *static_cast<VARIANT*>(this) = v;
        VariantInit(&v);
    }
    return *this;
}

// Without a source it converts in place; on failure it throws and the value is unchanged.
void _variant_t::ChangeType(VARTYPE type, const _variant_t* source)
{
    CheckHr(VariantChangeType(this, source ? source : this, 0, type));
}
// Takes ownership without copying and leaves v empty, so the caller must not free the content it
// passed in.
void _variant_t::Attach(VARIANT& v)
{
    VariantClear(this);
    *static_cast<VARIANT*>(this) = v;
    VariantInit(&v);
}
// The returned plain VARIANT has no destructor, so the caller must pass it to VariantClear or
// attach it elsewhere.
VARIANT _variant_t::Detach() noexcept
{
    VARIANT v = *this;
    VariantInit(this);
    return v;
}
// Meant for output parameters: the callee overwrites the slot without freeing it, so the old value
// has to go first.
VARIANT* _variant_t::GetAddress()
{
    VariantClear(this);
    return this;
}

namespace {
// Converts into a separate variant, which lets the reading operators stay const; its destructor
// cleans up if CheckHr throws.
_variant_t Converted(const VARIANT& v, VARTYPE type)
{
    _variant_t out;
    CheckHr(VariantChangeType(&out, &v, 0, type));
    return out;
}
}  // namespace

// The temporary frees its string at the end of this expression, so the true argument asks _bstr_t
// for a copy.
_variant_t::operator _bstr_t() const { return _bstr_t(Converted(*this, VT_BSTR).bstrVal, true); }
// Goes through ToInteger, so 2.5 reads as 2 and an empty variant as 0, while null or an
// out-of-range value throws.
_variant_t::operator long() const { return Converted(*this, VT_I4).lVal; }
_variant_t::operator double() const { return Converted(*this, VT_R8).dblVal; }
_variant_t::operator bool() const { return Converted(*this, VT_BOOL).boolVal != VARIANT_FALSE; }
std::wstring _variant_t::str() const { return static_cast<_bstr_t>(*this).str(); }
