// The project's record, for one DTM, of the values of its offline data set the frame saw come from
// the device or from the user: every value (after an upload or a download), these parameter ids,
// or none (no record was kept: a project of the first format, or a DTM a frame saved without
// following its values; the DTM's data-set state then decides). A download asks before it writes
// a value the record does not know.
#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <string>

#include "frame/StreamBytes.h"

namespace frame {

class KnownValues {
public:
    // No record.
    KnownValues() = default;
    static KnownValues Every();
    static KnownValues These(std::set<std::int32_t> ids);

    // Whether a record is kept at all.
    bool Recorded() const { return kind_ != Kind::None; }
    // Whether the record knows any value at all.
    bool KnowsAny() const { return kind_ == Kind::Every || (kind_ == Kind::These && !ids_.empty()); }
    // Whether the record knows the value; false without a record.
    bool Knows(long parameterId) const;
    // The user gave the value: recorded from now on (nothing without a record).
    void Add(long parameterId);
    // "every value", "the values ID, ID" or "no record", for messages and tests.
    std::string Text() const;

    // As the project file keeps it: a 32-bit count (0xFFFFFFFF for no record) and a 32-bit id
    // each, little-endian; every value is the one id -1.
    void AppendTo(ByteVector& bytes) const;
    // The record at the front of `bytes`, which it moves past; FrameError when they end too soon.
    static KnownValues ReadFrom(std::span<const std::uint8_t>& bytes);

    bool operator==(const KnownValues&) const = default;

private:
    enum class Kind { None, Every, These };
    Kind kind_ = Kind::None;
    std::set<std::int32_t> ids_;
};

}  // namespace frame
