/*
 * Drives the DTM object through IPersistStreamInit as the frame does and checks return codes,
 * states, stream bytes, frame events and log entries. The fixture joins the DTM object to a
 * persistence manager whose sources are doubles, so a call goes from the interface to the manager
 * and ends in the doubles. Initialise gives a DTM with a device type, LeaveFresh one without;
 * Force then puts the state machine where a test needs it. An image must be published or loaded
 * before a save has bytes to copy.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "DataSetDoubles.h"
#include "platform/com/ComError.h"
#include "tests/dtm/core/DTMObjectFixture.h"

using namespace persist_test;

namespace {

// The DTM object as the frame sees it, storing through a persistence manager over the doubles.
class PersistStreamInit : public DTMObjectTest, public DataSetWiring {
protected:
    // Bases are built in the order listed, so DTMObjectTest is complete when DataSetWiring
    // receives service.
    PersistStreamInit() : DataSetWiring(service) {}
    void SetUp() override
    {
        DTMObjectTest::SetUp();
        // Set before Create, so the DTM object is never there without a persistence manager unless
        // a test takes it away.
        service.persistence = manager.get();
        Create();
    }

    ComPtr<IPersistStreamInit> Persist() { return As<IPersistStreamInit>(); }
    ULONGLONG SizeMax()
    {
        ULARGE_INTEGER size{};
        // Starts at the largest value, so a call that left the size unwritten could not pass for
        // 0.
        size.QuadPart = 0xFFFFFFFFFFFFFFFFull;
        EXPECT_EQ(Persist()->GetSizeMax(&size), S_OK);
        return size.QuadPart;
    }
    Bytes FrameSave(BOOL clearDirty)
    {
        ComPtr<IStream> stream = EmptyStream();
        EXPECT_EQ(Persist()->Save(stream.get(), clearDirty), S_OK);
        return BytesOf(stream.get());
    }
    std::vector<std::wstring> ErrorTexts()
    {
        // Description and detail joined by a bar; an entry without detail ends in the bar, as
        // "Device type not supported|".
        std::vector<std::wstring> texts;
        for (const LogEntry& e : log.EntriesAt(LOG_LEVEL_ERROR)) texts.push_back(e.description + L"|" + e.text);
        return texts;
    }
};

// The two sets share no state: where a load is allowed a save is refused, and the other way round.
const std::set<LONG> kLoadStates = {DTMState::Up, DTMState::Zombie};
const std::set<LONG> kSaveStates = {DTMState::Configured, DTMState::GoingOffline, DTMState::Online,
                                    DTMState::GoingOnline, DTMState::CommunicationSet};

}  // namespace

// ---- Conditions ------------------------------------------------------------------------------

TEST_F(PersistStreamInit, LoadWorksOnlyInUpAndZombieAndThenTheDTMExists)
{
    // Zombie accepts a load only when the DTM already has a device type, hence Initialise before
    // the loop.
    Initialise();
    for (LONG state = 0; state < DTMState::Count; ++state) {
        SCOPED_TRACE(StateName(state));
        Force(state);
        // A new stream for each state, because an accepted load moves the position to the end of
        // the image.
        ComPtr<IStream> stream = StreamOf(Fixture(4));
        const bool allowed = kLoadStates.count(state) > 0;
        EXPECT_EQ(Persist()->Load(stream.get()), allowed ? S_OK : E_FAIL);
        EXPECT_EQ(State(), allowed ? DTMState::ExistingCreated : state);
        EXPECT_EQ(PositionOf(stream.get()), allowed ? Fixture(4).size() : 0u);  // a refused load reads nothing
    }
}

TEST_F(PersistStreamInit, SaveWorksOnlyFromConfiguredOnAndChangesNoState)
{
    Initialise();
    manager->Publish(false, true);
    const Bytes image = SavedImage();
    for (LONG state = 0; state < DTMState::Count; ++state) {
        SCOPED_TRACE(StateName(state));
        Force(state);
        ComPtr<IStream> stream = EmptyStream();
        const bool allowed = kSaveStates.count(state) > 0;
        EXPECT_EQ(Persist()->Save(stream.get(), FALSE), allowed ? S_OK : E_FAIL);
        EXPECT_EQ(BytesOf(stream.get()), allowed ? image : Bytes{});
        EXPECT_EQ(State(), state);
    }
}

TEST_F(PersistStreamInit, NullPointersAnswerEPointerAndDoNothing)
{
    // Save and Load are each called in a state that allows them, so the answer comes from the null
    // pointer: a refused state would give E_FAIL.
    Force(DTMState::Configured);
    EXPECT_EQ(Persist()->Save(nullptr, TRUE), E_POINTER);
    Force(DTMState::Up);
    EXPECT_EQ(Persist()->Load(nullptr), E_POINTER);
    EXPECT_EQ(Persist()->GetSizeMax(nullptr), E_POINTER);
    EXPECT_EQ(Persist()->GetClassID(nullptr), E_POINTER);
    EXPECT_EQ(State(), DTMState::Up);
    EXPECT_TRUE(log.EntriesAt(LOG_LEVEL_ERROR).empty());
    EXPECT_TRUE(core.statusEvents.empty());
}

// ---- The frame's sequences -------------------------------------------------------------------

TEST_F(PersistStreamInit, ANewDTMIsDirtyUntilSavedWithClearDirty)
{
    EXPECT_EQ(Persist()->InitNew(), S_OK);
    EXPECT_EQ(State(), DTMState::NewCreated);
    EXPECT_EQ(SizeMax(), 0u);  // nothing published yet
    Initialise();              // what IDtm::InitNew does: the device type and the first image
    manager->Publish(false, true);
    EXPECT_EQ(Persist()->IsDirty(), S_OK);
    Force(DTMState::Configured);

    // Saving with FALSE leaves the flag set; only the later save with TRUE clears it, which is why
    // the frame hears SignalParameterChanged once for two saves.
    const Bytes first = FrameSave(FALSE);
    EXPECT_EQ(Persist()->IsDirty(), S_OK);
    EXPECT_EQ(SizeMax(), first.size());
    EXPECT_EQ(FrameSave(TRUE), first);  // twice without a change: the same bytes
    EXPECT_EQ(Persist()->IsDirty(), S_FALSE);
    EXPECT_EQ(FrameEvents(), std::vector<std::wstring>{L"SignalParameterChanged"});
}

TEST_F(PersistStreamInit, AStoredDTMIsRebuiltByLoadAndSavedBackAsLoaded)
{
    LeaveFresh();
    ComPtr<IStream> stream = StreamOf(Fixture(2));
    EXPECT_EQ(Persist()->Load(stream.get()), S_OK);
    EXPECT_EQ(State(), DTMState::ExistingCreated);
    EXPECT_EQ(core.setDeviceTypeCalls, 1);
    EXPECT_EQ(Persist()->IsDirty(), S_FALSE);
    EXPECT_EQ(SizeMax(), Fixture(2).size());  // the bytes the load consumed
    // A load ends in ExistingCreated, from which a save is refused, so the state is moved on
    // first.
    Force(DTMState::Configured);
    // The version 2 image comes back as version 2, since a save copies the loaded bytes.
    EXPECT_EQ(FrameSave(TRUE), Fixture(2));
}

TEST_F(PersistStreamInit, AReloadInZombieReadsIntoTheExistingObjects)
{
    Initialise();
    Force(DTMState::Zombie);
    EXPECT_EQ(Persist()->Load(StreamOf(Fixture(4)).get()), S_OK);
    EXPECT_EQ(core.setDeviceTypeCalls, 0);
    EXPECT_EQ(TextsHeld(), (std::vector<std::wstring>{W(kTagText), W(kBusText), W(kDeviceModelText)}));
    EXPECT_EQ(Persist()->IsDirty(), S_OK);
}

// ---- Failures --------------------------------------------------------------------------------

TEST_F(PersistStreamInit, FailedLoadsAnswerEFailLogTheTraceAndKeepTheState)
{
    const Bytes fixture = Fixture(4);
    struct Case {
        const char* name;
        LONG state;
        bool supported;
        Bytes bytes;
        // Expected description and detail as ErrorTexts joins them; empty where the text is not
        // compared.
        std::wstring error;
    } cases[] = {
        {"device type not supported", DTMState::Up, false, Fixture(4), L"Device type not supported|"},
        {"no device type in Zombie", DTMState::Zombie, true, Fixture(4),
         L"Operation rejected by the state machine|Reload in state Zombie not allowed!"},
        {"truncated", DTMState::Up, true, Bytes(fixture.begin(), fixture.end() - 1), L""},
    };
    // Once is enough for all cases: none of them gets as far as setting the device type, which the
    // count of 0 below confirms.
    LeaveFresh();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Force(c.state);
        core.supported = c.supported;
        log.Clear();
        EXPECT_EQ(Persist()->Load(StreamOf(c.bytes).get()), E_FAIL);
        EXPECT_EQ(State(), c.state);
        EXPECT_EQ(core.setDeviceTypeCalls, 0);
        const auto errors = log.EntriesAt(LOG_LEVEL_ERROR);
        ASSERT_EQ(errors.size(), 1u);
        if (!c.error.empty()) {
            EXPECT_EQ(ErrorTexts()[0], c.error);
        }
        // The location can hold several lines; only the first, up to the line break, is compared.
        EXPECT_TRUE(LocationNames(errors[0].location.substr(0, errors[0].location.find(L'\n')),
                                  L"CPersistenceManager::ReadFromStream"))
            << errors[0].location;
        EXPECT_EQ(errors[0].context, L"TT-101");
        // The frame that stored the DTM learns why it is refused.
        ComPtr<IErrorInfo> info;
        // GetErrorInfo also takes the error object off the thread, so a description cannot be left
        // over from the case before.
        ASSERT_EQ(GetErrorInfo(0, &info), S_OK);
        BSTR description = nullptr;
        info->GetDescription(&description);
        // The wrapper with false takes over the BSTR without copying and frees it.
        EXPECT_NE(_bstr_t(description, false).length(), 0u);
    }
}

TEST_F(PersistStreamInit, AFailedSaveAnswersEFailAndKeepsTheDirtyFlag)
{
    Initialise();
    manager->Publish(false, true);
    Force(DTMState::Configured);
    auto stream = FaultStream::Create();
    // Fails from the first write on, so the clearing asked for with TRUE must not happen.
    stream->FailFrom(FaultStream::kWrite, 0, STG_E_MEDIUMFULL);
    EXPECT_EQ(Persist()->Save(stream.get(), TRUE), E_FAIL);
    EXPECT_EQ(Persist()->IsDirty(), S_OK);
    EXPECT_EQ(log.EntriesAt(LOG_LEVEL_ERROR).size(), 1u);
}

TEST_F(PersistStreamInit, WithoutAPersistenceManagerEveryCallFailsCleanly)
{
    service.persistence = nullptr;
    ULARGE_INTEGER size{};
    // A value other than 0 shows that the size is reset even though the call fails.
    size.QuadPart = 7;
    EXPECT_EQ(Persist()->IsDirty(), S_FALSE);
    EXPECT_EQ(Persist()->GetSizeMax(&size), E_FAIL);
    EXPECT_EQ(size.QuadPart, 0u);
    EXPECT_EQ(Persist()->Load(StreamOf(Fixture(4)).get()), E_FAIL);
    EXPECT_EQ(State(), DTMState::Up);
    for (const LogEntry& e : log.EntriesAt(LOG_LEVEL_ERROR)) EXPECT_EQ(e.description, L"Class is not initialized");
}

// The release publishes a configured data set under the frame's lock; a failure of the image is
// logged with the sequence as its context.
TEST_F(PersistStreamInit, AFailedPublicationAtTheReleaseIsLoggedInTheSequencesContext)
{
    Initialise();
    manager->Publish(false, true);
    Force(DTMState::Configured);
    // The dirty participant gives the release something to write, and the refused write makes that
    // image fail.
    model.dirty = true;
    model.failWrite = true;
    log.Clear();
    static_cast<TestCore*>(dtm.get())->GetDevice().PublishConfiguredDataSet();  // as the release does
    const auto errors = log.EntriesAt(LOG_LEVEL_ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].context.rfind(L"CDTMBase::LockPublishUnlockSequence (", 0), 0u)
        << _bstr_t(errors[0].context.c_str()).utf8();
    const auto events = FrameEvents();
    EXPECT_EQ(std::count(events.begin(), events.end(), L"LockDataSet"), 1);
}

// IDtm::InitNew writes the new data set's first image at once, without a lock and without asking
// the frame to save; a save then copies that image.
TEST_F(PersistStreamInit, InitNewWritesTheFirstImage)
{
    Initialise();
    device.deviceTypeSupported = true;
    Force(DTMState::NewEnabled);
    // Counts from here, leaving out writes made while the DTM was initialised.
    model.writes = 0;
    VARIANT_BOOL accepted = VARIANT_FALSE;
    EXPECT_EQ(dtm->InitNew(_bstr_t(W(kDeviceTypeXml).c_str()), &accepted), S_OK);
    EXPECT_EQ(accepted, VARIANT_TRUE);
    EXPECT_EQ(model.writes, 1) << "written by InitNew";
    EXPECT_GT(manager->GetDataSize(), 0u);
    EXPECT_EQ(model.writes, 1);
    EXPECT_TRUE(FrameEvents().empty()) << "no lock and no save request";
    EXPECT_FALSE(SavedImage().empty());
    EXPECT_EQ(model.writes, 1) << "the save copies the image written";
}
