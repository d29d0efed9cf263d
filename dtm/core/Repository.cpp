/*
 * Keeps named values in a sorted map behind one lock and moves them to and from a stream. SetItem
 * counts each change, Save notes the count it starts from, and ClearModifiedIfSaved compares the
 * two to decide whether the written image is still current. Load reads into a separate repository
 * first and only then merges.
 */
#include "dtm/core/Repository.h"

#include <stdexcept>

#include "dtm/core/StreamWrapper.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/text/Conversions.h"
#include "dtm/runtime/text/StringUtilities.h"
#include "platform/com/ComError.h"

namespace {

// Fewest bytes of one stored pair: an empty name and a one-byte value.
constexpr ULONGLONG kMinEntryBytes = 4 + 2 + 1;

// Names are keyed by their UTF-16 code units, so that the map's order is the stream's order
// (characters above U+FFFF sort as their surrogates, below U+E000).
std::u16string Units(const _bstr_t& name)
{
    const std::string bytes = CStringUtilities::ToUtf16LE(std::wstring_view(name, name.length()));
    std::u16string units(bytes.size() / 2, u'\0');
    // The low byte comes first: bytes 41 00 give the unit 0x0041. The casts to BYTE keep bytes
    // from 0x80 up from being sign-extended into the high half.
    for (size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<BYTE>(bytes[2 * i]) | static_cast<BYTE>(bytes[2 * i + 1]) << 8);
    return units;
}

_bstr_t Name(const std::u16string& units)
{
    std::string bytes;
    bytes.reserve(units.size() * 2);
    for (char16_t unit : units) {
        bytes.push_back(static_cast<char>(unit & 0xFF));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return _bstr_t(CStringUtilities::FromUtf16LE(bytes));
}

}  // namespace

void CRepository::SetItem(const _bstr_t& name, const VARIANT& value)
{
    // Copying, checking and key building all finish before the lock is taken, so a refused value
    // leaves the map, the flag and the counter untouched.
    _variant_t copy;
    HRESULT hr = VariantCopy(&copy, &value);
    if (SUCCEEDED(hr)) hr = CStreamWrapper::CheckStorable(copy);
    if (FAILED(hr)) _com_issue_error(hr);
    std::u16string key = Units(name);
    CAutoLock lock(lock_);
    entries_[std::move(key)] = std::move(copy);
    modified_ = true;
    ++changes_;
}

_variant_t CRepository::GetItem(const _bstr_t& name)
{
    const std::u16string key = Units(name);
    CAutoLock lock(lock_);
    auto found = entries_.find(key);
    if (found == entries_.end()) throw std::runtime_error("CRepository: Item not found");
    return found->second;
}

void CRepository::Save(CStreamWrapper& stream)
{
    CAutoLock lock(lock_);
    // Taken under the same lock as the entries written below, so the number describes exactly what
    // goes into this image.
    saved_ = changes_;
    stream.WriteDWORD(static_cast<DWORD>(entries_.size()));
    for (const auto& [name, value] : entries_) {
        stream.WriteString(Name(name));
        stream.WriteVariant(value);
    }
}

void CRepository::Load(CStreamWrapper& stream)
{
    const DWORD count = stream.ReadDWORD();
    ULONGLONG remaining = 0;
    // Stops a damaged count before the loop: with 63 bytes left at most 63 / 7 = 9 pairs fit, so a
    // count of 10 is refused. A stream that cannot tell its size skips this test, and the reads
    // themselves then fail at its end.
    if (stream.GetRemainingBytes(remaining) && count > remaining / kMinEntryBytes)
        throw CBaseException(CurrentLocation(), ErrorCode::StreamError,
                             L"Entry count " + CConversions::to_string(static_cast<unsigned long>(count)));
    CRepository loaded;
    for (DWORD i = 0; i < count; ++i) {
        const _bstr_t name = stream.ReadString();
        loaded.entries_[Units(name)] = stream.ReadVariant();
    }
    MergeLoaded(loaded);
}

void CRepository::MergeLoaded(CRepository& loaded)
{
    CAutoLock lock(lock_);
    CAutoLock lockLoaded(loaded.lock_);
    for (auto& [name, value] : loaded.entries_) entries_[name] = std::move(value);
    loaded.entries_.clear();
    modified_ = false;
}

bool CRepository::IsModified()
{
    CAutoLock lock(lock_);
    return modified_;
}

void CRepository::ClearModified()
{
    CAutoLock lock(lock_);
    modified_ = false;
}

void CRepository::ClearModifiedIfSaved()
{
    CAutoLock lock(lock_);
    // With 5 changes at the start of Save and one SetItem during the write, 6 differs from 5 and
    // the flag stays set for the next save.
    if (changes_ == saved_) modified_ = false;
}

size_t CRepository::GetCount()
{
    CAutoLock lock(lock_);
    return entries_.size();
}
