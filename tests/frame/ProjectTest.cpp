// The project file: what it keeps, how it refuses damaged files, and that saving never loses the
// previous project.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "frame/FrameError.h"
#include "frame/Project.h"
#include "platform/com/ComObject.h"
#include "platform/fdt/IPersistStreamInit.h"
#include "tests/frame/TempFolder.h"

namespace {
using frame::ByteVector;
using frame::FrameError;
using frame::KnownValues;
using frame::Project;
using frame::ProjectEntry;
using frametest::TempFolder;

// Two distinct class ids, so that a test putting a second class under an existing tag can tell
// that the class was replaced along with the stream.
constexpr CLSID kClassA = MakeGuid("4C2A7E0B-6C61-4C1E-9E3A-1F0D5B7A9C11");
constexpr CLSID kClassB = MakeGuid("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");

// Builds the project most tests start from, with one entry for each awkward shape: binary bytes
// with a list of known ids, a non-ASCII tag with a stream too long for a 16-bit length and a
// record holding no ids, and an empty tag with an empty stream and no record. The forged cases
// rely on the first entry's exact sizes, so changing its tag or stream moves their offsets.
Project SampleProject()
{
    Project project;
    // Record::Given is what makes Put take the known values passed here; without it a new tag ends
    // up with no record.
    project.Put({L"PLANT-1/QUILLON-1", kClassA, {0x00, 0xFF, 0x10, 0x7F, 0x80}, KnownValues::These({2, 3, 4})},
                Project::Record::Given);
    project.Put({L"Ñandú \u20AC", kClassB, ByteVector(70000, 0xA5), KnownValues::These({})}, Project::Record::Given);
    project.Put({L"", kClassA, {}});
    return project;
}

// An independent CRC-32 (IEEE), to forge files whose checksum is right but whose content is not.
std::uint32_t ReferenceCrc(const ByteVector& bytes, std::size_t length)
{
    // Covers only the first `length` bytes, so a caller can leave out the checksum stored at the
    // end.
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 0; i < length; ++i) {
        crc ^= bytes[i];
        // The mask `0u - (crc & 1)` is all ones when the low bit is set and zero otherwise, so the
        // reflected polynomial is folded in only when a one is shifted out, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// Recomputes the checksum over all but the last four bytes and stores it there, lowest byte first:
// 0xCBF43926 becomes 26 39 F4 CB. The buffer must already end in four bytes reserved for it, since
// they are overwritten and not appended.
void Reseal(ByteVector& bytes)
{
    const std::uint32_t crc = ReferenceCrc(bytes, bytes.size() - 4);
    for (int i = 0; i < 4; ++i) bytes[bytes.size() - 4 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
}

// Overwrites four bytes in place, lowest first, so a value of 4 at offset 12 becomes 04 00 00 00.
// The buffer must reach at least to `at + 4`, and the checksum is left stale until Reseal runs.
void PutU32(ByteVector& bytes, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Turns the outcome of a parse into text, so tests can compare reasons. Only FrameError counts as
// a refusal; another exception type escapes and fails the test.
std::string RefusalOf(const ByteVector& bytes)
{
    try {
        Project::Parse(bytes);
    } catch (const FrameError& e) {
        return e.what();
    }
    return "accepted";
}

void WriteFile(const std::string& path, const ByteVector& bytes)
{
    // Binary mode keeps the bytes as given, and the stream closes on return, so the file is
    // complete before the code under test opens it.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

ByteVector ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Stream buffer iterators take raw bytes without skipping whitespace. A file that cannot be
    // opened yields an empty vector, which then fails the caller's comparison.
    return ByteVector(std::istreambuf_iterator<char>(in), {});
}

TEST(ProjectFile, CrcOracleIsTheStandardOne)
{
    // The nine digits are the customary check input for CRC-32, with a published result. This ties
    // ReferenceCrc to the standard, independently of what Project computes, before other tests use
    // it to reseal files.
    ByteVector check{'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(ReferenceCrc(check, check.size()), 0xCBF43926u);
}

TEST(ProjectFile, RoundTripKeepsTagsClassesAndStreams)
{
    const Project project = SampleProject();
    const Project back = Project::Parse(project.Serialize());
    EXPECT_EQ(back.Entries(), project.Entries());
}

// A file of the first format, whose entries end with their stream, is read with no known values.
TEST(ProjectFile, TheFirstFormatIsReadWithNoKnownValues)
{
    ByteVector bytes{'Q', 'F', 'R', 'M', 'P', 'R', 'O', 'J', 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 'A'};
    // Sixteen zero bytes stand where the class id goes, between the tag and the stream length.
    bytes.resize(bytes.size() + 16);
    // A stream length of 2, the two stream bytes, then four placeholder bytes that Reseal
    // overwrites with the checksum. No known values follow the stream.
    bytes.insert(bytes.end(), {2, 0, 0, 0, 0x11, 0x22, 0, 0, 0, 0});
    Reseal(bytes);
    const Project project = Project::Parse(bytes);
    ASSERT_EQ(project.Entries().size(), 1u);
    EXPECT_EQ(project.Entries()[0].tag, L"A");
    EXPECT_EQ(project.Entries()[0].stream, (ByteVector{0x11, 0x22}));
    EXPECT_FALSE(project.Entries()[0].knownValues.Recorded());
}

TEST(ProjectFile, EmptyProjectRoundTrips)
{
    EXPECT_TRUE(Project::Parse(Project().Serialize()).Entries().empty());
}

TEST(ProjectFile, PutReplacesTheEntryOfTheSameTag)
{
    Project project = SampleProject();
    project.Put({L"PLANT-1/QUILLON-1", kClassB, {1, 2, 3}});
    // Still three entries: the tag is the key, so the second Put changes the existing entry and
    // adds none.
    ASSERT_EQ(project.Entries().size(), 3u);
    EXPECT_EQ(project.Find(L"PLANT-1/QUILLON-1")->stream, (ByteVector{1, 2, 3}));
    EXPECT_EQ(project.Find(L"PLANT-1/QUILLON-1")->classId, kClassB);
    EXPECT_TRUE(project.Remove(L"PLANT-1/QUILLON-1"));
    EXPECT_EQ(project.Find(L"PLANT-1/QUILLON-1"), nullptr);
    // Removing a tag that is no longer there is reported by the return value, not by an exception.
    EXPECT_FALSE(project.Remove(L"PLANT-1/QUILLON-1"));
}

TEST(ProjectFileRefusal, EveryTruncationIsRefused)
{
    const ByteVector whole = SampleProject().Serialize();
    // Tries each length below 200, where the header and the first entry lie, then strides of 997
    // through the 70000-byte stream to keep the run short. The full length is excluded, as that
    // file is valid.
    for (std::size_t length = 0; length < whole.size(); length += (length < 200 ? 1 : 997)) {
        ByteVector cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_NE(RefusalOf(cut), "accepted") << "length " << length;
    }
}

TEST(ProjectFileRefusal, EveryFlippedByteIsRefused)
{
    const ByteVector whole = SampleProject().Serialize();
    for (std::size_t at = 0; at < whole.size(); at += (at < 200 ? 1 : 331)) {
        ByteVector garbled = whole;
        // Flips a single bit, a change CRC-32 always detects, so even a byte inside a stream,
        // where any value would be legal, must lead to a refusal. The last four bytes are the
        // checksum itself.
        garbled[at] ^= 0x40;
        EXPECT_NE(RefusalOf(garbled), "accepted") << "byte " << at;
    }
}

// One way to spoil a file. `forge` gets the serialized sample and may patch it or replace it
// altogether, leaving the checksum to the test; `refusal` is a part of the expected message.
// Offsets patched: 8 is the format, 12 the entry count, 16 the first tag's length. The first
// entry's known-value count is at 62: 20 bytes up to the tag, 17 of tag, 16 of class id, 4 of
// stream length and 5 of stream.
struct ForgedCase {
    const char* what;
    void (*forge)(ByteVector&);
    const char* refusal;
};

// Files whose checksum is right but whose content is not what a frame writes.
const ForgedCase kForged[] = {
    {"another kind of file", [](ByteVector& b) { b[0] = 'X'; }, "not a project file"},
    {"a later format", [](ByteVector& b) { PutU32(b, 8, 3); }, "project file format 3 is not supported"},
    {"more known values than the file holds", [](ByteVector& b) { PutU32(b, 62, 0x10000000); }, "truncated"},
    {"an entry count beyond the file", [](ByteVector& b) { PutU32(b, 12, 0x10000000); }, "entry count"},
    {"one entry more than written", [](ByteVector& b) { PutU32(b, 12, 4); }, "truncated"},
    {"one entry fewer than written", [](ByteVector& b) { PutU32(b, 12, 2); }, "bytes after the last entry"},
    {"a tag length beyond the file", [](ByteVector& b) { PutU32(b, 16, 0xFFFFFFF0); }, "truncated"},
    {"a duplicated tag",
     [](ByteVector& b) {
         // Two one-letter tags, the first renamed to the second.
         Project p;
         p.Put({L"A", kClassA, {}});
         p.Put({L"B", kClassA, {}});
         b = p.Serialize();
         // Offset 20 is the first tag's only letter: 8 bytes of signature, then 4 each for format,
         // entry count and tag length. Put would merge equal tags, so a duplicate can only be made
         // in the bytes.
         b[20] = 'B';  // first tag "A" -> "B"
     },
     "a tag appears twice"},
};

TEST(ProjectFileRefusal, ForgedContentIsRefusedWithAReason)
{
    for (const ForgedCase& c : kForged) {
        ByteVector bytes = SampleProject().Serialize();
        c.forge(bytes);
        // Must come after the forging, or the stale checksum could cause the refusal instead of
        // the content under test.
        Reseal(bytes);
        EXPECT_NE(RefusalOf(bytes).find(c.refusal), std::string::npos) << c.what << ": " << RefusalOf(bytes);
    }
}

TEST(ProjectFileRefusal, ForeignFileIsNotAProject)
{
    // These 15 bytes are shorter than the 16 before the first entry and carry no valid checksum,
    // yet the reason must be the wrong kind of file, not truncation or damage.
    EXPECT_EQ(RefusalOf(ByteVector{'<', '?', 'x', 'm', 'l', ' ', 'v', 'e', 'r', 's', 'i', 'o', 'n', '=', '"'}),
              "not a project file");
}

TEST(ProjectFileOnDisk, SaveAndLoadRoundTrip)
{
    TempFolder folder;
    SampleProject().SaveTo(folder.WideFile("plant.qfp"));
    EXPECT_EQ(Project::LoadFrom(folder.WideFile("plant.qfp")).Entries(), SampleProject().Entries());
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"plant.qfp"}) << "no temporary file may stay behind";
}

TEST(ProjectFileOnDisk, SavingAgainReplacesThePreviousProject)
{
    TempFolder folder;
    SampleProject().SaveTo(folder.WideFile("plant.qfp"));
    Project smaller;
    smaller.Put({L"ONLY", kClassB, {9}});
    smaller.SaveTo(folder.WideFile("plant.qfp"));
    EXPECT_EQ(Project::LoadFrom(folder.WideFile("plant.qfp")).Entries(), smaller.Entries());
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"plant.qfp"});
}

TEST(ProjectFileOnDisk, AFailedSaveLeavesWhatWasThere)
{
    // The target is a folder holding a file: the new project cannot take its place.
    TempFolder folder;
    // A folder that is not empty cannot be replaced by a file, which makes the save fail at its
    // target while the surrounding folder stays writable.
    std::filesystem::create_directory(folder.File("plant.qfp"));
    WriteFile(folder.File("plant.qfp/keep"), {1, 2, 3});
    EXPECT_THROW(SampleProject().SaveTo(folder.WideFile("plant.qfp")), FrameError);
    EXPECT_EQ(ReadFile(folder.File("plant.qfp/keep")), (ByteVector{1, 2, 3}));
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"plant.qfp"}) << "the temporary file is removed";
}

TEST(ProjectFileOnDisk, SaveIntoAMissingFolderFailsNamingTheFolder)
{
    TempFolder folder;
    try {
        SampleProject().SaveTo(folder.WideFile("missing/plant.qfp"));
        FAIL() << "saved into a missing folder";
    } catch (const FrameError& e) {
        // Compares the whole message, so both the target path and the absent folder must appear in
        // this exact wording.
        EXPECT_EQ(std::string(e.what()), "cannot write " + folder.File("missing/plant.qfp") + ": there is no folder " +
                                             folder.File("missing"));
    }
}

TEST(ProjectFileOnDisk, DamagedFileIsRefusedNamingThePath)
{
    TempFolder folder;
    ByteVector bytes = SampleProject().Serialize();
    // Half the size cuts into the 70000-byte stream of the second entry.
    bytes.resize(bytes.size() / 2);
    WriteFile(folder.File("half.qfp"), bytes);
    try {
        Project::LoadFrom(folder.WideFile("half.qfp"));
        FAIL() << "a half project was accepted";
    } catch (const FrameError& e) {
        // Parse sees only bytes and cannot know the path, so LoadFrom has to add it to the reason.
        EXPECT_NE(std::string(e.what()).find("half.qfp"), std::string::npos) << e.what();
    }
    EXPECT_THROW(Project::LoadFrom(folder.WideFile("absent.qfp")), FrameError);
}

// A persistent object that keeps what it was given, or refuses.
class FakePersistent : public ComObject<FakePersistent, IPersistStreamInit> {
public:
    ByteVector data{0xDE, 0xAD, 0xBE, 0xEF};
    // Set to a failure code, this makes Load and Save return it before they touch the stream,
    // `data` or `cleared`.
    HRESULT result = S_OK;
    bool cleared = false;

    HRESULT GetClassID(CLSID* id) override
    {
        *id = kClassA;
        return S_OK;
    }
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Load(IStream* stream) override
    {
        if (FAILED(result)) return result;
        data = frame::ReadToEnd(stream, 1000);
        return S_OK;
    }
    HRESULT Save(IStream* stream, BOOL clearDirty) override
    {
        if (FAILED(result)) return result;
        cleared = clearDirty != FALSE;
        frame::WriteAll(stream, data);
        return S_OK;
    }
    // Offers no size estimate, so SaveObject has to manage without one.
    HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT InitNew() override { return S_OK; }
};

TEST(PersistentObject, StreamGoesThroughSaveAndLoad)
{
    ComPtr<IPersistStreamInit> object;
    ASSERT_EQ(FakePersistent::CreateInstance(&object), S_OK);
    // The cast holds because CreateInstance just made this very class. The pointer owns nothing
    // and is valid only as long as `object` holds its reference.
    auto* fake = static_cast<FakePersistent*>(object.get());
    EXPECT_EQ(frame::SaveObject(object, true), (ByteVector{0xDE, 0xAD, 0xBE, 0xEF}));
    EXPECT_TRUE(fake->cleared);
    frame::LoadObject(object, ByteVector{7, 8});
    EXPECT_EQ(fake->data, (ByteVector{7, 8}));
}

TEST(PersistentObject, RefusalsBecomeFrameErrors)
{
    ComPtr<IPersistStreamInit> object;
    ASSERT_EQ(FakePersistent::CreateInstance(&object), S_OK);
    static_cast<FakePersistent*>(object.get())->result = E_FAIL;
    EXPECT_THROW(frame::SaveObject(object, false), FrameError);
    EXPECT_THROW(frame::LoadObject(object, ByteVector{1}), FrameError);
}

}  // namespace

namespace {

// Reads the format number, lowest byte first, after the 8-byte signature; needs at least 12 bytes.
std::uint32_t FormatOf(const ByteVector& bytes) { return bytes[8] | bytes[9] << 8 | bytes[10] << 16 | bytes[11] << 24; }

// An earlier frame opens what this one saves where no entry keeps a record of its values.
TEST(ProjectFile, ASaveWritesTheOldestFormatThatHoldsWhatItSaves)
{
    Project plain;
    plain.Put({L"A", kClassA, {1, 2}});
    EXPECT_EQ(FormatOf(plain.Serialize()), Project::kFirstFormat);
    EXPECT_EQ(Project::Parse(plain.Serialize()).Entries(), plain.Entries());

    Project recorded = plain;
    recorded.Put({L"B", kClassB, {3}, KnownValues::Every()}, Project::Record::Given);
    // One entry with a record raises the format of the whole file. The entry without one must
    // still read back as unrecorded, not as a record with no ids.
    EXPECT_EQ(FormatOf(recorded.Serialize()), Project::kFormatVersion);
    const Project back = Project::Parse(recorded.Serialize());
    EXPECT_EQ(back.Entries(), recorded.Entries());
    EXPECT_FALSE(back.Find(L"A")->knownValues.Recorded());
    // The id is arbitrary: a record of every value knows ids that were never listed.
    EXPECT_TRUE(back.Find(L"B")->knownValues.Knows(12345));
}

// The window and the DTM's own save requests put a stream without following the values: the
// record stored for the tag stays, so that a later download still asks for what it does not know.
TEST(ProjectFile, PutKeepsTheStoredRecordUnlessGiven)
{
    Project project;
    project.Put({L"A", kClassA, {1}, KnownValues::These({7})}, Project::Record::Given);
    project.Put({L"A", kClassA, {2}});
    EXPECT_EQ(project.Find(L"A")->stream, (ByteVector{2}));
    EXPECT_EQ(project.Find(L"A")->knownValues, KnownValues::These({7}));
    // An unrecorded value passed with Record::Given erases the stored record, whereas the plain
    // Put above left it alone.
    project.Put({L"A", kClassA, {3}, KnownValues()}, Project::Record::Given);
    EXPECT_FALSE(project.Find(L"A")->knownValues.Recorded());
    project.Put({L"NEW", kClassA, {4}, KnownValues::Every()});
    EXPECT_FALSE(project.Find(L"NEW")->knownValues.Recorded()) << "a new tag has no stored record to keep";
}

TEST(KnownValues, EachKindReadsBackAsWritten)
{
    for (const KnownValues& known :
         {KnownValues(), KnownValues::Every(), KnownValues::These({}), KnownValues::These({3, 16, 200})}) {
        ByteVector bytes;
        known.AppendTo(bytes);
        // ReadFrom moves the start of the span past what it read, so an empty rest proves it
        // consumed exactly what AppendTo wrote.
        std::span<const std::uint8_t> rest(bytes);
        EXPECT_EQ(KnownValues::ReadFrom(rest), known) << known.Text();
        EXPECT_TRUE(rest.empty());
    }
    // Earlier frames wrote the id of every value beside user ids: every value it is.
    ByteVector mixed{2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 5, 0, 0, 0};
    std::span<const std::uint8_t> rest(mixed);
    EXPECT_EQ(KnownValues::ReadFrom(rest), KnownValues::Every());
    // Announces three ids but holds only one, 4 bytes where 12 are due, so reading must throw and
    // not return a shorter list.
    ByteVector cut{3, 0, 0, 0, 5, 0, 0, 0};
    std::span<const std::uint8_t> short_(cut);
    EXPECT_THROW(KnownValues::ReadFrom(short_), FrameError);
}

TEST(KnownValues, OnlyARecordKnowsAndTakesTheUsersValues)
{
    KnownValues none;
    // Adding to an unrecorded value has no effect. Otherwise a single added id would turn "nothing
    // recorded" into a record that claims to be complete.
    none.Add(4);
    EXPECT_FALSE(none.Knows(4));
    KnownValues these = KnownValues::These({});
    these.Add(4);
    EXPECT_TRUE(these.Knows(4));
    EXPECT_FALSE(these.Knows(5));
    EXPECT_TRUE(KnownValues::Every().Knows(5));
}

}  // namespace
