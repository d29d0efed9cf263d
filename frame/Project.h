// The frame's project: every DTM instance of the project with its system tag, its class and the
// persistence stream it last saved.
//
// The project file is binary: the 8 bytes "QFRMPROJ", the 32-bit format version, the 32-bit
// entry count, each entry (tag as 32-bit byte count and UTF-8, the class id as 16 bytes, the
// stream as 32-bit byte count and bytes, then the known values as a 32-bit count, 0xFFFFFFFF for
// none, and a 32-bit parameter id each), and a CRC-32 of everything before it; numbers are
// little-endian. Files of the first format, whose entries end with the stream, are read too. A
// file that is truncated, garbled or of another kind is refused with a FrameError and nothing of
// it is used. Saving writes a temporary file beside the target, flushes it to the disk and
// renames it over the target, so the previous project survives any failure on the way.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "frame/StreamBytes.h"
#include "platform/base/BaseTypes.h"

struct IPersistStreamInit;

namespace frame {

struct ProjectEntry {
    std::wstring tag;
    CLSID classId{};
    ByteVector stream;
    // The values of the DTM's offline data set the frame saw come from the device or from the user,
    // as the frame records them (parameter ids); none where the frame did not follow them (a file
    // of the first format, a DTM saved by the window).
    std::optional<std::vector<std::int32_t>> knownValues = std::nullopt;

    bool operator==(const ProjectEntry&) const = default;
};

class Project {
public:
    static constexpr std::uint32_t kFormatVersion = 2;
    // No project file and no DTM stream may be larger than this.
    static constexpr std::uint64_t kSizeLimit = 256ull * 1024 * 1024;

    const std::vector<ProjectEntry>& Entries() const { return entries_; }
    // Adds the entry, or replaces the one with the same tag.
    void Put(ProjectEntry entry);
    const ProjectEntry* Find(const std::wstring& tag) const;
    bool Remove(const std::wstring& tag);

    ByteVector Serialize() const;
    static Project Parse(std::span<const std::uint8_t> bytes);

    void SaveTo(const std::wstring& path) const;
    static Project LoadFrom(const std::wstring& path);

private:
    std::vector<ProjectEntry> entries_;
};

// Writes the bytes to a temporary file beside the path, flushes it and renames it over the path,
// so the path holds either what it held or all of the bytes; the file keeps the access it had.
void ReplaceFile(const std::wstring& path, std::span<const std::uint8_t> bytes);

// A DTM's persistence stream through IPersistStreamInit::Save, and back through Load.
ByteVector SaveObject(IPersistStreamInit* object, bool clearDirty);
void LoadObject(IPersistStreamInit* object, std::span<const std::uint8_t> stream);

}  // namespace frame
