/*
 * Keeps a project's entries in memory and turns them into one checksummed block of bytes and back.
 * Serialize writes through Writer and Parse reads through Reader, so both must take the fields in
 * the same order. SaveTo hands the serialized bytes to ReplaceFile; LoadFrom reads the file,
 * parses it and puts the path before a parsing error. Tags are unique: Put replaces the entry with
 * the same tag, and Parse refuses a file that repeats one. SaveObject and LoadObject move a DTM's
 * own data between the object and plain bytes by way of a memory stream.
 */
#include "frame/Project.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "frame/FrameError.h"
#include "frame/Text.h"
#include "platform/com/Bstr.h"
#include "platform/com/Guid.h"
#include "platform/fdt/IPersistStreamInit.h"
#include "platform/win32/FileReplace.h"

namespace frame {

namespace {

constexpr std::array<std::uint8_t, 8> kMagic{'Q', 'F', 'R', 'M', 'P', 'R', 'O', 'J'};
constexpr std::size_t kHeaderBytes = kMagic.size() + 4 + 4;
constexpr std::size_t kChecksumBytes = 4;
// An entry with an empty tag and an empty stream: two counts and the class id, 24 bytes. Format 2
// adds a record to that, so this is a lower bound for both formats.
constexpr std::size_t kSmallestEntry = 4 + 16 + 4;

constexpr std::array<std::uint32_t, 256> MakeCrcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        // One step per bit, lowest first: the bit shifted out decides whether the bit-reversed
        // polynomial is mixed in.
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}
constexpr auto kCrcTable = MakeCrcTable();

// The usual CRC-32, started from all ones and inverted at the end: the text 123456789 gives
// 0xCBF43926. A change to either step would make existing project files fail their checksum.
std::uint32_t Crc32(std::span<const std::uint8_t> bytes)
{
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes) crc = kCrcTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

class Writer {
public:
    void U32(std::uint32_t v)
    {
        // Lowest byte first, whatever the machine's own order: 0x01020304 becomes 04 03 02 01.
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void U16(std::uint16_t v)
    {
        bytes_.push_back(static_cast<std::uint8_t>(v));
        bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void Raw(std::span<const std::uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
    void Counted(std::span<const std::uint8_t> b)
    {
        U32(static_cast<std::uint32_t>(b.size()));
        Raw(b);
    }
    void Guid(const GUID& g)
    {
        U32(g.Data1);
        U16(g.Data2);
        U16(g.Data3);
        Raw(g.Data4);
    }
    ByteVector& Bytes() { return bytes_; }

private:
    ByteVector bytes_;
};

class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> bytes) : rest_(bytes) {}

    std::span<const std::uint8_t> Take(std::size_t n)
    {
        // Comparing with what is left, instead of adding n to a position, cannot overflow even for
        // a garbled count near 4 GiB. The part returned is a view of the input, not a copy.
        if (n > rest_.size()) throw FrameError("the project file is truncated");
        auto part = rest_.first(n);
        rest_ = rest_.subspan(n);
        return part;
    }
    std::uint32_t U32()
    {
        auto b = Take(4);
        // Each byte is widened to unsigned before the shift, so a top byte of 0x80 or more does
        // not end up in the sign bit of an int.
        return std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 | std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24;
    }
    std::uint16_t U16()
    {
        auto b = Take(2);
        return static_cast<std::uint16_t>(b[0] | b[1] << 8);
    }
    std::span<const std::uint8_t> Counted() { return Take(U32()); }
    GUID Guid()
    {
        GUID g;
        g.Data1 = U32();
        g.Data2 = U16();
        g.Data3 = U16();
        std::memcpy(g.Data4, Take(8).data(), 8);
        return g;
    }
    std::size_t Left() const { return rest_.size(); }
    // ReadFrom has to move rest_ past the record, because the next entry is read from there.
    KnownValues Known() { return KnownValues::ReadFrom(rest_); }

private:
    std::span<const std::uint8_t> rest_;
};

std::span<const std::uint8_t> AsBytes(const std::string& s)
{
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string Utf8Path(const std::wstring& path) { return WideToUtf8(path); }

// The project file: the 8 bytes "QFRMPROJ", the 32-bit format version, the 32-bit entry count,
// the entries, and a CRC-32 of everything before it; numbers are little-endian. An entry is its
// tag (a 32-bit byte count and UTF-8), its class id (16 bytes: Data1 and Data2, Data3 as numbers,
// Data4 as it is) and its stream (a 32-bit byte count and the bytes); in format 2 the record of
// its known values follows (KnownValues: a 32-bit count, 0xFFFFFFFF for no record, and a 32-bit
// parameter id each, -1 for every value). Format 1 entries end with the stream: they keep no record.
ProjectEntry ReadEntry(Reader& in, std::uint32_t version)
{
    ProjectEntry entry;
    auto tag = in.Counted();
    entry.tag = Utf8ToWide(std::string(tag.begin(), tag.end()));
    entry.classId = in.Guid();
    auto stream = in.Counted();
    entry.stream.assign(stream.begin(), stream.end());
    if (version != Project::kFirstFormat) entry.knownValues = in.Known();
    return entry;
}

}  // namespace

void Project::Put(ProjectEntry entry, Record record)
{
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const ProjectEntry& e) { return e.tag == entry.tag; });
    // Has to come before the assignment below, which overwrites the stored record it copies.
    // Whatever record the caller left in the entry is dropped here.
    if (record == Record::Kept) entry.knownValues = it != entries_.end() ? it->knownValues : KnownValues();
    if (it != entries_.end()) *it = std::move(entry);
    else entries_.push_back(std::move(entry));
}

std::uint32_t Project::FormatVersion() const
{
    // One recorded entry is enough to put the whole file in format 2; the others then write that
    // they have no record.
    const bool recorded =
        std::any_of(entries_.begin(), entries_.end(), [](const ProjectEntry& e) { return e.knownValues.Recorded(); });
    return recorded ? kFormatVersion : kFirstFormat;
}

const ProjectEntry* Project::Find(const std::wstring& tag) const
{
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const ProjectEntry& e) { return e.tag == tag; });
    // The pointer leads into entries_, so a later Put or Remove can leave it dangling.
    return it == entries_.end() ? nullptr : &*it;
}

bool Project::Remove(const std::wstring& tag)
{
    return std::erase_if(entries_, [&](const ProjectEntry& e) { return e.tag == tag; }) > 0;
}

ByteVector Project::Serialize() const
{
    Writer out;
    out.Raw(kMagic);
    // The oldest format that holds what is saved: an earlier frame opens a project without records.
    const std::uint32_t version = FormatVersion();
    out.U32(version);
    out.U32(static_cast<std::uint32_t>(entries_.size()));
    for (const ProjectEntry& entry : entries_) {
        if (entry.stream.size() > kSizeLimit) throw FrameError("the stream of a DTM is too large for the project");
        out.Counted(AsBytes(WideToUtf8(entry.tag)));
        out.Guid(entry.classId);
        out.Counted(entry.stream);
        if (version != kFirstFormat) entry.knownValues.AppendTo(out.Bytes());
    }
    if (out.Bytes().size() + kChecksumBytes > kSizeLimit) throw FrameError("the project is too large");
    // The checksum is computed before U32 appends it, so it covers everything but itself.
    out.U32(Crc32(out.Bytes()));
    return std::move(out.Bytes());
}

Project Project::Parse(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty()) throw FrameError("the file is empty");
    // A file shorter than the magic is compared as far as it goes: "QFR" passes here and is called
    // truncated below, while "ABC" is not a project file.
    const std::size_t known = std::min(bytes.size(), kMagic.size());
    if (!std::equal(kMagic.begin(), kMagic.begin() + known, bytes.begin())) throw FrameError("not a project file");
    // At least 20 bytes, the size of a project without entries: 16 of header and 4 of checksum.
    // The subtraction below relies on it.
    if (bytes.size() < kHeaderBytes + kChecksumBytes) throw FrameError("the project file is truncated");
    auto body = bytes.first(bytes.size() - kChecksumBytes);
    Reader checksum(bytes.last(kChecksumBytes));
    // Checked before any field is used, so damage is reported as damage and not as an odd version
    // or count.
    if (checksum.U32() != Crc32(body)) throw FrameError("the project file is damaged or truncated (checksum mismatch)");

    Reader in(body);
    in.Take(kMagic.size());
    const std::uint32_t version = in.U32();
    if (version != kFormatVersion && version != kFirstFormat)
        throw FrameError("project file format " + std::to_string(version) + " is not supported");
    const std::uint32_t count = in.U32();
    // With 50 bytes left, at most 50 / 24 = 2 entries can fit, so a count of 3 is refused before
    // the loop starts.
    if (count > in.Left() / kSmallestEntry) throw FrameError("the project file is damaged (entry count)");
    Project project;
    for (std::uint32_t i = 0; i < count; ++i) {
        ProjectEntry entry = ReadEntry(in, version);
        if (project.Find(entry.tag)) throw FrameError("the project file is damaged (a tag appears twice)");
        project.entries_.push_back(std::move(entry));
    }
    if (in.Left() != 0) throw FrameError("the project file is damaged (bytes after the last entry)");
    return project;
}

void Project::SaveTo(const std::wstring& path, const Replacement& replacement) const
{
    // Serialize runs before the call, so a project over the size limit throws while the file is
    // still untouched.
    ReplaceFile(path, Serialize(), replacement);
}

void ReplaceFile(const std::wstring& path, std::span<const std::uint8_t> bytes, const Replacement& replacement)
{
    if (const std::string why = ReplaceFileContents(Utf8Path(path), bytes, replacement); !why.empty())
        throw FrameError("cannot write " + PrintableText(Utf8Path(path)) + ": " + why);
}

void ReplaceFile(const FileTarget& target, std::span<const std::uint8_t> bytes, const Replacement& replacement)
{
    if (const std::string why = ReplaceFileContents(target, bytes, replacement); !why.empty())
        throw FrameError("cannot write " + PrintableText(target.path) + ": " + why);
}

void RefuseUnwritable(const std::string& path) { RefuseUnwritable(FindFileTarget(path), path); }

void RefuseUnwritable(const FileTarget& target, const std::string& path)
{
    if (const std::string why = WhyNotReplaceable(target); !why.empty())
        throw FrameError("cannot write " + PrintableText(path) + ": " + why);
}

Project Project::LoadFrom(const std::wstring& path)
{
    ComPtr<IStream> file;
    // Stays outside the try, since this message names the path already and would get it twice.
    ThrowIfFailed(CreateFileStream(path, STGM_READ, &file), "cannot open the project " + PrintableText(Utf8Path(path)));
    try {
        return Parse(ReadToEnd(file, kSizeLimit));
    } catch (const FrameError& e) {
        throw FrameError(PrintableText(Utf8Path(path)) + ": " + e.what());
    }
}

ByteVector SaveObject(IPersistStreamInit* object, bool clearDirty)
{
    ComPtr<IStream> memory;
    ThrowIfFailed(CreateMemoryStream(&memory), "cannot create a memory stream");
    // TRUE lets the object count itself as unchanged from here on, so it belongs to a save whose
    // bytes the caller keeps.
    ThrowIfFailed(object->Save(memory, clearDirty ? TRUE : FALSE), "the DTM could not save its data");
    // Save leaves the position behind the last byte written; without the rewind the read would
    // start there and miss the data.
    Rewind(memory);
    return ReadToEnd(memory, Project::kSizeLimit);
}

void LoadObject(IPersistStreamInit* object, std::span<const std::uint8_t> stream)
{
    ComPtr<IStream> memory;
    ThrowIfFailed(CreateMemoryStream(&memory), "cannot create a memory stream");
    WriteAll(memory, stream);
    // Load reads from the current position, which WriteAll has moved to the end.
    Rewind(memory);
    ThrowIfFailed(object->Load(memory), "the DTM could not load its data");
}

}  // namespace frame
