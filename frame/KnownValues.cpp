/*
 * Answers which parameter ids a record covers and turns the record into 32-bit words and back. The
 * id set is filled only for the kind These; Every and None leave it empty, so the defaulted
 * comparison finds two of them equal. AppendTo and ReadFrom must change together.
 */
#include "frame/KnownValues.h"

#include "frame/FrameError.h"

namespace frame {

namespace {

constexpr std::uint32_t kNoRecord = 0xFFFFFFFF;
// The one id that stands for every value of the data set.
constexpr std::int32_t kEveryValue = -1;

void AppendU32(ByteVector& bytes, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint32_t TakeU32(std::span<const std::uint8_t>& bytes)
{
    if (bytes.size() < 4) throw FrameError("the project file is truncated");
    const std::uint32_t value = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
                                std::uint32_t{bytes[3]} << 24;
    bytes = bytes.subspan(4);
    return value;
}

}  // namespace

KnownValues KnownValues::Every()
{
    KnownValues known;
    known.kind_ = Kind::Every;
    return known;
}

KnownValues KnownValues::These(std::set<std::int32_t> ids)
{
    KnownValues known;
    known.kind_ = Kind::These;
    known.ids_ = std::move(ids);
    return known;
}

bool KnownValues::Knows(long parameterId) const
{
    return kind_ == Kind::Every || (kind_ == Kind::These && ids_.count(static_cast<std::int32_t>(parameterId)) > 0);
}

void KnownValues::Add(long parameterId)
{
    // Every already covers the id, and None has to stay None: as These it would call every value
    // not added unknown.
    if (kind_ == Kind::These) ids_.insert(static_cast<std::int32_t>(parameterId));
}

std::string KnownValues::Text() const
{
    if (kind_ == Kind::None) return "no record";
    if (kind_ == Kind::Every) return "every value";
    std::string text;
    for (const std::int32_t id : ids_) text += (text.empty() ? "" : ", ") + std::to_string(id);
    return "the values " + (text.empty() ? std::string("(none)") : text);
}

void KnownValues::AppendTo(ByteVector& bytes) const
{
    if (kind_ == Kind::None) {
        AppendU32(bytes, kNoRecord);
        return;
    }
    if (kind_ == Kind::Every) {
        AppendU32(bytes, 1);
        // These are the same bits as kNoRecord; position tells them apart, as here they follow a
        // count of 1.
        AppendU32(bytes, static_cast<std::uint32_t>(kEveryValue));
        return;
    }
    // An empty set writes the count 0 and reads back as These, not as None.
    AppendU32(bytes, static_cast<std::uint32_t>(ids_.size()));
    for (const std::int32_t id : ids_) AppendU32(bytes, static_cast<std::uint32_t>(id));
}

KnownValues KnownValues::ReadFrom(std::span<const std::uint8_t>& bytes)
{
    const std::uint32_t count = TakeU32(bytes);
    if (count == kNoRecord) return {};
    // Dividing avoids the overflow of count * 4: with 10 bytes left a count of 2 passes and 3 is
    // refused before any id is read.
    if (count > bytes.size() / 4) throw FrameError("the project file is truncated");
    std::set<std::int32_t> ids;
    for (std::uint32_t i = 0; i < count; ++i) ids.insert(static_cast<std::int32_t>(TakeU32(bytes)));
    // Earlier frames wrote the ids beside the id of every value; every value knows them all.
    if (ids.count(kEveryValue)) return Every();
    return These(std::move(ids));
}

}  // namespace frame
