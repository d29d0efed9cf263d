/*
 * Tests the persistence manager directly, without the DTM object around it: the counted data-set
 * lock, the publishing of an image, its saving and its loading. The sources of an image are
 * doubles for the adapter and the three participants, plus the manager's own repository; Publish
 * turns them into bytes, Save copies those bytes to a stream, and Load sends stream bytes back to
 * the sources. The dirty flag links the parts: a publish that writes sets it, a save may clear it,
 * and while it is set the last unlock is held back. Tests therefore clear it before their final
 * unlock.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "DataSetDoubles.h"
#include "dtm/core/DTMStateMachine.h"
#include "dtm/core/StreamWrapper.h"
#include "dtm/runtime/threading/Event.h"
#include "dtm/runtime/apartments/GIT.h"
#include "tests/dtm/ExceptionTestSupport.h"
#include "tests/dtm/core/LogRecorder.h"
#include "tests/dtm/runtime/ThreadTestSupport.h"

using namespace persist_test;

namespace {

const std::wstring kCannotUnlock =
    L"SignalError DataSet cannot be unlocked. Please ask the administrator to clean up the database.";

}  // namespace

// ---- The data-set lock -------------------------------------------------------------------------

class DataSetLock : public DataSetTest {};

// Runs each step string against a renewed manager and compares the frame's events in order. Traced
// for LULCU with a dirty data set: L locks at the frame, U is held back and asks to save, the
// second L takes that release over without a new LockDataSet, C clears the flag and the last U
// unlocks at the frame.
TEST_F(DataSetLock, CountsLocksHoldsTheLastReleaseBackUntilSaved)
{
    // Steps: L lock (granted), l lock (refused), U unlock, S save with clear dirty, D set dirty,
    // C clear dirty.
    struct Case {
        const char* name;
        // A new manager starts dirty, so false means that the flag is cleared before the first
        // step.
        bool dirty;
        const char* steps;
        std::vector<std::wstring> frame;
        bool holds;
        // The frame's answers stay the same for the whole case. In LUL with a refused unlock the
        // second L asks the frame again, so the refusal still ended the manager's hold.
        bool lockAnswer = true;
        bool unlockAnswer = true;
    } cases[] = {
        {"two locks, two releases, clean", false, "LLUU", {L"LockDataSet", L"UnlockDataSet"}, false},
        {"release of a dirty data set asks to save", true, "LU", {L"LockDataSet", L"SignalSaveRequest"}, true},
        {"the save gives the held-back lock back",
         true,
         "LUS",
         {L"LockDataSet", L"SignalSaveRequest", L"SignalParameterChanged", L"UnlockDataSet"},
         false},
        {"a lock takes the held-back release over",
         true,
         "LULCU",
         {L"LockDataSet", L"SignalSaveRequest", L"UnlockDataSet"},
         false},
        {"still dirty: asked again", true, "LUU", {L"LockDataSet", L"SignalSaveRequest", L"SignalSaveRequest"}, true},
        {"no longer dirty: released", true, "LUCU", {L"LockDataSet", L"SignalSaveRequest", L"UnlockDataSet"}, false},
        {"release without lock", true, "U", {}, false},
        {"a save keeps a lock that is not held back", true, "LS", {L"LockDataSet", L"SignalParameterChanged"}, true},
        {"refused lock", false, "lU", {L"LockDataSet"}, false, false},
        {"refused unlock", false, "LUL", {L"LockDataSet", L"UnlockDataSet", kCannotUnlock, L"LockDataSet"}, true, true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Renew();
        service.events.clear();
        frame.lockAnswer = c.lockAnswer;
        frame.unlockAnswer = c.unlockAnswer;
        if (!c.dirty) manager->ClearDirty();
        for (const char* step = c.steps; *step; ++step) {
            switch (*step) {
            case 'L': EXPECT_TRUE(manager->LockDataSet()); break;
            case 'l': EXPECT_FALSE(manager->LockDataSet()); break;
            case 'U': manager->UnlockDataSet(); break;
            case 'S': manager->Save(EmptyStream().get(), true); break;
            case 'D': manager->SetDirty(); break;
            case 'C': manager->ClearDirty(); break;
            }
        }
        EXPECT_EQ(FrameEvents(), c.frame);
        EXPECT_EQ(manager->HoldsLock(), c.holds);
        while (manager->HoldsLock()) {  // leave nothing held for the destructor
            // With the flag cleared an unlock is not held back; it ends the hold even where the
            // frame refuses it, so the loop comes to an end.
            manager->ClearDirty();
            manager->UnlockDataSet();
        }
    }
}

TEST_F(DataSetLock, ALockReportedElsewhereIsNotHeld)
{
    ASSERT_TRUE(manager->LockDataSet());
    // The manager's own lock is not given up: HoldsLock is false only while the lock is reported
    // elsewhere and true again afterwards.
    manager->SetLockedElsewhere(true);
    EXPECT_FALSE(manager->HoldsLock());
    manager->SetLockedElsewhere(false);
    EXPECT_TRUE(manager->HoldsLock());
    // The new manager is still dirty, and a dirty data set would keep the lock at this unlock.
    manager->ClearDirty();
    manager->UnlockDataSet();
}

TEST_F(DataSetLock, DestroyingTheManagerWithALockLogsWithoutUnlocking)
{
    LogRecorder log;
    ASSERT_TRUE(manager->LockDataSet());
    manager.reset();
    // The frame's event list still shows only the lock: the destructor reports the missing unlock
    // and does not call the frame for it.
    EXPECT_EQ(FrameEvents(), std::vector<std::wstring>{L"LockDataSet"});
    auto errors = log.EntriesAt(LOG_LEVEL_ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].description, L"Missing UnlockDataSet!");
    EXPECT_EQ(errors[0].context, L"");
    EXPECT_TRUE(LocationNames(errors[0].location, L"CPersistenceManager::~CPersistenceManager"));
}

// A call into the DTM that the frame makes from its own apartment while it grants the lock.
struct IFrameCallback : IUnknown {
    QUILLON_INTERFACE(IFrameCallback, IUnknown, "5B0E7C41-2D6F-4A8B-9C3E-7F1A2B3C4D5E");
    virtual HRESULT OnLockDataSet() = 0;
};

// Carries the call to the apartment that registered the object, so that it crosses threads as a
// call from the frame would.
class FrameCallbackProxy : public quillon::com::Proxy<IFrameCallback> {
public:
    using Proxy::Proxy;
    HRESULT OnLockDataSet() override { return Forward(&IFrameCallback::OnLockDataSet); }
};
QUILLON_PROXY(IFrameCallback, FrameCallbackProxy);

// Runs on the frame's thread and calls back into the manager. It keeps a plain pointer, so the
// manager must outlive the object.
class FrameCallback : public ComObject<FrameCallback, IFrameCallback> {
public:
    explicit FrameCallback(CPersistenceManager* manager) : manager_(manager) {}
    HRESULT OnLockDataSet() override
    {
        manager_->SetLockedElsewhere(false);  // takes the lock-count lock again
        ranOn = ::GetCurrentThreadId();
        return S_OK;
    }
    // Static, since the test holds the callback only through the interface and cannot read a
    // member of the object; atomic, since one thread writes it and another reads it.
    static inline std::atomic<DWORD> ranOn{0};

private:
    CPersistenceManager* manager_;
};

// This thread holds the lock-count lock while it asks the frame for the data-set lock. The frame
// calls back from another thread, which needs the same lock, while this thread waits for that
// call: a lock tied to one thread would deadlock here. The second caller, still waiting, shows
// that the way in is open to the nested call and not to an unrelated thread.
TEST_F(DataSetLock, TheHoldersNestedCrossThreadCallReentersWhileAnotherThreadWaits)
{
    using namespace runtime_test;
    quillon::test::ApartmentScope apartment;
    quillon::test::LoopThread frameThread;
    DWORD cookie = 0;
    frameThread.Run([&] {
        ComPtr<IFrameCallback> callback;
        EXPECT_EQ(FrameCallback::CreateInstance(&callback, manager.get()), S_OK);
        cookie = GetGIT().RegisterInterface(callback, IFrameCallback::iid);
    });
    ComPtr<IFrameCallback> callback = GetGIT().GetInterface<IFrameCallback>(cookie);
    ASSERT_TRUE(callback);

    std::unique_ptr<TestThread> other;
    frame.onLock = [&] {
        other = std::make_unique<TestThread>([&] {
            EXPECT_TRUE(manager->LockDataSet());  // waits until the first caller's lock is taken
        });
        // The nested call must not start before the second caller is waiting; otherwise the count
        // below would prove nothing.
        ASSERT_TRUE(Eventually([&] { return manager->GetWaitingCount() == 1; }));
        EXPECT_EQ(callback->OnLockDataSet(), S_OK);  // runs on the frame's thread, in this chain of calls
        EXPECT_EQ(FrameCallback::ranOn, frameThread.Id());
        EXPECT_EQ(manager->GetWaitingCount(), 1);  // the other caller still waits
    };
    EXPECT_TRUE(manager->LockDataSet());
    // Joined before the releases, so that both locks are counted when the first unlock comes.
    ASSERT_TRUE(other->Join());
    // One frame lock for both; two releases give it back once.
    manager->ClearDirty();
    manager->UnlockDataSet();
    manager->UnlockDataSet();
    EXPECT_EQ(FrameEvents(), (std::vector<std::wstring>{L"LockDataSet", L"UnlockDataSet"}));
    callback = nullptr;
    frameThread.Run([&] { GetGIT().RevokeInterface(cookie); });
}

// ---- Publishing --------------------------------------------------------------------------------

class DataSetPublish : public DataSetTest {
protected:
    // Every source of the image in the state the fixture's bytes hold.
    void SetFixtureState()
    {
        adapter.deviceTypeXml = W(kDeviceTypeXml);
        adapter.dataSetState = kFixtureDataSetState;
        adapter.modifiedInDevice = true;
        tag.text = W(kTagText);
        bus.text = W(kBusText);
        model.text = W(kDeviceModelText);
        // Set in the reverse order of the fixture, where protectedByChannelAssignment comes before
        // tag: the image orders the entries by name.
        manager->GetRepository().SetItem(kTagNameW, _variant_t(W(kChannelTag)));
        manager->GetRepository().SetItem(kProtectedNameW, _variant_t(kProtectedValue));
    }
};

TEST_F(DataSetPublish, ANewManagerIsDirtyAndEmpty)
{
    EXPECT_TRUE(manager->IsDirty());
    EXPECT_EQ(manager->GetDataSize(), 0u);
    EXPECT_FALSE(manager->HoldsLock());
    EXPECT_TRUE(SavedImage().empty());
}

TEST_F(DataSetPublish, WithoutTheRequiredLockNothingIsWritten)
{
    Initialise();
    LogRecorder log;
    // The first argument demands a held lock, the second forces a write. The missing lock is
    // logged and not raised, so the call returns normally.
    manager->Publish(true, false);
    EXPECT_EQ(manager->GetDataSize(), 0u);
    EXPECT_TRUE(FrameEvents().empty());
    auto errors = log.EntriesAt(LOG_LEVEL_ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].description, L"Publish was called without having a lock!");
    EXPECT_EQ(errors[0].context, L"GD101");
    EXPECT_TRUE(LocationNames(errors[0].location, L"CPersistenceManager::Publish()"));
}

// Keeps the two results of Publish apart: the image is written when it is forced or a source has
// changed, and the frame is asked to save when the data set is dirty under a lock. In the
// unchanged but dirty case nothing is written, yet the request goes out, because the flag from the
// first publish still stands.
TEST_F(DataSetPublish, WritesWhatChangedAndAsksToSaveOnlyUnderALock)
{
    struct Case {
        const char* name;
        bool lock;
        bool force;
        bool modified;  // something reports a change
        bool dirty;
        bool written;
        bool saveRequest;
    } cases[] = {
        {"forced without lock (IDtm::InitNew)", false, true, false, false, true, false},
        {"changed, under a lock", true, false, true, false, true, true},
        {"unchanged and clean, under a lock", true, false, false, false, false, false},
        {"unchanged but dirty, under a lock", true, false, false, true, false, true},
        {"forced under a lock", true, true, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Renew();
        manager->RegisterParticipant(&tag);
        tag.text = L"T1";
        manager->Publish(false, true);  // a first image, every flag cleared
        const Bytes before = SavedImage();
        if (c.modified) {
            tag.text = L"T2";
            tag.dirty = true;
        }
        if (!c.dirty) manager->ClearDirty();
        if (c.lock) {
            ASSERT_TRUE(manager->LockDataSet());
        }
        service.events.clear();
        manager->Publish(c.lock, c.force);
        // A forced write of unchanged sources gives the same bytes, so force counts as written
        // here and the dirty flag checked next is what tells it.
        EXPECT_EQ(SavedImage() != before || c.force, c.written);
        EXPECT_EQ(manager->IsDirty(), c.written || c.dirty);
        std::vector<std::wstring> expected;
        if (c.saveRequest) expected.push_back(L"SignalSaveRequest");
        EXPECT_EQ(FrameEvents(), expected);
        if (c.lock) {
            manager->ClearDirty();
            manager->UnlockDataSet();
        }
    }
}

TEST_F(DataSetPublish, ChangesOfEverySourceAreSeen)
{
    Initialise();
    manager->Publish(false, true);
    struct Case {
        const char* name;
        std::function<void()> change;
    } cases[] = {
        {"device type or status", [&] { adapter.modified = true; }},
        {"repository", [&] { manager->GetRepository().SetItem(kTagNameW, _variant_t(L"TT-102")); }},
        {"last participant", [&] { model.dirty = true; }},
    };
    ASSERT_TRUE(manager->LockDataSet());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared in each round, so that a set flag after Publish can only come from the write of
        // this round's change.
        manager->ClearDirty();
        c.change();
        manager->Publish(true, false);
        EXPECT_TRUE(manager->IsDirty());  // written
        EXPECT_FALSE(adapter.modified || manager->GetRepository().IsModified() || model.dirty);
    }
    manager->ClearDirty();
    manager->UnlockDataSet();
}

TEST_F(DataSetPublish, WritingTheFixtureStateGivesTheFixtureBytes)
{
    Initialise();
    SetFixtureState();
    manager->Publish(false, true);
    EXPECT_EQ(SavedImage(), Fixture(4));
    EXPECT_EQ(manager->GetDataSize(), Fixture(4).size());
}

// The adapter and the tag report changes, but the last participant refuses to write. The new image
// must be dropped as a whole and the change marks kept; if they were cleared, the publish after
// the recovery would find nothing to write.
TEST_F(DataSetPublish, AFailureLeavesThePreviousImageAndEveryFlag)
{
    Initialise();
    manager->Publish(false, true);
    manager->ClearDirty();
    const Bytes before = SavedImage();
    adapter.modified = true;
    tag.text = L"NEW";
    tag.dirty = true;
    model.failWrite = true;
    ASSERT_TRUE(manager->LockDataSet());
    service.events.clear();
    auto error = dtmtest::Raised([&] { manager->Publish(true, false); });
    ASSERT_TRUE(error);
    EXPECT_EQ(SavedImage(), before);
    EXPECT_EQ(manager->GetDataSize(), before.size());
    // Cleared before the attempt: a publish that fails must not mark the data set dirty.
    EXPECT_FALSE(manager->IsDirty());
    EXPECT_TRUE(adapter.modified);
    EXPECT_TRUE(tag.dirty);
    EXPECT_TRUE(FrameEvents().empty());
    // Once the participant writes again, the next publish carries the change.
    model.failWrite = false;
    manager->Publish(true, false);
    EXPECT_NE(SavedImage(), before);
    manager->ClearDirty();
    manager->UnlockDataSet();
}

// ---- Saving ------------------------------------------------------------------------------------

class DataSetSave : public DataSetTest {};

TEST_F(DataSetSave, CopiesThePublishedImageAtTheStreamsPosition)
{
    Initialise();
    manager->Publish(false, true);
    const Bytes image = SavedImage();
    ComPtr<IStream> stream = StreamOf({1, 2, 3});
    // Puts the position behind the three existing bytes; the save must append there and neither
    // rewind nor overwrite.
    SeekTo(stream.get(), 3);
    manager->Save(stream.get(), true);
    EXPECT_EQ(BytesOf(stream.get()), Concat({{1, 2, 3}, image}));
    EXPECT_EQ(PositionOf(stream.get()), 3 + image.size());
    // Twice without a change: the same bytes.
    EXPECT_EQ(SavedImage(), image);
}

// SignalParameterChanged goes out only when a save turns the flag from dirty to clean. Keeping the
// flag, or saving a data set that is clean already, raises nothing, while the two status events
// come with each save.
TEST_F(DataSetSave, DirtyFlagAndParameterChanged)
{
    struct Case {
        const char* name;
        bool dirty;
        bool clearDirty;
        bool dirtyAfter;
        std::vector<std::wstring> frame;
    } cases[] = {
        {"clear dirty", true, true, false, {L"SignalParameterChanged"}},
        {"keep dirty", true, false, true, {}},
        {"already clean", false, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager->Publish(false, true);
        if (!c.dirty) manager->ClearDirty();
        service.events.clear();
        core.statusEvents.clear();
        manager->Save(EmptyStream().get(), c.clearDirty);
        EXPECT_EQ(manager->IsDirty(), c.dirtyAfter);
        EXPECT_EQ(FrameEvents(), c.frame);
        EXPECT_EQ(core.statusEvents, (std::vector<LONG>{4, 5}));
    }
}

TEST_F(DataSetSave, AFailingStreamFailsTheSaveAndKeepsFlagAndHeldBackLock)
{
    Initialise();
    manager->Publish(false, true);
    ASSERT_TRUE(manager->LockDataSet());
    manager->UnlockDataSet();  // dirty: held back
    struct Case {
        const char* name;
        FaultStream::Operation failing;
        // S_FALSE is a success code, yet a short write has lost bytes and must fail the save like
        // a refused one.
        HRESULT result;
    } cases[] = {
        {"write refused", FaultStream::kWrite, STG_E_MEDIUMFULL},
        {"short write", FaultStream::kWrite, S_FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto stream = FaultStream::Create();
        stream->FailFrom(c.failing, 0, c.result);
        service.events.clear();
        core.statusEvents.clear();
        auto error = dtmtest::Raised([&] { manager->Save(stream.get(), true); });
        ASSERT_TRUE(error);
        EXPECT_EQ(error->GetErrorCode(), 522);
        EXPECT_TRUE(LocationNames(error->GetLocation().str().substr(0, error->GetLocation().str().find(L'\n')),
                                  L"CPersistenceManager::WriteToStream"));
        EXPECT_TRUE(manager->IsDirty());
        EXPECT_TRUE(manager->HoldsLock());
        EXPECT_TRUE(FrameEvents().empty());
        EXPECT_EQ(core.statusEvents, (std::vector<LONG>{4, 5}));
    }
    auto error = dtmtest::Raised([&] { manager->Save(nullptr, true); });
    ASSERT_TRUE(error);
    EXPECT_TRUE(manager->IsDirty());
    // The first save that succeeds clears the flag and with it gives back the lock held since the
    // early unlock.
    manager->Save(EmptyStream().get(), true);
    EXPECT_FALSE(manager->HoldsLock());
}

TEST_F(DataSetSave, FailingDataSetEventsAreLoggedAndNotPassedOn)
{
    LogRecorder log;
    core.failStatusEvents = true;
    // Nothing is caught here: a failing event handler must not raise out of Save, and each of the
    // two events leaves its own log entry.
    manager->Save(EmptyStream().get(), true);
    auto errors = log.EntriesAt(LOG_LEVEL_ERROR);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_TRUE(LocationNames(errors[0].context, L"CPersistenceManager::FireOnBeginExportingDataSet"));
    EXPECT_TRUE(LocationNames(errors[1].context, L"CPersistenceManager::FireOnEndExportingDataSet"));
    EXPECT_EQ(errors[0].text, L"event failed");
}

// ---- Loading -----------------------------------------------------------------------------------

class DataSetLoad : public DataSetTest {};

// Follows an image through the whole cycle: loaded into a DTM without a device type, saved as
// loaded, then written anew from the objects. Both outputs must equal the input, which only works
// if reading and writing agree on every field.
TEST_F(DataSetLoad, TheFixtureInitialisesAFreshDTMAndSavesBackByteForByte)
{
    LeaveFresh();
    const Bytes fixture = Fixture(4);
    // The text behind the image shows that the load stops at its last field instead of running to
    // the end of the stream.
    ComPtr<IStream> stream = StreamOf(Concat({fixture, Text(u"next object")}));
    manager->Load(stream.get());
    EXPECT_EQ(core.offeredNames, std::vector<std::wstring>{L"Quillon GD"});
    EXPECT_EQ(core.setDeviceTypeCalls, 1);
    EXPECT_EQ(core.statusEvents, (std::vector<LONG>{2, 3}));
    EXPECT_FALSE(manager->IsDirty());
    EXPECT_EQ(TextsHeld(), (std::vector<std::wstring>{W(kTagText), W(kBusText), W(kDeviceModelText)}));
    EXPECT_FALSE(tag.dirty || bus.dirty || model.dirty);
    EXPECT_EQ(adapter.dataSetState, static_cast<LONG>(kFixtureDataSetState));
    EXPECT_TRUE(adapter.modifiedInDevice);
    // Loaded values are what the image holds already, so taking them over does not count as a
    // change.
    EXPECT_FALSE(adapter.modified);
    EXPECT_EQ(adapter.assignments, 1);
    EXPECT_EQ(manager->GetRepository().GetItem(kTagNameW).str(), W(kChannelTag));
    EXPECT_FALSE(manager->GetRepository().IsModified());
    EXPECT_EQ(PositionOf(stream.get()), fixture.size());  // what follows the image stays unread
    EXPECT_EQ(manager->GetDataSize(), fixture.size());
    EXPECT_EQ(SavedImage(), fixture);
    // Written again from the loaded objects: the same bytes.
    manager->Publish(false, true);
    EXPECT_EQ(SavedImage(), fixture);
}

TEST_F(DataSetLoad, ALoadIntoAnInitialisedDTMLeavesItDirty)
{
    Initialise();
    // Cleared first, so the flag seen after the load was set by the load itself; a load into a
    // fresh DTM ends clean instead.
    manager->ClearDirty();
    EXPECT_FALSE(LoadBytes(Fixture(4)).HasError());
    EXPECT_EQ(core.setDeviceTypeCalls, 0);
    EXPECT_TRUE(manager->IsDirty());
    EXPECT_EQ(TextsHeld(), (std::vector<std::wstring>{W(kTagText), W(kBusText), W(kDeviceModelText)}));
}

TEST_F(DataSetLoad, OlderVersionsLeaveTheValuesTheyDoNotCarry)
{
    for (int version = 0; version <= 3; ++version) {
        SCOPED_TRACE(version);
        // Values unlike those of the fixture, 1 and true, so it shows whether the image replaced
        // them. Version 2 brings the state and leaves the flag at false, version 3 brings both,
        // and the repository stays "kept" because only version 4 carries one.
        adapter.dataSetState = 3;
        adapter.modifiedInDevice = false;
        Renew();
        Initialise();
        manager->GetRepository().SetItem(kTagNameW, _variant_t(L"kept"));
        EXPECT_FALSE(LoadBytes(Fixture(version)).HasError());
        EXPECT_EQ(adapter.dataSetState, version >= 2 ? static_cast<LONG>(kFixtureDataSetState) : 3);
        EXPECT_EQ(adapter.modifiedInDevice, version >= 3);
        EXPECT_EQ(manager->GetRepository().GetItem(kTagNameW).str(), L"kept");
        EXPECT_EQ(TextsHeld(), (std::vector<std::wstring>{W(kTagText), W(kBusText), W(kDeviceModelText)}));
        EXPECT_EQ(SavedImage(), Fixture(version));  // saved back as it was loaded
    }
}

TEST_F(DataSetLoad, AStreamHandedOverAtItsEndIsReadFromTheStart)
{
    Initialise();
    ComPtr<IStream> stream = StreamOf(Fixture(4));
    // From here no byte could be read; the load has to go back to the start.
    SeekTo(stream.get(), Fixture(4).size());
    manager->Load(stream.get());
    EXPECT_EQ(TextsHeld(), (std::vector<std::wstring>{W(kTagText), W(kBusText), W(kDeviceModelText)}));
}

// Each refusal is compared with a snapshot taken before the load. The bad bus information stands
// behind a valid tag, so an equal snapshot also means that the tag of the image did not stay
// behind.
TEST_F(DataSetLoad, RefusalsChangeNothingAndStillEndTheImport)
{
    struct Case {
        const char* name;
        bool fresh;
        bool supported;
        LONG state;
        Bytes bytes;
        WORD code;
        std::wstring detail;
    } cases[] = {
        {"device type not supported", true, false, DTMState::Up, Fixture(4), 575, L""},
        {"reload of a DTM without device type in Zombie", true, true, DTMState::Zombie, Fixture(4), 525,
         L"Reload in state Zombie not allowed!"},
        {"device type that is no device type", false, true, DTMState::Up,
         Concat({Header(4, 3), Text(u"<x/>"), Bytes(12, 0), ParticipantTexts()}), 526, L""},
        {"bus information it cannot read", false, true, DTMState::Up,
         Concat({Header(4, 3), Text(kDeviceTypeXml), Bytes(12, 0), Text(kTagText), Text(u"<Bad/>"),
                 Text(kDeviceModelText)}),
         526, L"<Bad/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        adapter = AdapterDouble();
        tag = ParticipantDouble();
        bus = ParticipantDouble(L"<BusInformation");
        model = ParticipantDouble(L"<DeviceModel");
        Renew();
        if (c.fresh) {
            LeaveFresh();
        } else {
            Initialise();
        }
        manager->Publish(false, true);
        core.supported = c.supported;
        core.setDeviceTypeCalls = 0;
        core.statusEvents.clear();
        if (c.state != service.machine.GetState()) service.machine.SetState(c.state, true, L"");
        const DataSetSnapshot before = Snapshot();
        CBaseException error = LoadBytes(c.bytes);
        ASSERT_TRUE(error.HasError());
        EXPECT_EQ(error.GetErrorCode(), c.code);
        if (!c.detail.empty()) {
            EXPECT_EQ(error.GetText().str(), c.detail);
        }
        const std::wstring trace = error.GetLocation().str();
        EXPECT_TRUE(LocationNames(trace.substr(0, trace.find(L'\n')), L"CPersistenceManager::ReadFromStream"));
        EXPECT_NE(trace.find(L"CPersistenceManager::HandleReadStream"), std::wstring::npos);
        EXPECT_EQ(core.setDeviceTypeCalls, 0);
        EXPECT_EQ(core.statusEvents.back(), 3);
        EXPECT_TRUE(Snapshot() == before);
        service.machine.SetState(DTMState::Up, true, L"");
    }
}

TEST_F(DataSetLoad, EveryTruncationPointOfTheFixtureFailsAndChangesNothing)
{
    Initialise();
    manager->GetRepository().SetItem(kTagNameW, _variant_t(L"before"));
    manager->Publish(false, true);
    // Differs from the 1 in the fixture, as "before" differs from its channel tag: a value taken
    // over too early would show in the snapshot.
    adapter.dataSetState = 2;
    const DataSetSnapshot before = Snapshot();
    const Bytes full = Fixture(4);
    for (size_t length = 0; length < full.size(); ++length) {
        SCOPED_TRACE(length);
        core.statusEvents.clear();
        CBaseException error = LoadBytes(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length)));
        EXPECT_TRUE(error.HasError());
        EXPECT_EQ(core.statusEvents.back(), 3);
        ASSERT_TRUE(Snapshot() == before);
    }
}

TEST_F(DataSetLoad, EveryTruncationPointLeavesAFreshDTMUninitialised)
{
    LeaveFresh();
    const Bytes full = Fixture(4);
    for (size_t length = 0; length < full.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_TRUE(LoadBytes(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length))).HasError());
        // The image has a header, and no cut of it may reach the set-up of the core; an image
        // without header can, as the next test shows.
        ASSERT_EQ(core.setDeviceTypeCalls, 0);
        EXPECT_EQ(manager->GetDataSize(), 0u);
    }
}

// The device DTM core sets itself up only once: a load that failed after it had set up a fresh
// DTM leaves the DTM with the stored device type, and the next load only reads the data set.
TEST_F(DataSetLoad, ALoadThatFailsAfterSettingUpAFreshDTMIsNotSetUpAgainByTheNext)
{
    const Bytes full = Fixture(0);
    // Its size marks where the first participant text starts in an image without header; six bytes
    // further the cut falls inside the tag, after the device type is complete.
    const Bytes deviceTypeOnly = Text(kDeviceTypeXml);
    const struct Case {
        const char* name;
        Bytes bytes;
        Bytes good;
    } cases[] = {
        {"bus information it cannot read",
         Concat({Header(4, 3), Text(kDeviceTypeXml), Bytes(12, 0), Text(kTagText), Text(u"<Bad/>"),
                 Text(kDeviceModelText)}),
         Fixture(4)},
        {"image without header cut after the device type",
         Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(deviceTypeOnly.size() + 6)), full},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        adapter = AdapterDouble();
        tag = ParticipantDouble();
        bus = ParticipantDouble(L"<BusInformation");
        model = ParticipantDouble(L"<DeviceModel");
        Renew();
        // As the real core: it registers its participants, the DTM's device type is not its to set.
        core.onSetDeviceType = [this] { RegisterParticipants(); };
        core.setDeviceTypeCalls = 0;
        ASSERT_TRUE(LoadBytes(c.bytes).HasError());
        EXPECT_EQ(core.setDeviceTypeCalls, 1);
        EXPECT_FALSE(adapter.IsDeviceTypeEmpty()) << "the core is set up for the stored device type";
        // The core keeps the stored device type, so the good image goes in as into an initialised
        // DTM and the count stays at 1.
        EXPECT_FALSE(LoadBytes(c.good).HasError());
        EXPECT_EQ(core.setDeviceTypeCalls, 1) << "set up once";
        EXPECT_EQ(TextsHeld(), (std::vector<std::wstring>{W(kTagText), W(kBusText), W(kDeviceModelText)}));
    }
}

TEST_F(DataSetLoad, AParticipantThatRefusesItsTextLeavesEveryParticipantAsItWas)
{
    Initialise();
    manager->Publish(false, true);
    tag.dirty = true;  // a change not published yet
    // Tag and bus information are valid and the model is not, so the refusal comes at the last
    // text, and the two before it have to be put back.
    const Bytes bad = Concat({Header(4, 3), Text(kDeviceTypeXml), Bytes(12, 0), Text(kTagText), Text(kBusText),
                              Text(u"<NoModel/>")});
    const std::vector<std::wstring> textsBefore = TextsHeld();
    CBaseException error = LoadBytes(bad);
    ASSERT_TRUE(error.HasError());
    EXPECT_EQ(TextsHeld(), textsBefore);
    // The change that the restore made look clean is written by the next publish.
    EXPECT_TRUE(adapter.modified);
}

// Each case announces more than the stream holds or a type that has no place there. A count of
// 0x40000000 is 1,073,741,824 entries, with only three texts behind it; it has to be refused
// without a change to any source.
TEST_F(DataSetLoad, CraftedCountsAreRefusedBeforeAnythingChanges)
{
    Initialise();
    manager->Publish(false, true);
    const DataSetSnapshot before = Snapshot();
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"participant count", Concat({Header(4, 0x40000000), Text(kDeviceTypeXml), Bytes(12, 0), ParticipantTexts()})},
        {"repository count", Concat({Header(4, 3), Text(kDeviceTypeXml), Bytes(8, 0), Dword(0x40000000),
                                     ParticipantTexts()})},
        {"text count", Concat({Header(4, 3), Text(kDeviceTypeXml), Bytes(12, 0), Dword(0xFFFFFFF0)})},
        {"object reference in the repository",
         Concat({Header(4, 3), Text(kDeviceTypeXml), Bytes(8, 0), Dword(1), Text(u"o"), Word(13), Bytes(16, 0),
                 ParticipantTexts()})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(LoadBytes(c.bytes).HasError());
        EXPECT_TRUE(Snapshot() == before);
    }
}
