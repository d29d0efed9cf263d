/*
 * Cuts, searches and compares wide texts and carries them through COM streams. The searching and
 * cutting functions work on a View of the text, while WriteToStream takes the full stored length,
 * embedded NULs included. Writing encodes to UTF-16LE and sends a byte count before the bytes;
 * reading checks that count, collects the bytes and decodes them. A failed or short transfer in
 * either direction ends in ThrowStreamError, which builds its message with ReplaceFirst.
 */
#include "dtm/runtime/text/StringUtilities.h"

#include <algorithm>
#include <cwchar>
#include <locale>
#include <stdexcept>

#include "dtm/runtime/text/Conversions.h"

namespace {

constexpr std::wstring_view kBlanks = L"\t\n\r ";
constexpr ULONG kReadChunk = 64 * 1024;

// The text up to its first NUL.
std::wstring_view View(const _bstr_t& text) { return std::wstring_view(static_cast<const wchar_t*>(text)); }

// Lower-casing follows the Unicode tables, not only ASCII, when the runtime has them.
const std::locale& LowerCaseLocale()
{
    // Constructing a named locale throws when the system lacks it, and the classic locale then
    // takes its place. The static is initialised once, so the choice holds from the first call on.
    static const std::locale locale = [] {
        try {
            return std::locale("C.UTF-8");
        } catch (const std::runtime_error&) {
            return std::locale::classic();
        }
    }();
    return locale;
}

[[noreturn]] void ThrowStreamError(const wchar_t* message, HRESULT hr)
{
    _bstr_t text = CStringUtilities::ReplaceFirst(message, L"{0}", CConversions::to_string(static_cast<long>(hr)));
    throw std::runtime_error(text.utf8());
}

void WriteBytes(IStream* stream, const void* bytes, ULONG count)
{
    ULONG written = 0;
    HRESULT hr = stream->Write(bytes, count, &written);
    // A stream may report S_OK yet take fewer bytes; without this line a truncated text would pass
    // as written.
    if (hr == S_OK && written != count) hr = STG_E_MEDIUMFULL;
    if (hr != S_OK)
        ThrowStreamError(L"CStringUtilities::WriteToStream: Failed writing to stream. HRESULT={0}", hr);
}

void ReadBytes(IStream* stream, void* bytes, ULONG count)
{
    ULONG read = 0;
    HRESULT hr = stream->Read(bytes, count, &read);
    // S_FALSE is itself a success code, so the test below compares with S_OK; FAILED would let a
    // short read through.
    if (hr == S_OK && read != count) hr = S_FALSE;
    if (hr != S_OK)
        ThrowStreamError(L"CStringUtilities::ReadFromStream: Failed reading from stream. HRESULT={0}", hr);
}

// Bytes between the stream's position and its end; false when the stream cannot tell.
bool BytesLeft(IStream* stream, ULONGLONG& left)
{
    ULARGE_INTEGER position{};
    STATSTG stat{};
    // Seeking by zero from the current position only asks where the stream stands and moves
    // nothing.
    if (FAILED(stream->Seek(LARGE_INTEGER{0}, STREAM_SEEK_CUR, &position))) return false;
    if (FAILED(stream->Stat(&stat, STATFLAG_NONAME))) return false;
    // A position past the end gives 0, where the unsigned subtraction would wrap to a huge count.
    left = stat.cbSize.QuadPart > position.QuadPart ? stat.cbSize.QuadPart - position.QuadPart : 0;
    return true;
}

}  // namespace

bool CStringUtilities::Compare(const _bstr_t& a, const _bstr_t& b, bool ignoreCase)
{
    if (a.length() != b.length()) return false;
    if (a.length() == 0) return true;
    return (ignoreCase ? ::wcscasecmp(a, b) : std::wcscmp(a, b)) == 0;
}

_bstr_t CStringUtilities::ToLower(const _bstr_t& text)
{
    std::wstring lowered = text.str();
    // Maps in place, one wchar_t to one, so the length stays the same.
    std::use_facet<std::ctype<wchar_t>>(LowerCaseLocale()).tolower(lowered.data(), lowered.data() + lowered.size());
    return _bstr_t(lowered);
}

_bstr_t CStringUtilities::TrimLeft(const _bstr_t& text)
{
    std::wstring_view view = View(text);
    std::size_t first = view.find_first_not_of(kBlanks);
    // A text of blanks alone has no first other character and becomes empty.
    return _bstr_t(first == std::wstring_view::npos ? std::wstring_view() : view.substr(first));
}

_bstr_t CStringUtilities::TrimRight(const _bstr_t& text)
{
    std::wstring_view view = View(text);
    std::size_t last = view.find_last_not_of(kBlanks);
    return _bstr_t(last == std::wstring_view::npos ? std::wstring_view() : view.substr(0, last + 1));
}

_bstr_t CStringUtilities::Trim(const _bstr_t& text) { return TrimLeft(TrimRight(text)); }

_bstr_t CStringUtilities::AfterLast(const _bstr_t& text, const _bstr_t& characters)
{
    std::wstring_view view = View(text);
    // Matches any one of the characters, not their sequence: "a/b.c" with "/." gives "c". Without
    // a match the whole text comes back.
    std::size_t at = view.find_last_of(View(characters));
    return _bstr_t(at == std::wstring_view::npos ? view : view.substr(at + 1));
}

_bstr_t CStringUtilities::BeforeFirst(const _bstr_t& text, const _bstr_t& characters)
{
    std::wstring_view view = View(text);
    std::size_t at = view.find_first_of(View(characters));
    return _bstr_t(at == std::wstring_view::npos ? view : view.substr(0, at));
}

_bstr_t CStringUtilities::Mid(const _bstr_t& text, unsigned int start, unsigned int count)
{
    std::wstring_view view = View(text);
    // Widening start first keeps the sum from wrapping at 32 bits where size_t is larger. From
    // "abcde", start 3 and count 2 give "de", while start 4 and count 2 give an empty text, not
    // the shorter "e". The check also keeps substr from throwing on a start past the end.
    if (std::size_t{start} + count > view.size()) return _bstr_t(L"");
    return _bstr_t(view.substr(start, count));
}

_bstr_t CStringUtilities::ReplaceFirst(const _bstr_t& text, const _bstr_t& search, const _bstr_t& replacement)
{
    std::wstring_view view = View(text);
    std::wstring_view what = View(search);
    std::size_t at = view.find(what);
    if (at == std::wstring_view::npos) return text;
    std::wstring result(view.substr(0, at));
    result += View(replacement);
    result += view.substr(at + what.size());
    return _bstr_t(result);
}

bool CStringUtilities::Contains(const _bstr_t& text, const _bstr_t& part)
{
    return View(text).find(View(part)) != std::wstring_view::npos;
}

bool CStringUtilities::StartsWith(const _bstr_t& text, const _bstr_t& prefix)
{
    return View(text).starts_with(View(prefix));
}

bool CStringUtilities::EndsWith(const _bstr_t& text, const _bstr_t& suffix)
{
    return View(text).ends_with(View(suffix));
}

void CStringUtilities::WriteToStream(const _bstr_t& text, IStream* stream)
{
    if (!stream) throw std::invalid_argument("CStringUtilities::WriteToStream: Stream is null");
    std::string bytes = ToUtf16LE(std::wstring_view(text, text.length()));
    // The header holds 32 bits, so a longer text is refused before anything is written.
    if (bytes.size() > 0xFFFFFFFFu)
        ThrowStreamError(L"CStringUtilities::WriteToStream: Failed writing to stream. HRESULT={0}", STG_E_MEDIUMFULL);
    const auto count = static_cast<std::uint32_t>(bytes.size());
    // Shifting byte by byte fixes the order whatever the machine's own: "AB" is 4 bytes, so the
    // header is 04 00 00 00.
    const BYTE header[4] = {static_cast<BYTE>(count), static_cast<BYTE>(count >> 8), static_cast<BYTE>(count >> 16),
                            static_cast<BYTE>(count >> 24)};
    WriteBytes(stream, header, sizeof header);
    if (count > 0) WriteBytes(stream, bytes.data(), count);
}

_bstr_t CStringUtilities::ReadFromStream(IStream* stream, ULONG maxBytes)
{
    if (!stream) throw std::invalid_argument("CStringUtilities::ReadFromStream: Stream is null");
    BYTE header[4] = {};
    ReadBytes(stream, header, sizeof header);
    // The top byte is widened before its shift, since as an int a value of 0x80 or more would
    // reach the sign bit.
    const ULONG count = header[0] | header[1] << 8 | header[2] << 16 | static_cast<ULONG>(header[3]) << 24;
    if (count == 0) return _bstr_t(L"");
    ULONGLONG left = 0;
    // When BytesLeft cannot tell, only maxBytes limits the count.
    if (count > maxBytes || (BytesLeft(stream, left) && count > left))
        throw std::runtime_error("CStringUtilities::ReadFromStream: Byte count out of range. Count=" +
                                 std::to_string(count));
    // Read in bounded pieces, so that a stream that cannot tell its size still cannot make
    // us allocate more than it delivers.
    std::string bytes;
    // A count of 150000 is read as 65536, 65536 and 18928 bytes.
    for (ULONG done = 0; done < count;) {
        ULONG piece = std::min(kReadChunk, count - done);
        bytes.resize(done + piece);
        ReadBytes(stream, bytes.data() + done, piece);
        done += piece;
    }
    return _bstr_t(FromUtf16LE(bytes));
}

std::string CStringUtilities::ToUtf16LE(std::wstring_view text)
{
    std::string bytes;
    bytes.reserve(text.size() * 2);
    auto unit = [&bytes](std::uint32_t u) {
        bytes.push_back(static_cast<char>(u & 0xFF));
        bytes.push_back(static_cast<char>((u >> 8) & 0xFF));
    };
    for (wchar_t wc : text) {
        auto cp = static_cast<std::uint32_t>(wc);
        // Surrogate pairs reach no further than U+10FFFF, so a larger value becomes the
        // replacement character U+FFFD.
        if (cp > 0x10FFFF) cp = 0xFFFD;
        if (cp < 0x10000) {
            unit(cp);
        } else {
            // U+1F600 leaves 0xF600 here: the upper ten bits 0x3D give D83D, the lower ten bits
            // 0x200 give DE00.
            cp -= 0x10000;
            unit(0xD800 | (cp >> 10));
            unit(0xDC00 | (cp & 0x3FF));
        }
    }
    return bytes;
}

std::wstring CStringUtilities::FromUtf16LE(std::string_view bytes)
{
    std::wstring text;
    const std::size_t units = bytes.size() / 2;
    text.reserve(units);
    auto unit = [&bytes](std::size_t i) {
        return static_cast<std::uint32_t>(static_cast<BYTE>(bytes[2 * i]) | static_cast<BYTE>(bytes[2 * i + 1]) << 8);
    };
    for (std::size_t i = 0; i < units; ++i) {
        std::uint32_t u = unit(i);
        // The bound on i + 1 keeps a high surrogate in the last unit from reading past the end; it
        // is stored alone.
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units) {
            std::uint32_t low = unit(i + 1);
            if (low >= 0xDC00 && low < 0xE000) {
                text.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00)));
                // The low surrogate is already used, so the loop must step over it.
                ++i;
                continue;
            }
        }
        text.push_back(static_cast<wchar_t>(u));
    }
    return text;
}
