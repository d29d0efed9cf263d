/*
 * Checks the bytes that CStorageHeader and CDataSetImage write and read, for image versions 0 to 4
 * and for newer version numbers. Byte vectors, built by hand or taken from the fixtures, become
 * streams that go through the header alone or through ReadImage, which reads the header first
 * because the body depends on the version and count found there. Besides the content, the tests
 * compare the stream position after reading, since an image may be followed by other data.
 * Malformed headers and oversized counts must end in error 522.
 */
#include <gtest/gtest.h>

#include "PersistenceFixtures.h"
#include "dtm/core/DataSetImage.h"
#include "dtm/core/StreamWrapper.h"
#include "tests/dtm/ExceptionTestSupport.h"

using namespace persist_test;
using dtmtest::Raised;

namespace {

// The length must not exceed bytes.size(), because the iterator arithmetic is unchecked; length 0
// gives an empty vector.
Bytes Prefix(const Bytes& bytes, size_t length) { return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length)); }

std::wstring W(std::u16string_view units) { return std::wstring(units.begin(), units.end()); }

// The fixture's content, as the DTM hands it to the writer.
void FillFixtureContent(CDataSetImage& image, CRepository& live)
{
    image.deviceType = W(kDeviceTypeXml);
    image.dataSetState = kFixtureDataSetState;
    image.modifiedInDevice = true;
    image.participants = {W(kTagText), W(kBusText), W(kDeviceModelText)};
    // Inserted out of order: the stream has them sorted.
    live.SetItem(kTagNameW, _variant_t(W(kChannelTag)));
    live.SetItem(kProtectedNameW, _variant_t(kProtectedValue));
}

// The end field is the stream position after the body, which shows whether a read stopped exactly
// where the image does.
struct ReadResult {
    CStorageHeader header;
    CDataSetImage image;
    ULONGLONG end = 0;
};

// Reads an image the way a load does, with the given number of registered participants.
std::unique_ptr<ReadResult> ReadImage(const Bytes& bytes, size_t registered = 3)
{
    auto result = std::make_unique<ReadResult>();
    ComPtr<IStream> stream = StreamOf(bytes);
    CStreamWrapper wrapper(stream.get());
    // ReadHead must run first: it leaves the stream at the device type and fills the header that
    // ReadBody works from. The registered count matters only for version 0, which carries no count
    // of its own.
    result->image.ReadHead(wrapper, result->header);
    result->image.ReadBody(wrapper, result->header, registered);
    result->end = PositionOf(stream.get());
    return result;
}

std::vector<std::wstring> Texts(const CDataSetImage& image)
{
    std::vector<std::wstring> texts;
    for (const _bstr_t& text : image.participants) texts.push_back(text.str());
    return texts;
}

}  // namespace

// ---- Storage header ------------------------------------------------------------------------

TEST(StorageHeader, WritesMagicVersionAndCountAsTheFirst84Bytes)
{
    // The length prefix counts bytes, not characters: 36 UTF-16 units make 72, which is 0x48. With
    // the prefix, the version and the participant count, 4 + 72 + 4 + 4 gives the 84 bytes.
    const Bytes expected = {
        0x48, 0x00, 0x00, 0x00,                                                             // 72 bytes
        '7', 0, '8', 0, '6', 0, '7', 0, '3', 0, '3', 0, 'B', 0, '6', 0, '-', 0, '1', 0, 'A', 0, '3', 0,
        '8', 0, '-', 0, '4', 0, '0', 0, '0', 0, '8', 0, '-', 0, '8', 0, '2', 0, '7', 0, '9', 0, '-', 0,
        '3', 0, '5', 0, '1', 0, '9', 0, '9', 0, 'C', 0, '3', 0, '1', 0, '1', 0, '0', 0, '6', 0, 'C', 0,
        0x04, 0x00, 0x00, 0x00,                                                             // version
        0x03, 0x00, 0x00, 0x00,                                                             // participants
    };
    CStorageHeader header;
    header.SetParticipantCount(3);
    ComPtr<IStream> stream = EmptyStream();
    header.Write(stream.get());
    EXPECT_EQ(BytesOf(stream.get()), expected);
    EXPECT_EQ(expected.size(), 84u);
    // This ties the Header helper to the literal bytes, so the tests below can build their input
    // with it.
    EXPECT_EQ(Header(4, 3), expected);
}

TEST(StorageHeader, ReadsHeadersAndFindsThemMissing)
{
    // Without the magic, Read reports version 0, keeps the count it was given and leaves the
    // stream at position 0, so the same bytes can then be read as the device type. The text of
    // equal length differs from the magic only in its last character, so the content has to be
    // compared as well as the length. A version above the current one is reported as it stands.
    struct Case {
        const char* name;
        Bytes bytes;
        LONG version;
        ULONG count;
        ULONGLONG position;
    } cases[] = {
        {"version 4", Header(4, 3), 4, 3, 84},
        {"version 1", Header(1, 2), 1, 2, 84},
        {"newer version", Header(9, 1), 9, 1, 84},
        {"device type first", Text(u"<x/>"), 0, 7, 0},
        {"text as long as the magic", Text(u"786733B6-1A38-4008-8279-35199C31106D"), 0, 7, 0},
        {"count of a longer text", Concat({Dword(1000), Bytes(1000, 0)}), 0, 7, 0},
        {"too short for a count", {1, 0}, 0, 7, 0},
        {"empty", {}, 0, 7, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IStream> stream = StreamOf(c.bytes);
        CStorageHeader header;
        // No header among the cases holds a count of 7, so finding 7 afterwards means Read left
        // the count alone.
        header.SetParticipantCount(7);
        header.Read(stream.get());
        EXPECT_EQ(header.GetVersion(), c.version);
        EXPECT_EQ(header.GetParticipantCount(), c.count);
        EXPECT_EQ(PositionOf(stream.get()), c.position);
    }
}

TEST(StorageHeader, CraftedHeadersAreRefused)
{
    // The cuts fall inside the two numbers: 78 bytes are prefix and magic (76) plus half of the
    // version, and 82 are those 76, the whole version and half of the count. Once the magic has
    // matched, missing bytes are an error and no longer mean "no header". The value 0x80000000 is
    // negative when read as a signed LONG.
    struct Case {
        const char* name;
        Bytes bytes;
        WORD code;
    } cases[] = {
        {"negative version", Header(0x80000000, 3), 522},
        {"no version", Prefix(Header(4, 3), 78), 522},
        {"no count", Prefix(Header(4, 3), 82), 522},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IStream> stream = StreamOf(c.bytes);
        CStorageHeader header;
        auto error = Raised([&] { header.Read(stream.get()); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->GetErrorCode(), c.code);
        // A refused version must not be left in the header, which still reports the current one.
        EXPECT_EQ(header.GetVersion(), CStorageHeader::kCurrentVersion);
    }
}

// ---- The version-4 image -------------------------------------------------------------------

TEST(DataSetImageVersion4, WritingTheFixtureContentGivesTheFixtureBytes)
{
    CDataSetImage image;
    CRepository live;
    FillFixtureContent(image, live);
    CStorageHeader header;
    ComPtr<IStream> stream = EmptyStream();
    CStreamWrapper wrapper(stream.get());
    // The header was given no count here; Write takes it from image.participants. The repository
    // comes in as a separate argument and not from the image's own repository member.
    image.Write(wrapper, header, live);
    EXPECT_EQ(BytesOf(stream.get()), Fixture(4));
    EXPECT_EQ(header.GetParticipantCount(), 3u);
    EXPECT_TRUE(live.IsModified());  // flags are the caller's, once the whole image is written
}

TEST(DataSetImageVersion4, ReadingTheFixtureGivesItsContent)
{
    auto read = ReadImage(Fixture(4));
    EXPECT_EQ(read->header.GetVersion(), 4);
    EXPECT_EQ(read->header.GetParticipantCount(), 3u);
    EXPECT_EQ(read->image.deviceType.str(), W(kDeviceTypeXml));
    EXPECT_EQ(read->image.dataSetState, kFixtureDataSetState);
    EXPECT_EQ(read->image.modifiedInDevice, true);
    ASSERT_TRUE(read->image.hasRepository);
    EXPECT_EQ(read->image.repository.GetItem(kTagNameW).str(), W(kChannelTag));
    EXPECT_EQ(static_cast<long>(read->image.repository.GetItem(kProtectedNameW)), kProtectedValue);
    EXPECT_EQ(Texts(read->image), (std::vector<std::wstring>{W(kTagText), W(kBusText), W(kDeviceModelText)}));
    EXPECT_EQ(read->end, Fixture(4).size());
}

TEST(DataSetImageVersion4, AnEmptyImageIsTheHeaderAndZeros)
{
    // An empty text is written as its length 0 alone, so the whole image is 84 + 4 * 4 = 100
    // bytes.
    CDataSetImage image;
    CRepository live;
    CStorageHeader header;
    ComPtr<IStream> stream = EmptyStream();
    CStreamWrapper wrapper(stream.get());
    image.Write(wrapper, header, live);
    // Empty device type, state 0, flag 0, empty repository; no participants.
    EXPECT_EQ(BytesOf(stream.get()), Concat({Header(4, 0), Dword(0), Dword(0), Dword(0), Dword(0)}));
}

// ---- Older versions and counts -------------------------------------------------------------

TEST(DataSetImageVersions, OlderImagesCarryFewerFields)
{
    // The fields accumulate: version 2 adds the data-set state, version 3 the modified-in-device
    // flag and version 4 the repository. For version 0, the three texts come from ReadImage's
    // default of three registered participants.
    for (int version = 0; version <= 4; ++version) {
        SCOPED_TRACE(version);
        auto read = ReadImage(Fixture(version));
        EXPECT_EQ(read->header.GetVersion(), version);
        EXPECT_EQ(read->image.deviceType.str(), W(kDeviceTypeXml));
        // The optionals keep "not in this image" apart from a stored 0 or false.
        EXPECT_EQ(read->image.dataSetState.has_value(), version >= 2);
        EXPECT_EQ(read->image.modifiedInDevice.has_value(), version >= 3);
        EXPECT_EQ(read->image.hasRepository, version >= 4);
        EXPECT_EQ(Texts(read->image), (std::vector<std::wstring>{W(kTagText), W(kBusText), W(kDeviceModelText)}));
        EXPECT_EQ(read->end, Fixture(version).size());
    }
}

TEST(DataSetImageVersions, ParticipantTextsFollowTheHeaderOrTheRegistrations)
{
    // This text stands for data that another object wrote behind the image. The version 0 rows do
    // not append it; there the participant texts left unread play that part, so the position check
    // at the end holds for them as well. In the newer-version row the three numbers are state 2,
    // flag 0 and a repository count of 0.
    const Bytes trailing = Text(u"next object");
    struct Case {
        const char* name;
        Bytes bytes;
        size_t registered;
        size_t texts;
    } cases[] = {
        // Version 0 has no count: one text per registered participant, the rest is not read.
        {"version 0, two registered", Concat({Text(kDeviceTypeXml), ParticipantTexts()}), 2, 2},
        {"version 0, none registered", Concat({Text(kDeviceTypeXml), ParticipantTexts()}), 0, 0},
        // With a header the count decides, whatever is registered.
        {"count below the registrations", Concat({Header(1, 1), Text(kDeviceTypeXml), Text(kTagText), trailing}), 3,
         1},
        {"count above the registrations", Concat({Header(1, 3), Text(kDeviceTypeXml), ParticipantTexts(), trailing}),
         1, 3},
        {"newer version read as 4", Concat({Header(7, 3), Text(kDeviceTypeXml), Dword(2), Dword(0), Dword(0),
                                            ParticipantTexts(), trailing}),
         3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = ReadImage(c.bytes, c.registered);
        EXPECT_EQ(read->image.participants.size(), c.texts);
        // Whatever follows the image stays unread.
        EXPECT_LE(read->end + trailing.size(), c.bytes.size());
    }
}

TEST(DataSetImageVersions, CountsBeyondTheStreamAreRefusedBeforeReading)
{
    // Both counts claim far more entries than the remaining bytes could hold. The test wants error
    // 522 for them, the same code as for a malformed header, and not a failed allocation.
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"participant count", Concat({Header(1, 0x7FFFFFFF), Text(kDeviceTypeXml), ParticipantTexts()})},
        {"repository count", Concat({Header(4, 3), Text(kDeviceTypeXml), Dword(0), Dword(0), Dword(0xFFFFFFFF),
                                     ParticipantTexts()})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto error = Raised([&] { ReadImage(c.bytes); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->GetErrorCode(), 522);
    }
}

// ---- Truncation ----------------------------------------------------------------------------

TEST(DataSetImageTruncation, EveryTruncationPointOfEveryVersionFails)
{
    // Each length from 0 to one byte short of the full image is tried. The exception type is left
    // open, since it may depend on where the cut falls. An empty stream passes the header step as
    // version 0, so there the failure has to come from the body. Version 0 cut between two texts
    // fails only because ReadImage asks for three.
    for (int version = 0; version <= 4; ++version) {
        const Bytes full = Fixture(version);
        for (size_t length = 0; length < full.size(); ++length) {
            SCOPED_TRACE(testing::Message() << "version " << version << ", " << length << " bytes");
            EXPECT_ANY_THROW(ReadImage(Prefix(full, length)));
        }
    }
}
