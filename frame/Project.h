// The frame's project: every DTM instance of the project with its system tag, its class, the
// persistence stream it last saved and the record of the values the frame saw it take from the
// device or the user. The file's formats are described beside their reader, in Project.cpp. A file
// that is truncated, garbled or of another kind is refused with a FrameError and nothing of it is
// used. Saving writes the oldest format that holds what it saves, to a temporary file beside the
// target, flushes it to the disk and renames it over the target, so the previous project survives
// any failure on the way.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "frame/KnownValues.h"
#include "frame/StreamBytes.h"
#include "platform/base/BaseTypes.h"
#include "platform/win32/FileReplace.h"

struct IPersistStreamInit;

namespace frame {

struct ProjectEntry {
    std::wstring tag;
    CLSID classId{};
    ByteVector stream;
    // The values of the DTM's offline data set the frame saw come from the device or from the user.
    KnownValues knownValues{};

    bool operator==(const ProjectEntry&) const = default;
};

class Project {
public:
    // The newest format; a save writes the first one where no entry keeps a record of its values.
    static constexpr std::uint32_t kFormatVersion = 2;
    static constexpr std::uint32_t kFirstFormat = 1;
    // Whose record of the known values a Put keeps.
    enum class Record {
        Kept,   // the one stored for the tag (none for a new tag): the caller did not follow the values
        Given,  // the entry's own
    };
    // No project file and no DTM stream may be larger than this.
    static constexpr std::uint64_t kSizeLimit = 256ull * 1024 * 1024;

    const std::vector<ProjectEntry>& Entries() const { return entries_; }
    // Adds the entry, or replaces the one with the same tag; the record of its known values as
    // `record` says.
    void Put(ProjectEntry entry, Record record = Record::Kept);
    // The format a save writes.
    std::uint32_t FormatVersion() const;
    const ProjectEntry* Find(const std::wstring& tag) const;
    bool Remove(const std::wstring& tag);

    ByteVector Serialize() const;
    static Project Parse(std::span<const std::uint8_t> bytes);

    // `replacement` puts the file in place with what the caller records of it (ReplaceFileContents).
    void SaveTo(const std::wstring& path, const Replacement& replacement = {}) const;
    static Project LoadFrom(const std::wstring& path);

private:
    std::vector<ProjectEntry> entries_;
};

// Every file the frame writes is written here (ReplaceFileContents): a link's target is replaced
// as the file would be, the path holds either what it held or all of the bytes, and the file keeps
// the access it had. A folder, device, pipe or socket, a file the user may not write or a missing
// folder, and a write that fails, are a FrameError with the reason; nothing is written then.
void ReplaceFile(const std::wstring& path, std::span<const std::uint8_t> bytes, const Replacement& replacement = {});
// The same for a file found before (FindFileTarget), written in the folder found then.
void ReplaceFile(const FileTarget& target, std::span<const std::uint8_t> bytes, const Replacement& replacement = {});
// The FrameError ReplaceFile would end in before it writes anything (the path, a file's marks, its
// folder's rules), asked before a job changes anything, so that a file the job cannot write fails
// it before the device is written.
void RefuseUnwritable(const std::string& path);
// The same of a target found before, `path` as the user gave it.
void RefuseUnwritable(const FileTarget& target, const std::string& path);

// A DTM's persistence stream through IPersistStreamInit::Save, and back through Load.
ByteVector SaveObject(IPersistStreamInit* object, bool clearDirty);
void LoadObject(IPersistStreamInit* object, std::span<const std::uint8_t> stream);

}  // namespace frame
