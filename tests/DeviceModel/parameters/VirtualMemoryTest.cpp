// Parameter stores: parameters by id over one buffer, duplicates refused, lookups, working
// copies with apply and change tracking, device data with its notifications, and the
// method-local store.
#include <gtest/gtest.h>

#include <stdexcept>

#include "DeviceModel/parameters/MethodVariableVM.h"
#include "DeviceModel/parameters/INotificationFilter.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "ParameterTestSupport.h"

namespace {

// A parameter of another kind than primitive.
class TestRecord : public CParameterBase {
public:
    // Passing ECollection to the base is what makes the primitive and numeric lookups refuse this
    // parameter.
    TestRecord(IVirtualMemory* store, std::int32_t id) : CParameterBase(L"record", ECollection, store, id) {}
    void SetTransmittedData(const std::uint8_t*, std::uint32_t) override {}
    std::uint32_t GetTransmitSize() const override { return 0; }
    const std::uint8_t* GetTransmitData() const override { return nullptr; }
    const std::uint8_t* GetData() const override { return nullptr; }
    // No wrapper means no bytes in the store's buffer, so code that goes through all parameters
    // has to cope with a null wrapper.
    CValueWrapper* GetValueWrapper() const override { return nullptr; }
    std::wstring GetEngineeringValue() const override { return {}; }
    bool SetFromEngineeringValue(const std::wstring&, std::wstring&) override { return false; }
    std::wstring GetUnit() const override { return {}; }
};

class StoreTest : public testing::Test {
protected:
    // The result of AddParameter is ignored, so the id must be new in the target store. A refused
    // parameter is deleted by the store, and the returned pointer would dangle.
    TestByteParameter* Add(std::int32_t id, CVirtualMemory& target)
    {
        auto* parameter = new TestByteParameter(L"p" + std::to_wstring(id), &target, id);
        target.AddParameter(parameter, id);
        return parameter;
    }
    TestByteParameter* Add(std::int32_t id) { return Add(id, store); }

    // Comes before the store, which gets its address, so that the logger inside it outlives the
    // store.
    FakeCommonServices services;
    CVirtualMemory store{nullptr, &services, L"OfflineParameters", false};
    RecordingUIManager ui;
};

}  // namespace

TEST_F(StoreTest, ANewStoreIsEmptyWithoutCopyRegistryOrManager)
{
    EXPECT_EQ(store.GetParameterCount(), 0);
    EXPECT_EQ(store.GetName(), L"OfflineParameters");
    EXPECT_FALSE(store.IsOnline());
    EXPECT_FALSE(store.HasWorkingCopy());
    EXPECT_EQ(store.GetLock(), nullptr);
    EXPECT_EQ(store.GetUIManager(), nullptr);
    // Without a working copy both calls give the same buffer, so readers and writers need no
    // separate case for a store that has none.
    EXPECT_EQ(store.GetBuffer(true), store.GetBuffer(false));
    EXPECT_EQ(store.GetAdministration(), &store);
}

TEST_F(StoreTest, AGivenBufferIsUsedAndNotOwned)
{
    CBinaryBuffer buffer;
    {
        CVirtualMemory online(&buffer, nullptr, L"OnlineParameters", true);
        Add(2, online);
        EXPECT_EQ(online.GetBuffer(false), &buffer);
    }
    // The single byte is the one the parameter claimed, which shows that the store worked on the
    // given buffer and not on one of its own.
    EXPECT_EQ(buffer.GetLength(), 1u) << "the buffer outlives its store";
}

TEST_F(StoreTest, ParametersAreFoundByIdAndListedInRegistrationOrder)
{
    Add(9);
    Add(4);
    Add(6);
    EXPECT_EQ(store.GetParameterCount(), 3);
    // The ids come back as 9, 4, 6, the order of the calls. A list sorted by id would fail here.
    EXPECT_EQ(store.GetParameterIds(), (ParameterIds{9, 4, 6}));
    EXPECT_TRUE(store.ExistsParameter(4));
    EXPECT_EQ(store.GetParameter(4)->GetName(), L"p4");
}

TEST_F(StoreTest, ASecondParameterUnderAnIdIsRefusedLoggedAndDeleted)
{
    TestByteParameter* first = Add(4);
    const std::uint32_t length = store.GetBuffer(false)->GetLength();
    // The record is created in the call and no pointer to it is kept, because the refusing store
    // deletes it. The fixture's Add would not do here, as it returns the pointer in any case.
    EXPECT_FALSE(store.AddParameter(new TestRecord(&store, 4), 4));
    EXPECT_EQ(store.GetParameter(4), first);
    EXPECT_EQ(store.GetParameterCount(), 1);
    EXPECT_EQ(store.GetParameterIds(), (ParameterIds{4}));
    // A refusal must leave the store as it was: the first parameter, the count, the id list and
    // the buffer length.
    EXPECT_EQ(store.GetBuffer(false)->GetLength(), length);
    // Ends the test if there is no entry, since the next lines read element 0.
    ASSERT_EQ(services.logger.entries.size(), 1u);
    EXPECT_EQ(services.logger.entries[0].severity, 0);
    EXPECT_EQ(services.logger.entries[0].description, L"Access violation!");
    EXPECT_NE(services.logger.entries[0].text.find(L"4"), std::wstring::npos);
}

TEST_F(StoreTest, ASecondParameterWithoutAddressIsOnlyAWarning)
{
    Add(-1);
    // The id -1 stands for a parameter without an address. The second one is refused just like a
    // duplicate of a real id, but logged with severity 1 instead of 0.
    EXPECT_FALSE(store.AddParameter(new TestRecord(&store, -1), -1));
    ASSERT_EQ(services.logger.entries.size(), 1u);
    EXPECT_EQ(services.logger.entries[0].severity, 1);
    EXPECT_EQ(services.logger.entries[0].description,
              L"Parameter with unknwon address used. Is this is a local varisble in a method?");
}

TEST_F(StoreTest, LookupsOfMissingOrOtherKindsFailAsDocumented)
{
    Add(4);
    store.AddParameter(new TestRecord(&store, 41000), 41000);

    // A missing id gives null from both GetParameter and LookupParameter. They differ only in the
    // log entry, so the second suits code that merely asks whether an id exists.
    EXPECT_EQ(store.GetParameter(77), nullptr);
    ASSERT_EQ(services.logger.entries.size(), 1u);
    EXPECT_EQ(services.logger.entries[0].description, L"Access violation!");
    EXPECT_EQ(store.LookupParameter(77), nullptr);
    EXPECT_EQ(services.logger.entries.size(), 1u) << "LookupParameter logs nothing";

    struct Case {
        std::int32_t id;
        const char* message;
    };
    for (const Case& c : {Case{77, "Parameter is unknown"}, Case{41000, "Parameter is not of type primitive"}}) {
        // Both primitive lookups have the same signature, so a member pointer runs them through
        // the same checks. Unlike GetParameter they throw instead of returning null, and their
        // callers need no null check.
        for (auto lookup : {&CVirtualMemory::FindPrimitiveParameter, &CVirtualMemory::GetPrimitiveParameter}) {
            try {
                (store.*lookup)(c.id);
                ADD_FAILURE() << "no error for " << c.id;
            } catch (const std::exception& error) {
                EXPECT_STREQ(error.what(), c.message);
            }
        }
    }
    // The record's id is looked up last, so the last entry is the one about the wrong kind.
    EXPECT_EQ(services.logger.entries.back().description, L"Type violation!");
    EXPECT_EQ(store.GetPrimitiveParameter(4)->GetID(), 4);
}

TEST_F(StoreTest, NumericLookupNeedsANumericValue)
{
    Add(4);
    store.AddParameter(new TestRecord(&store, 41000), 41000);
    EXPECT_EQ(store.GetNumericParameter(4)->GetID(), 4);
    EXPECT_THROW(store.GetNumericParameter(41000), std::exception);
    // Id 5 was never added. An unknown id throws here as well, just as a parameter of the wrong
    // kind does.
    EXPECT_THROW(store.GetNumericParameter(5), std::exception);
}

// Two states are kept apart. Modified means that the working copy differs from the applied values;
// changed means that something was applied since the last reset.
TEST_F(StoreTest, AnEditMakesTheStoreModifiedUntilApplied)
{
    Add(4);
    TestByteParameter* edited = Add(5);
    store.MakeCopy();
    EXPECT_FALSE(store.IsModified());
    edited->SetValue(7);
    EXPECT_TRUE(store.IsModified());
    EXPECT_EQ(store.GetModifiedParameterIds(), (ParameterIds{5}));

    EXPECT_TRUE(store.Apply());
    EXPECT_TRUE(store.IsChanged());
    EXPECT_FALSE(store.IsModified());
    // Parameter 5 was added second, so its value is the byte at offset 1.
    EXPECT_EQ(store.GetBuffer(false)->ReadUInt8(1), 7);
    // With both buffers equal Apply returns false, but it does not take back the changed state;
    // only ResetChanged does that.
    EXPECT_FALSE(store.Apply()) << "nothing left to apply";
    EXPECT_TRUE(store.IsChanged());
    store.ResetChanged();
    EXPECT_FALSE(store.IsChanged());
}

TEST_F(StoreTest, WithoutAWorkingCopyApplyAndRemakeDoNothing)
{
    TestByteParameter* parameter = Add(4);
    parameter->SetValue(3);
    // The 3 went straight into the applied buffer, so there is nothing to apply or to make anew.
    // Neither call may create a working copy on the side, as the later checks show.
    EXPECT_FALSE(store.Apply());
    EXPECT_FALSE(store.RemakeCopy());
    EXPECT_FALSE(store.IsModified());
    EXPECT_FALSE(store.HasWorkingCopy());
    EXPECT_EQ(parameter->GetValue(), 3);
}

TEST_F(StoreTest, RemakeCopyDropsUnappliedEdits)
{
    TestByteParameter* parameter = Add(4);
    store.MakeCopy();
    parameter->SetValue(3);
    // The copy is taken again from the applied buffer, which still holds 0, so the pending 3 is
    // lost.
    EXPECT_TRUE(store.RemakeCopy());
    EXPECT_EQ(parameter->GetValue(), 0);
    EXPECT_FALSE(store.IsModified());
}

TEST_F(StoreTest, WholeBuffersMoveInAndOutThroughTheCurrentBuffer)
{
    TestByteParameter* parameter = Add(4);
    store.MakeCopy();
    CBinaryBuffer incoming;
    // One byte, the length of a store with a single one-byte parameter.
    incoming.AppendUInt8(9);
    store.CopyIn(incoming);
    EXPECT_EQ(parameter->GetValue(), 9);
    EXPECT_EQ(store.GetBuffer(false)->ReadUInt8(0), 0) << "CopyIn fills the working copy";
    CBinaryBuffer outgoing;
    // Takes the current buffer, here the working copy, so the 9 that was never applied goes out as
    // well.
    store.CopyOut(outgoing);
    EXPECT_TRUE(outgoing.IsEqual(incoming));
}

TEST_F(StoreTest, DifferentIdsCompareAppliedValuesWithAnotherStore)
{
    CVirtualMemory other(nullptr, nullptr, L"OnlineParameters", true);
    Add(4);
    // There is no working copy, so the 1 counts as applied at once. The other store holds 0 under
    // the same id, which makes 5 the only difference.
    Add(5)->SetValue(1);
    Add(4, other);
    Add(5, other);
    EXPECT_EQ(store.GetDifferentParameterIds(&other), (ParameterIds{5}));
    CVirtualMemory smaller(nullptr, nullptr, L"WorkingVM", false);
    Add(4, smaller);
    // The smaller store has no parameter 5. That is an error and not a difference, so both stores
    // must know the same ids.
    EXPECT_THROW(store.GetDifferentParameterIds(&smaller), std::exception);
}

TEST_F(StoreTest, ReadableIdsAreThoseReadOrBoth)
{
    const std::int32_t handlings[] = {EParameterHandlingRead, EParameterHandlingWrite, EParameterHandlingBoth,
                                      EParameterHandlingNone};
    for (std::int32_t id = 0; id < 4; ++id) {
        // The ids run 10, 9, 8, 7 for read, write, both and none, which leaves 10 and 8 as
        // readable. They are expected as 8, 10, so this list does not follow the order of
        // registration as GetParameterIds does.
        Add(10 - id)->SetHandling(handlings[id]);
    }
    // The record has no handling set by the test and must not turn up among the readable ids.
    store.AddParameter(new TestRecord(&store, 41000), 41000);
    EXPECT_EQ(store.GetReadableParameterIds(), (ParameterIds{8, 10}));
    EXPECT_TRUE(store.GetUpdatedParameterIds().empty());
}

TEST_F(StoreTest, DeviceDataWithoutAManagerUpdatesValuesSilently)
{
    TestByteParameter* parameter = Add(4);
    const std::uint8_t bytes[] = {5};
    store.SetTransmittedData(4, bytes, 1);
    EXPECT_EQ(parameter->GetValue(), 5);
    // The recording manager was never given to this store, so it must stay empty although the
    // value changed.
    EXPECT_TRUE(ui.notifications.empty());
}

TEST_F(StoreTest, DeviceDataSends100ForTheParameterAndForDependantsOfAChangedUnit)
{
    store.SetUIManager(&ui);
    store.AddObserver(L"Online.UICtrl");
    TestByteParameter* unit = Add(5);
    unit->AddDependant(Add(4));
    unit->AddDependant(Add(12));
    // Set to zero so that the time stamp taken with the device data can be seen.
    unit->SetTimeStamp(0);

    const std::uint8_t changed[] = {57};
    store.SetTransmittedData(5, changed, 1);
    // The byte 57 differs from the stored 0, so the dependants are reported too: first the unit
    // itself, then 4 and 12 in the order they were added.
    EXPECT_EQ(ui.notifications, (std::vector<Notification>{{L"Online.UICtrl", 100, L"5"},
                                                            {L"Online.UICtrl", 100, L"4"},
                                                            {L"Online.UICtrl", 100, L"12"}}));
    EXPECT_GT(unit->GetTimeStamp(), 0);

    ui.notifications.clear();
    store.SetTransmittedData(5, changed, 1);
    // The value is the same as before, so the dependants have nothing new to show. The parameter
    // itself is still reported for each answer of the device.
    EXPECT_EQ(ui.notifications, (std::vector<Notification>{{L"Online.UICtrl", 100, L"5"}}));
}

// A value the user set that waits for its write keeps device data off until its mark is cleared;
// the end of a write clears only the mark of the value it sent.
TEST_F(StoreTest, AValueWaitingForItsWriteKeepsDeviceDataOffUntilItsMarkIsCleared)
{
    store.SetUIManager(&ui);
    store.AddObserver(L"Online.UICtrl");
    TestByteParameter* parameter = Add(4);
    TestByteParameter* other = Add(5);
    enum Step { Mark, ClearFirst, ClearLatest, ClearAny };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        bool deviceDataStored;
    };
    const Case cases[] = {
        {"no mark", {}, true},
        {"marked", {Mark}, false},
        {"marked, its write ended", {Mark, ClearFirst}, true},
        {"set again during the write", {Mark, Mark, ClearFirst}, false},
        {"the second write ended", {Mark, Mark, ClearFirst, ClearLatest}, true},
        {"no write to come", {Mark, Mark, ClearAny}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings both values back to 1, because the case before may have left the device's 9 in
        // them. Notifications caused by this are dropped, so that only those of the device data
        // are counted.
        parameter->SetValue(1);
        other->SetValue(1);
        ui.notifications.clear();
        std::vector<std::uint32_t> marks;
        for (const Step step : c.steps) {
            if (step == Mark) marks.push_back(store.MarkPendingWrite(4));
            // Passes the number of the first mark. For "set again during the write" the second
            // mark has replaced it by then, so the call clears nothing, and the device's 9 must
            // not overwrite the user's 1.
            if (step == ClearFirst) store.ClearPendingWrite(4, marks.front());
            if (step == ClearLatest) store.ClearPendingWrite(4, marks.back());
            // The number 0 clears whatever mark is there. It can never be the number of a mark, as
            // GetPendingWrite returns 0 when nothing is pending.
            if (step == ClearAny) store.ClearPendingWrite(4, 0);
        }
        EXPECT_EQ(store.GetPendingWrite(4) == 0, c.deviceDataStored);
        const std::uint8_t device[] = {9};
        store.SetTransmittedData(4, device, 1);
        store.SetTransmittedData(5, device, 1);
        EXPECT_EQ(parameter->GetValue(), c.deviceDataStored ? 9 : 1);
        EXPECT_EQ(other->GetValue(), 9) << "other parameters of the answer are stored";
        // A value that is held back sends no notification either, which leaves only the one for
        // parameter 5.
        EXPECT_EQ(ui.notifications.size(), c.deviceDataStored ? 2u : 1u);
        // Removes a mark the steps left behind, which would otherwise block the device data of the
        // next case.
        store.ClearPendingWrite(4, 0);
    }
    EXPECT_NE(store.MarkPendingWrite(4), store.MarkPendingWrite(4)) << "each mark has its own number";
    // An unknown id throws rather than leaving a mark that belongs to no parameter.
    EXPECT_THROW(store.MarkPendingWrite(99), std::exception) << "an unknown parameter";
}

TEST_F(StoreTest, NotificationsGoToEveryObserverTheFilterLetsThrough)
{
    class OnlyFirst : public INotificationFilter {
    public:
        // Decides by the observer key alone, so the effect of the filter is that B drops out.
        bool ShallNotify(std::int32_t, const std::wstring& key) override { return key == L"A"; }
    } filter;
    store.SetUIManager(&ui);
    store.AddObserver(L"A");
    store.AddObserver(L"B");
    store.NotifyParameterChanged(110, 7);
    store.SetFilter(&filter);
    // An id given as a number is sent as unsigned decimal text, so -1 arrives as 4294967295.
    store.NotifyParameterChanged(110, -1);
    store.NotifyParameterChanged(130, L"42");
    // The filter takes a numeric id. A text that is not a number cannot be put to it and goes to
    // all observers, so B gets this one although the filter would refuse it.
    store.NotifyParameterChanged(130, L"not an id");
    EXPECT_EQ(ui.notifications, (std::vector<Notification>{{L"A", 110, L"7"},
                                                            {L"B", 110, L"7"},
                                                            {L"A", 110, L"4294967295"},
                                                            {L"A", 130, L"42"},
                                                            {L"A", 130, L"not an id"},
                                                            {L"B", 130, L"not an id"}}));
}

TEST(MethodVariableStore, LocalsAreFoundByNameAndASecondNameIsRefused)
{
    FakeCommonServices services;
    CMethodVariableVM locals(nullptr, &services);
    EXPECT_EQ(locals.GetName(), L"MethodLocalVariables");
    EXPECT_FALSE(locals.IsOnline());
    EXPECT_TRUE(locals.AddParameter(new TestByteParameter(L"count", &locals, 1), 1));
    // Ids 1 and 2 differ, so it is the name alone that causes the refusal. The store for locals is
    // keyed by name, not by id.
    EXPECT_FALSE(locals.AddParameter(new TestByteParameter(L"count", &locals, 2), 2));
    // A null parameter is refused with false as well and does not count.
    EXPECT_FALSE(locals.AddParameter(nullptr, 3));
    EXPECT_EQ(locals.GetParameterCount(), 1);

    EXPECT_EQ(locals.GetLocalParameter(L"count")->GetID(), 1);
    EXPECT_EQ(locals.FindLocalPrimitiveParameter(L"count")->GetID(), 1);
    EXPECT_EQ(locals.GetLocalNumericParameter(L"count")->GetID(), 1);
    // Neither the two refusals nor the successful lookups write to the log, whereas the ordinary
    // store logs each duplicate.
    EXPECT_TRUE(services.logger.entries.empty());

    // Returns null like GetParameter for a missing id, and logs one entry that names the variable,
    // so the caller has to check the result.
    EXPECT_EQ(locals.GetLocalParameter(L"missing"), nullptr);
    ASSERT_EQ(services.logger.entries.size(), 1u);
    EXPECT_EQ(services.logger.entries[0].description, L"Access violation!");
    EXPECT_EQ(services.logger.entries[0].text, L"Local variable missing does not exist");
}
