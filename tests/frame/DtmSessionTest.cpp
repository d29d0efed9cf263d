// The frame's calls on one DTM: their order, the refusal of calls out of order, and how failures
// and missing events of the DTM end a step.
#include <gtest/gtest.h>

#include <functional>

#include "frame/DtmSession.h"
#include "frame/FrameContainer.h"
#include "frame/FrameError.h"
#include "platform/com/Apartment.h"
#include "tests/frame/FakeDtm.h"

namespace {
using frame::DtmSession;
using frame::EventKind;
using frame::FrameContainer;
using frame::FrameError;
using frametest::FakeDtm;
using Stage = DtmSession::Stage;
using namespace std::chrono_literals;

constexpr CLSID kClass = MakeGuid("6A7D1C2B-0E4F-4D3A-9B8C-7F6E5D4C3B2A");

// Fixture with one fake DTM, one container and at most one session between them. SetUp and
// TearDown leave nothing behind, so a test can also call them itself to start over with a fresh
// set.
class Session : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        ASSERT_EQ(FakeDtm::CreateInstance(&dtm), S_OK);
        // A plain pointer beside the owning dtm: it gives tests the fake's switches and call log,
        // and is valid only while dtm holds the object.
        fake = static_cast<FakeDtm*>(dtm.get());
        ComPtr<IFdtContainer> created;
        ASSERT_EQ(FrameContainer::CreateInstance(&created, std::wstring(L"/schemas/")), S_OK);
        container = static_cast<FrameContainer*>(created.get());
    }
    void TearDown() override
    {
        // The session goes first because its destructor still calls the DTM to release it. The DTM
        // and the container must therefore outlive it, and every COM pointer must be dropped
        // before CoUninitialize.
        session.reset();
        fake = nullptr;
        dtm = nullptr;
        container = nullptr;
        CoUninitialize();
    }
    // Tests that need a failed wait pass a short time-out. The new session is built before the
    // assignment destroys an earlier one, so opening twice in one test would let the old session
    // release the DTM the new one is using.
    DtmSession& Open(std::chrono::milliseconds timeout = 5000ms)
    {
        session = std::make_unique<DtmSession>(dtm, L"QUILLON-1", kClass, container, timeout);
        return *session;
    }
    // The session brought to a stage the new-DTM way.
    DtmSession& At(Stage stage)
    {
        // Each return stops the walk at the stage asked for, so Stage::Running makes InitNew(),
        // Environment() and InitNew(L"<dt/>") and no more. Stage::ExistingCreated is not on this
        // path: asking for it would run through to a released session.
        DtmSession& s = Open();
        if (stage == Stage::Up) return s;
        s.InitNew();
        if (stage == Stage::NewCreated) return s;
        s.Environment();
        if (stage == Stage::NewEnabled) return s;
        s.InitNew(L"<dt/>");
        if (stage == Stage::Running) return s;
        s.Config(L"<user/>");
        if (stage == Stage::Configured) return s;
        s.SetCommunication(nullptr);
        if (stage == Stage::CommunicationSet) return s;
        s.Release();
        return s;
    }
    // Turns a step's FrameError into its text. A step that succeeds yields "no failure", which
    // matches no expected message, so a missing refusal fails the test; other exception types pass
    // through.
    std::string Failure(const std::function<void()>& step)
    {
        try {
            step();
        } catch (const FrameError& e) {
            return e.what();
        }
        return "no failure";
    }

    ComPtr<IDtm> dtm;
    FakeDtm* fake = nullptr;
    ComPtr<FrameContainer> container;
    std::unique_ptr<DtmSession> session;
};

TEST_F(Session, NewDtmIsTakenThroughItsLifeInOrder)
{
    DtmSession& s = Open();
    s.InitNew();
    EXPECT_EQ(s.GetStage(), Stage::NewCreated);
    s.Environment();
    EXPECT_EQ(s.GetStage(), Stage::NewEnabled);
    EXPECT_EQ(s.Information(), L"<FDT/>");
    s.InitNew(L"<dt/>");
    EXPECT_EQ(s.GetStage(), Stage::Running);
    s.Config(L"<user/>");
    EXPECT_EQ(s.GetStage(), Stage::Configured);
    EXPECT_EQ(s.Functions(L"<phase/>"), L"<FDT/>");
    s.SetCommunication(nullptr);
    EXPECT_EQ(s.GetStage(), Stage::CommunicationSet);
    s.ReleaseCommunication();
    EXPECT_EQ(s.GetStage(), Stage::Configured);
    EXPECT_EQ(s.Save(), (frame::ByteVector{0x51, 0x55, 0x49}));
    s.Release();
    EXPECT_EQ(s.GetStage(), Stage::Released);
    // The stream's InitNew and the DTM's InitNew are logged under different names, which lets the
    // order of the two be checked. One ReleaseCommunication() on the session makes two calls on
    // the DTM, the preparation and then the release.
    EXPECT_EQ(fake->calls,
              (std::vector<std::string>{"InitNew(stream)", "Environment", "GetInformation", "InitNew", "Config",
                                        "GetFunctions", "SetCommunication", "PrepareToReleaseCommunication",
                                        "ReleaseCommunication", "Save", "PrepareToRelease"}));
    EXPECT_EQ(container->Events().Count(EventKind::PreparedToRelease, L"QUILLON-1"), 1u);
    EXPECT_EQ(container->Events().Count(EventKind::PreparedToReleaseCommunication, L"QUILLON-1"), 1u);
}

TEST_F(Session, StoredDtmIsLoadedAndNeverGetsADeviceType)
{
    DtmSession& s = Open();
    s.Load(frame::ByteVector{1, 2, 3, 4});
    EXPECT_EQ(fake->stream, (frame::ByteVector{1, 2, 3, 4}));
    EXPECT_EQ(s.GetStage(), Stage::ExistingCreated);
    s.Environment();
    EXPECT_EQ(s.GetStage(), Stage::Running);
    // Environment() leads from ExistingCreated straight to Running, passing over NewEnabled, the
    // stage in which a new DTM takes its device type.
    EXPECT_NE(Failure([&] { s.InitNew(L"<dt/>"); }).find("not a call for a DTM in state Running"), std::string::npos);
    s.Config(L"<user/>");
    EXPECT_EQ(s.Save(), (frame::ByteVector{1, 2, 3, 4}));
}

struct OutOfOrder {
    const char* what;
    Stage stage;
    std::function<void(DtmSession&)> step;
    const char* call;
};

// Each row gives the stage to reach, the step to try there and the COM call the refusal must name.
// Where a step makes several calls the first is named: ReleaseCommunication() is refused as
// IDtm::PrepareToReleaseCommunication.
const OutOfOrder kOutOfOrder[] = {
    {"environment first", Stage::Up, [](DtmSession& s) { s.Environment(); }, "IDtm::Environment"},
    {"device type before environment", Stage::NewCreated, [](DtmSession& s) { s.InitNew(L"<dt/>"); }, "IDtm::InitNew"},
    {"config before the device type", Stage::NewEnabled, [](DtmSession& s) { s.Config(L"<u/>"); }, "IDtm::Config"},
    {"communication before config", Stage::Running, [](DtmSession& s) { s.SetCommunication(nullptr); },
     "IDtm::SetCommunication"},
    {"communication twice", Stage::CommunicationSet, [](DtmSession& s) { s.SetCommunication(nullptr); },
     "IDtm::SetCommunication"},
    {"release of a communication never set", Stage::Configured, [](DtmSession& s) { s.ReleaseCommunication(); },
     "IDtm::PrepareToReleaseCommunication"},
    {"stream twice", Stage::NewCreated, [](DtmSession& s) { s.InitNew(); }, "IPersistStreamInit::InitNew"},
    {"load after init", Stage::NewCreated, [](DtmSession& s) { s.Load(frame::ByteVector{}); },
     "IPersistStreamInit::Load"},
    {"save before config", Stage::Running, [](DtmSession& s) { s.Save(); }, "IPersistStreamInit::Save"},
    {"release while running", Stage::Running, [](DtmSession& s) { s.Release(); }, "IDtm::PrepareToRelease"},
    {"information before environment", Stage::NewCreated, [](DtmSession& s) { s.Information(); },
     "IDtmInformation::GetInformation"},
    {"anything after release", Stage::Released, [](DtmSession& s) { s.Config(L"<u/>"); }, "IDtm::Config"},
};

TEST_F(Session, CallsOutOfOrderAreRefusedBeforeTheDtmSeesThem)
{
    for (const OutOfOrder& c : kOutOfOrder) {
        SCOPED_TRACE(c.what);
        // Each row needs its own DTM and session, since a stage cannot be walked back. The first
        // pass discards what the framework set up, and the framework's own TearDown ends the last
        // row.
        TearDown();
        SetUp();
        DtmSession& s = At(c.stage);
        // Counted after At(), whose own calls are in the log too; only the refused step may not
        // add to it.
        const std::size_t callsBefore = fake ? fake->calls.size() : 0;
        const std::string failure = Failure([&] { c.step(s); });
        // For "release while running" this looks for "IDtm::PrepareToRelease is not a call for a
        // DTM in state Running".
        EXPECT_NE(failure.find(std::string(c.call) + " is not a call for a DTM in state " + frame::StageName(c.stage)),
                  std::string::npos)
            << failure;
        EXPECT_EQ(fake->calls.size(), callsBefore);
        EXPECT_EQ(s.GetStage(), c.stage);
    }
}

TEST_F(Session, RefusalNamesTheCallAndTheDtmsErrorMessages)
{
    // Set before At() runs, yet the session still reaches NewEnabled: the key concerns
    // IDtm::InitNew, not the stream's InitNew made on the way.
    fake->refuse["InitNew"] = L"Device type not supported";
    DtmSession& s = At(Stage::NewEnabled);
    EXPECT_EQ(Failure([&] { s.InitNew(L"<other/>"); }),
              "IDtm::InitNew failed: the DTM answered FALSE (Device type not supported)");
    EXPECT_EQ(s.GetStage(), Stage::NewEnabled) << "a refused step leaves the state";
}

TEST_F(Session, FailingCallsNameTheirResult)
{
    fake->fail["Config"] = E_UNEXPECTED;
    DtmSession& s = At(Stage::Running);
    const std::string failure = Failure([&] { s.Config(L"<u/>"); });
    EXPECT_NE(failure.find("IDtm::Config failed"), std::string::npos) << failure;
    EXPECT_NE(failure.find("0x8000FFFF"), std::string::npos) << failure;
}

TEST_F(Session, UnreadableStreamIsAFailure)
{
    fake->fail["Load"] = E_FAIL;
    DtmSession& s = Open();
    EXPECT_THROW(s.Load(frame::ByteVector{9}), FrameError);
    // A failed Load does not advance the stage, just as a refused InitNew does not.
    EXPECT_EQ(s.GetStage(), Stage::Up);
}

TEST_F(Session, ADtmThatNeverSignalsItsReleaseEndsTheWait)
{
    fake->signalsRelease = false;
    DtmSession& s = Open(50ms);
    s.InitNew();
    s.Environment();
    // Release() is allowed from NewEnabled, before any device type is set, so the step gets as far
    // as waiting for the event and fails there after 50 ms.
    const std::string failure = Failure([&] { s.Release(); });
    EXPECT_EQ(failure, "the DTM did not signal OnPreparedToRelease within 50 ms after IDtm::PrepareToRelease");
}

TEST_F(Session, LeftSessionsReleaseTheirDtm)
{
    At(Stage::CommunicationSet);
    session.reset();
    // Reaching CommunicationSet logs five calls and the destructor adds three, so the last three
    // of eight are compared. Destroying the session thus releases the communication before the
    // DTM, without an explicit Release().
    EXPECT_EQ(std::vector<std::string>(fake->calls.end() - 3, fake->calls.end()),
              (std::vector<std::string>{"PrepareToReleaseCommunication", "ReleaseCommunication", "PrepareToRelease"}));
    // The one reference left is the fixture's own dtm.
    EXPECT_EQ(fake->RefCount(), 1u) << "the frame holds no reference after the release";
}

}  // namespace
