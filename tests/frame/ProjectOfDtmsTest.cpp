// Several DTMs of the Quillon class in one project, as a frame opens them: only the first builds
// its device model when it is set up; the others build theirs when something needs it. Whatever
// a frame sees of a DTM (its stream, its parameters, its dirty flag, its online work) must not
// show which of the two it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "frame/FdtDocuments.h"
#include "frame/FrameError.h"
#include "frame/FrameHost.h"
#include "frame/Installation.h"
#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/fdt/IPersistStreamInit.h"
#include "platform/win32/Heap.h"
#include "tests/frame/TempFolder.h"

namespace {
using frame::ByteVector;
using frame::DtmSession;

class ProjectOfDtms : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = std::make_unique<frametest::TempFolder>();
        ::setenv("QUILLON_CLASS_REGISTRY", folder_->File("classes.reg").c_str(), 1);
        frame::RegisterLibrary(QUILLON_LIBRARY_PATH);
    }
    static void TearDownTestSuite() { folder_.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        frame::FrameHost::Settings settings;
        settings.schemaFolder = Utf8ToWide(FRAME_SCHEMAS "/FDT1.2.1/");
        host_ = std::make_unique<frame::FrameHost>(settings, std::make_shared<sim::QuillonDevice>());
    }
    void TearDown() override
    {
        for (auto& session : sessions_) session->Release();
        sessions_.clear();
        host_.reset();
        CoUninitialize();
    }

    DtmSession& New(const std::wstring& tag)
    {
        auto session = host_->Create(frame::ClassOf(L"Quillon.DTMCore"), tag);
        session->InitNew();
        session->Environment();
        session->InitNew(frame::FirstDeviceType(session->Information()));
        session->Config(frame::UserInformationDocument(L"planningEngineer"));
        sessions_.push_back(std::move(session));
        return *sessions_.back();
    }
    DtmSession& Loaded(const std::wstring& tag, const ByteVector& stream)
    {
        auto session = host_->Create(frame::ClassOf(L"Quillon.DTMCore"), tag);
        session->Load(stream);
        session->Environment();
        session->Config(frame::UserInformationDocument(L"planningEngineer"));
        sessions_.push_back(std::move(session));
        return *sessions_.back();
    }
    static bool IsDirty(DtmSession& session)
    {
        ComPtr<IPersistStreamInit> persist;
        EXPECT_TRUE(SUCCEEDED(
            session.Dtm()->QueryInterface(IPersistStreamInit::iid, reinterpret_cast<void**>(&persist))));
        return persist && persist->IsDirty() == S_OK;
    }

    // Opens a project of `count` new DTMs and closes it again, forgetting the frame's own record
    // of their events and save requests.
    void OpenAndClose(int count)
    {
        for (int i = 0; i < count; ++i) New(L"QUILLON-" + std::to_wstring(i + 1));
        for (auto& session : sessions_) session->Release();
        std::vector<std::unique_ptr<DtmSession>>().swap(sessions_);
        host_->Container().Events().Clear();
        host_->Container().TakeSaveRequests();
    }

    static inline std::unique_ptr<frametest::TempFolder> folder_;
    std::unique_ptr<frame::FrameHost> host_;
    std::vector<std::unique_ptr<DtmSession>> sessions_;
};

TEST_F(ProjectOfDtms, ALaterDtmStoresAndShowsWhatTheFirstDoes)
{
    DtmSession& first = New(L"QUILLON-1");
    DtmSession& later = New(L"QUILLON-2");
    EXPECT_EQ(IsDirty(later), IsDirty(first));
    // Asked for its parameters, a later DTM builds its model: nothing it shows or stores changes
    // by that.
    DtmSession& asked = New(L"QUILLON-3");
    const std::wstring parameters = first.Parameters();
    EXPECT_EQ(asked.Parameters(), parameters);
    EXPECT_EQ(IsDirty(asked), IsDirty(first));

    const ByteVector stored = first.Save();
    EXPECT_EQ(later.Save(), stored) << "the data set of a DTM whose model was never needed";
    EXPECT_EQ(asked.Save(), stored);
    DtmSession& reloaded = Loaded(L"QUILLON-4", later.Save());
    EXPECT_EQ(reloaded.Parameters(), first.Parameters());
    EXPECT_EQ(reloaded.Save(), stored);
    EXPECT_FALSE(IsDirty(later));
    EXPECT_FALSE(IsDirty(reloaded));
}

TEST_F(ProjectOfDtms, ALaterDtmTakesChangedParametersAsTheFirstDoes)
{
    DtmSession& first = New(L"QUILLON-1");
    DtmSession& later = New(L"QUILLON-2");
    for (DtmSession* session : {&first, &later}) {
        session->SetParameters(frame::WithTag(session->Parameters(), L"TI-101"));
        EXPECT_TRUE(IsDirty(*session));
    }
    EXPECT_EQ(later.Parameters(), first.Parameters());
    EXPECT_EQ(later.Save(), first.Save());
}

// The part of a stream between two texts, each searched as the UTF-16 the stream stores texts in.
ByteVector Utf16(const std::string& text)
{
    ByteVector bytes;
    for (char c : text) bytes.insert(bytes.end(), {static_cast<std::uint8_t>(c), 0});
    return bytes;
}
ByteVector Between(const ByteVector& stream, const std::string& begin, const std::string& end)
{
    const ByteVector b = Utf16(begin), e = Utf16(end);
    const auto from = std::search(stream.begin(), stream.end(), b.begin(), b.end());
    const auto to = std::search(from, stream.end(), e.begin(), e.end());
    return from == stream.end() || to == stream.end() ? ByteVector() : ByteVector(from, to);
}

TEST_F(ProjectOfDtms, ALoadedDtmKeepsItsStoredDataSetUntilItsModelReadsIt)
{
    DtmSession& first = New(L"QUILLON-1");
    first.SetCommunication(host_->Communication());
    ASSERT_TRUE(first.Upload(L"upload-1"));
    first.ReleaseCommunication();
    const ByteVector stored = first.Save();
    const ByteVector uploaded = Between(stored, "<OfflineData>", "</OfflineData>");
    ASSERT_FALSE(uploaded.empty());

    DtmSession& loaded = Loaded(L"QUILLON-2", stored);
    EXPECT_FALSE(IsDirty(loaded));
    EXPECT_EQ(loaded.Save(), stored) << "an untouched DTM saves what it loaded";
    // A change builds the model, which reads the stored data set first: the uploaded values stay.
    loaded.SetParameters(frame::WithTag(loaded.Parameters(), L"TI-101"));
    EXPECT_EQ(Between(loaded.Save(), "<OfflineData>", "</OfflineData>"), uploaded);
}

TEST_F(ProjectOfDtms, AStoredDataSetThatDoesNotReadFailsTheLoadItself)
{
    New(L"QUILLON-1");
    ByteVector stored = New(L"QUILLON-2").Save();
    const ByteVector version = Utf16("<DeviceModel version=\"1\"");
    const auto at = std::search(stored.begin(), stored.end(), version.begin(), version.end());
    ASSERT_NE(at, stored.end());
    *(at + static_cast<std::ptrdiff_t>(version.size()) - 4) = '7';  // another data version
    auto session = host_->Create(frame::ClassOf(L"Quillon.DTMCore"), L"QUILLON-3");
    EXPECT_THROW(session->Load(stored), frame::FrameError);
    // The DTM is still the frame's to set up, and so to release.
    session->InitNew();
    session->Environment();
    session->Release();
}

TEST_F(ProjectOfDtms, ALaterDtmGoesOnlineAndUploads)
{
    DtmSession& first = New(L"QUILLON-1");
    DtmSession& later = New(L"QUILLON-2");
    const ByteVector before = later.Save();
    later.SetCommunication(host_->Communication());
    EXPECT_TRUE(later.Upload(L"upload-1"));
    later.ReleaseCommunication();
    EXPECT_NE(later.Save(), before) << "the device's values are the data set now";
    EXPECT_EQ(first.Save(), before);
}

SIZE_T HeapInUse()
{
    HEAP_SUMMARY summary;
    EXPECT_TRUE(HeapSummary(GetProcessHeap(), 0, &summary));
    return summary.cbAllocated;
}

// A frame opens and closes projects all day: nothing a DTM or a project leaves behind may add up,
// and tables that grew for a large project give their room back. The first project reads the
// library's files and sets up what every DTM of the process shares; the projects after it must
// end where it ended.
TEST_F(ProjectOfDtms, ReleasingAProjectsDtmsLeavesTheHeapWhereItWas)
{
    constexpr int kSmall = 10, kLarge = 200;
    // What is no DTM's: blocks the heap keeps cached for the thread's next allocations, which
    // count as in use. ctest turns that cache off for this program; a run by hand allows for it.
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    const bool cached = !tunables || !std::strstr(tunables, "tcache_count=0");
    const SIZE_T kSlack = (cached ? 64 : 16) * 1024;
    OpenAndClose(kSmall);
    const SIZE_T before = HeapInUse();
    for (const int dtms : {kSmall, kSmall, kLarge, kSmall}) OpenAndClose(dtms);
    const SIZE_T after = HeapInUse();
    EXPECT_LE(after, before + kSlack) << after - before << " bytes kept after projects of " << kSmall << " and "
                                      << kLarge << " DTMs";
}

}  // namespace
