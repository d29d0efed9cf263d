/*
 * Holds memory streams and file streams to the same IStream behaviour. The StreamKinds tests run
 * once for each kind, on a fresh stream that the fixture opens, and cover growing, short reads,
 * seeking, truncating and copying. A separate test covers what only files have: a missing path,
 * read-only access and a name.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/com/Com.h"

namespace {
LARGE_INTEGER Offset(LONGLONG v)
{
    LARGE_INTEGER li;
    li.QuadPart = v;
    return li;
}

// Moves by 0 from the current place, which changes nothing but reports the position.
ULONGLONG Position(IStream* s)
{
    ULARGE_INTEGER pos{};
    EXPECT_EQ(s->Seek(Offset(0), STREAM_SEEK_CUR, &pos), S_OK);
    return pos.QuadPart;
}

// Uses EXPECT because ASSERT works only in functions returning void. On failure the caller gets
// the pointer as it stands, which the fixture then asserts.
ComPtr<IStream> MemoryStream()
{
    ComPtr<IStream> s;
    EXPECT_EQ(CreateMemoryStream(&s), S_OK);
    return s;
}

ComPtr<IStream> FileStream(const std::string& path, DWORD mode)
{
    ComPtr<IStream> s;
    EXPECT_EQ(CreateFileStream(Utf8ToWide(path), mode, &s), S_OK);
    return s;
}

// The parameter picks the kind: true is a file, false is memory. The folder is made for both, so
// TearDown needs no distinction.
class StreamKinds : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/quillon-stream-XXXXXX";
        folder_ = ::mkdtemp(pattern);
        stream_ = GetParam() ? FileStream(folder_ + "/data.bin", STGM_READWRITE | STGM_CREATE) : MemoryStream();
        ASSERT_TRUE(stream_);
    }
    void TearDown() override
    {
        // Releases the stream before the folder with its file is removed.
        stream_ = nullptr;
        std::filesystem::remove_all(folder_);
    }
    std::string folder_;
    ComPtr<IStream> stream_;
};
}  // namespace

TEST_P(StreamKinds, WritesGrowReadsAreShortAtTheEnd)
{
    std::vector<char> block(100000);
    // The step of 7 runs through all 256 byte values before repeating, so shifted or swapped data
    // shows up in the comparison.
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 7);
    ULONG written = 0;
    ASSERT_EQ(stream_->Write(block.data(), static_cast<ULONG>(block.size()), &written), S_OK);
    EXPECT_EQ(written, block.size());

    // Writing past the end after a seek leaves a zero-filled gap.
    ASSERT_EQ(stream_->Seek(Offset(200000), STREAM_SEEK_SET, nullptr), S_OK);
    ASSERT_EQ(stream_->Write("x", 1, nullptr), S_OK);
    STATSTG stat{};
    ASSERT_EQ(stream_->Stat(&stat, STATFLAG_NONAME), S_OK);
    EXPECT_EQ(stat.cbSize.QuadPart, 200001u);
    EXPECT_EQ(stat.pwcsName, nullptr);

    // The size is 200000 + 1, so going back 200001 from the end lands exactly on position 0.
    ASSERT_EQ(stream_->Seek(Offset(-200001), STREAM_SEEK_END, nullptr), S_OK);
    std::vector<char> back(block.size());
    ULONG read = 0;
    ASSERT_EQ(stream_->Read(back.data(), static_cast<ULONG>(back.size()), &read), S_OK);
    EXPECT_EQ(back, block);
    // Starts as 1, so the 0 must come from the stream. This byte is at position 100000, the first
    // one of the gap.
    char gap = 1;
    ASSERT_EQ(stream_->Read(&gap, 1, &read), S_OK);
    EXPECT_EQ(gap, 0);

    ASSERT_EQ(stream_->Seek(Offset(-1), STREAM_SEEK_END, nullptr), S_OK);
    char tail[4] = {};
    EXPECT_EQ(stream_->Read(tail, 4, &read), S_FALSE);  // short read
    EXPECT_EQ(read, 1u);
    EXPECT_EQ(tail[0], 'x');
    // At the very end a read is still no error: S_FALSE with a count of 0.
    EXPECT_EQ(stream_->Read(tail, 4, &read), S_FALSE);
    EXPECT_EQ(read, 0u);
}

TEST_P(StreamKinds, SeekRefusesNegativePositionsAndSetSizeTruncates)
{
    ASSERT_EQ(stream_->Write("abcdef", 6, nullptr), S_OK);
    // Six bytes are written, so 7 back from the end would be position -1.
    EXPECT_TRUE(FAILED(stream_->Seek(Offset(-7), STREAM_SEEK_END, nullptr)));
    EXPECT_EQ(Position(stream_), 6u) << "a refused seek keeps the position";
    ULARGE_INTEGER size;
    size.QuadPart = 3;
    ASSERT_EQ(stream_->SetSize(size), S_OK);
    // The position was 6, beyond the new end at 3, so reading starts over from 0.
    ASSERT_EQ(stream_->Seek(Offset(0), STREAM_SEEK_SET, nullptr), S_OK);
    char buf[8] = {};
    ULONG read = 0;
    stream_->Read(buf, 8, &read);
    EXPECT_EQ(read, 3u);
    EXPECT_EQ(std::string(buf, read), "abc");
}

TEST_P(StreamKinds, CopyToCopiesWhatRemains)
{
    ASSERT_EQ(stream_->Write("0123456789", 10, nullptr), S_OK);
    ASSERT_EQ(stream_->Seek(Offset(4), STREAM_SEEK_SET, nullptr), S_OK);
    ComPtr<IStream> target = MemoryStream();
    ULARGE_INTEGER want, read{}, written{};
    // Asks for more than there is: from position 4 of 10 only 6 bytes remain. CopyTo still returns
    // S_OK, and the counts tell how much was copied.
    want.QuadPart = 100;
    ASSERT_EQ(stream_->CopyTo(target, want, &read, &written), S_OK);
    EXPECT_EQ(read.QuadPart, 6u);
    EXPECT_EQ(written.QuadPart, 6u);
    // Copying left the target positioned after its last byte.
    ASSERT_EQ(target->Seek(Offset(0), STREAM_SEEK_SET, nullptr), S_OK);
    char buf[6];
    ASSERT_EQ(target->Read(buf, 6, nullptr), S_OK);
    EXPECT_EQ(std::string(buf, 6), "456789");
}

INSTANTIATE_TEST_SUITE_P(MemoryAndFile, StreamKinds, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

TEST(FileStream, MissingFileAndReadOnlyMode)
{
    ComPtr<IStream> s;
    EXPECT_EQ(CreateFileStream(L"/nonexistent-folder/x.bin", STGM_READ, &s), STG_E_FILENOTFOUND);
    ComPtr<IErrorInfo> info;
    ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
    BSTR cause = nullptr;
    info->GetDescription(&cause);
    EXPECT_EQ(_bstr_t(cause, false).str(), L"cannot open /nonexistent-folder/x.bin: No such file or directory");
    EXPECT_EQ(HResultMessage(STG_E_FILENOTFOUND).find(L'%'), std::wstring::npos) << "no insert is ever filled";
    EXPECT_FALSE(s);

    char pattern[] = "/tmp/quillon-stream-XXXXXX";
    std::string folder = ::mkdtemp(pattern);
    std::string path = folder + "/ro.bin";
    // The temporary pointer releases the stream at the end of this statement, so the file is
    // complete before it is opened again for reading.
    FileStream(path, STGM_WRITE | STGM_CREATE)->Write("hi", 2, nullptr);
    ComPtr<IStream> ro = FileStream(path, STGM_READ);
    EXPECT_EQ(ro->Write("x", 1, nullptr), STG_E_ACCESSDENIED);
    STATSTG stat{};
    ASSERT_EQ(ro->Stat(&stat, STATFLAG_DEFAULT), S_OK);
    EXPECT_EQ(WideToUtf8(stat.pwcsName), path);
    // Without STATFLAG_NONAME, Stat allocates the name and the caller has to free it.
    CoTaskMemFree(stat.pwcsName);
    ro = nullptr;
    std::filesystem::remove_all(folder);
}
