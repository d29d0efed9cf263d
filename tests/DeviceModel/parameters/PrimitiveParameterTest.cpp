// What every parameter with a value shares: defaults, change code 110 for setting changes,
// device bytes, dependants invalidated by a unit change, observers, and the edit actions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "DeviceModel/model/IOperations.h"
#include "DeviceModel/parameters/IParameterObserver.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "ParameterTestSupport.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "tests/dtm/runtime/RecordingLog.h"

using testing::Return;
using testing::Throw;

namespace {

// Drives one-byte parameters in a real store and watches the effects from outside: the fake user
// interface collects change codes, the observer and the updater record writes and device data, and
// the mock stands in for the edit methods. The fixture gives the store id 2 and one control key,
// then adds unit, measured and local with the ids 5, 6 and 7. Notifications therefore carry that
// key and a parameter id as text, and observer calls carry the parameter id and the store id. The
// order of adding also fixes the byte each parameter has in the store's buffer.
class MockOperations : public IOperations {
public:
    MOCK_METHOD(bool, RunMethod, (std::int32_t, const std::wstring&), (override));
    MOCK_METHOD(bool, RunMethodByName, (const std::wstring&, const std::wstring&), (override));
    MOCK_METHOD(bool, Cancel, (), (override));
    MOCK_METHOD(bool, HasNoAbortMethods, (), (override));
    MOCK_METHOD(bool, Response, (const std::wstring&), (override));
    MOCK_METHOD(IMethod*, GetMethod, (std::int32_t), (override));
    MOCK_METHOD(IMethod*, GetMethodByName, (const std::wstring&), (override));
    MOCK_METHOD(bool, IsMethodRunning, (), (override));
};

class RecordingObserver : public IParameterObserver {
public:
    void OnParameterWritten(std::int32_t parameterId, std::int32_t storeId) override
    {
        // Operation 1 stands for a write and 2 for device data, so one list shows the order of
        // both kinds.
        calls.push_back({1, parameterId, storeId});
    }
    void OnParameterReceived(std::int32_t parameterId, std::int32_t storeId) override
    {
        calls.push_back({2, parameterId, storeId});
    }

    struct Call {
        int operation;
        std::int32_t parameterId;
        std::int32_t storeId;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
};

// The counters belong to the test and are held by reference, so they can be read without keeping a
// pointer to the updater.
class CountingUpdater : public CUpdaterBase {
public:
    explicit CountingUpdater(int& written, int& received) : written_(written), received_(received) {}
    void OnWritten() override { ++written_; }
    void OnReceived() override { ++received_; }

private:
    int& written_;
    int& received_;
};

class PrimitiveParameterTest : public testing::Test {
protected:
    PrimitiveParameterTest()
    {
        store.SetUIManager(&ui);
        // The first control key; notifications are addressed to it, and edit methods are started
        // for it.
        store.AddObserver(L"Online.UICtrl");
        store.SetId(2);
        unit = Add(new TestByteParameter(L"unit", &store, 5));
        measured = Add(new TestByteParameter(L"measured", &store, 6));
        local = Add(new TestByteParameter(L"local", &store, 7));
    }

    // Registers the parameter under its own id and returns it, so that creating and keeping it fit
    // in one statement.
    TestByteParameter* Add(TestByteParameter* parameter)
    {
        store.AddParameter(parameter, parameter->GetID());
        return parameter;
    }

    FakeCommonServices services;
    CVirtualMemory store{nullptr, &services, L"OnlineParameters", true};
    RecordingUIManager ui;
    TestByteParameter* unit;
    TestByteParameter* measured;
    TestByteParameter* local;
};

}  // namespace

TEST_F(PrimitiveParameterTest, ANewParameterHasTheDocumentedDefaults)
{
    EXPECT_EQ(unit->GetID(), 5);
    EXPECT_EQ(unit->GetName(), L"unit");
    EXPECT_EQ(unit->GetKind(), EPrimitive);
    EXPECT_EQ(unit->GetHandling(), EParameterHandlingBoth);
    EXPECT_TRUE(unit->IsVisible());
    EXPECT_TRUE(unit->IsValueValid());
    EXPECT_FALSE(unit->IsDynamic());
    EXPECT_TRUE(unit->IsTransmittedAsStored());
    EXPECT_TRUE(unit->GetReadFromDevice());
    EXPECT_FALSE(unit->GetNotifyFlag());
    EXPECT_EQ(unit->GetUnit(), L"");
    EXPECT_FALSE(unit->HasUnitRelation());
    EXPECT_FALSE(unit->HasDependants());
    EXPECT_FALSE(unit->HasUpdaters());
    EXPECT_FALSE(unit->HasChecker());
    EXPECT_EQ(unit->GetPreEditAction(), 0);
    EXPECT_EQ(unit->GetPostEditAction(), 0);
    EXPECT_EQ(unit->GetValueOrigin(), EValueOriginNone);
    EXPECT_EQ(unit->GetLabel(), L"");
    EXPECT_EQ(unit->GetAdditionalDescription(), L"<AdditionalDescription/>");
    EXPECT_GT(unit->GetTimeStamp(), 0);
}

TEST_F(PrimitiveParameterTest, SettingChangesSendCode110OnlyWhileNotificationIsOn)
{
    MockOperations operations;
    // The setters run twice with the same argument, first silent and then notifying. A setter that
    // skipped the notification for an unchanged value would therefore fail in the second run.
    const std::pair<const char*, std::function<void(TestByteParameter&)>> setters[] = {
        {"label", [](TestByteParameter& p) { p.SetLabel(L"key_Label"); }},
        {"help", [](TestByteParameter& p) { p.SetHelp(L"key_Help"); }},
        {"visible", [](TestByteParameter& p) { p.SetVisible(false); }},
        {"dynamic", [](TestByteParameter& p) { p.SetDynamic(true); }},
        {"handling", [](TestByteParameter& p) { p.SetHandling(EParameterHandlingRead); }},
        {"unit text", [](TestByteParameter& p) { p.SetUnitText(L"sec"); }},
        {"unit relation", [this](TestByteParameter& p) { p.SetUnitRelation(unit); }},
        {"pre-edit", [&](TestByteParameter& p) { p.SetPreEditAction(20001, &operations); }},
        {"post-edit", [&](TestByteParameter& p) { p.SetPostEditAction(20002, &operations); }},
    };
    for (const auto& [name, set] : setters) {
        SCOPED_TRACE(name);
        ui.notifications.clear();
        // The list is cleared before this line, so the check below also shows that switching the
        // flag sends nothing itself.
        measured->SetNotifyFlag(false);
        set(*measured);
        EXPECT_TRUE(ui.notifications.empty());
        measured->SetNotifyFlag(true);
        set(*measured);
        // Exactly one notification, with the id of the measured parameter as its text.
        EXPECT_EQ(ui.notifications, (std::vector<Notification>{{L"Online.UICtrl", 110, L"6"}}));
    }
}

TEST_F(PrimitiveParameterTest, FlagsWithoutNotificationStaySilent)
{
    measured->SetNotifyFlag(true);
    measured->SetValueValid(false);
    measured->SetReadFromDevice(false);
    measured->SetPreReadAction(1);
    measured->SetPreWriteAction(2);
    measured->SetPostReadAction(3);
    measured->SetPostWriteAction(4);
    EXPECT_TRUE(ui.notifications.empty());
    // The four codes 1, 2, 3 and 4 add up to 10, so one sum checks that the getters return what
    // was set.
    EXPECT_EQ(measured->GetPreReadAction() + measured->GetPreWriteAction() + measured->GetPostReadAction() +
                  measured->GetPostWriteAction(),
              10);
}

TEST_F(PrimitiveParameterTest, EqualDeviceBytesOnlyMarkTheValueValid)
{
    measured->SetValueValid(false);
    // A new parameter holds 0, so this byte brings no change of value; the valid flag and the
    // origin are updated all the same.
    const std::uint8_t bytes[] = {0};
    measured->SetTransmittedData(bytes, 1);
    EXPECT_TRUE(measured->IsValueValid());
    EXPECT_EQ(measured->GetValueOrigin(), EValueOriginDevice);
    EXPECT_TRUE(ui.notifications.empty());
}

TEST_F(PrimitiveParameterTest, DifferentDeviceBytesWriteBothBuffersWithoutCode130)
{
    // With a copy made, the store has two buffers. Device data must reach both, or a later Apply
    // could bring back the old value.
    store.MakeCopy();
    const std::uint8_t bytes[] = {0x2A};
    measured->SetTransmittedData(bytes, 1);
    // Offset 1 is the measured parameter: unit, added first, takes byte 0.
    EXPECT_EQ(store.GetBuffer(false)->ReadUInt8(1), 0x2A);
    EXPECT_EQ(store.GetBuffer(true)->ReadUInt8(1), 0x2A);
    EXPECT_TRUE(ui.notifications.empty()) << "the store, not the parameter, reports device data";
}

TEST_F(PrimitiveParameterTest, ShortDeviceDataIsRefusedAndChangesNothing)
{
    measured->SetValueValid(false);
    // No bytes for a one-byte value. The error must come before the value is marked valid, which
    // the next check shows.
    EXPECT_THROW(measured->SetTransmittedData(nullptr, 0), std::invalid_argument);
    EXPECT_FALSE(measured->IsValueValid());
}

TEST_F(PrimitiveParameterTest, WritingAParameterWithoutDependantsSendsNoCode130)
{
    measured->SetValue(3);
    EXPECT_TRUE(ui.notifications.empty());
}

TEST_F(PrimitiveParameterTest, AUnitChangeInvalidatesDependantsReadFromTheDeviceAndSends130)
{
    // A value that is not read from the device could not be refreshed by a new read, so the unit
    // change must leave it valid.
    local->SetReadFromDevice(false);
    unit->AddDependant(measured);
    unit->AddDependant(local);
    measured->SetUnitRelation(unit);
    unit->SetValue(57);
    EXPECT_FALSE(measured->IsValueValid());
    EXPECT_TRUE(local->IsValueValid());
    // One notification with the id of the unit, although two dependants are attached.
    EXPECT_EQ(ui.notifications, (std::vector<Notification>{{L"Online.UICtrl", 130, L"5"}}));
}

TEST_F(PrimitiveParameterTest, ObserversHearOfWritesAndOfDeviceData)
{
    RecordingObserver observer;
    measured->AddParameterObserver(&observer);
    measured->SetValue(1);
    const std::uint8_t bytes[] = {2};
    measured->SetTransmittedData(bytes, 1);
    // The write comes first and the device data second, both for parameter 6 in store 2.
    EXPECT_EQ(observer.calls, (std::vector<RecordingObserver::Call>{{1, 6, 2}, {2, 6, 2}}));
}

TEST_F(PrimitiveParameterTest, UpdatersRunOnWritesAndDeviceDataAndMakeTheStoreSend130)
{
    int written = 0;
    int received = 0;
    // Unlike a plain write, which stays silent, a write to a parameter with an updater is
    // reported.
    measured->AddUpdater(new CountingUpdater(written, received));
    measured->SetValue(1);
    const std::uint8_t bytes[] = {2};
    measured->SetTransmittedData(bytes, 1);
    EXPECT_EQ(written, 1);
    EXPECT_EQ(received, 1);
    // One notification for the write and one for the device data.
    EXPECT_EQ(ui.notifications.size(), 2u);
}

TEST_F(PrimitiveParameterTest, TheFixedUnitTextWinsOverTheUnitRelation)
{
    measured->SetUnitRelation(unit);
    unit->SetValue(12);
    // Without a fixed text, the unit is the engineering value of the related parameter, here the
    // number 12 as text.
    EXPECT_EQ(measured->GetUnit(), L"12");
    measured->SetUnitText(L"sec");
    EXPECT_EQ(measured->GetUnit(), L"##sec") << "a key without a text shows the marker";
    // The text is looked up when the unit is asked for, so a text added later takes effect without
    // setting the unit again.
    GetLanguageSupport()->SetText(L"sec", L"s");
    EXPECT_EQ(measured->GetUnit(), L"s");
    // The language support is reached through a global function, so the added text would otherwise
    // still be there for later tests.
    GetLanguageSupport()->Clear();
}

TEST_F(PrimitiveParameterTest, WithoutAPreEditMethodNothingRuns)
{
    MockOperations operations;
    EXPECT_CALL(operations, RunMethod).Times(0);
    EXPECT_TRUE(measured->ExecutePreEditAction());
    // Method id 0 counts as no method, even with operations given.
    measured->SetPreEditAction(0, &operations);
    EXPECT_TRUE(measured->ExecutePreEditAction());
}

TEST_F(PrimitiveParameterTest, ThePreEditMethodRunsForTheStoresFirstControl)
{
    MockOperations operations;
    // Comes after the fixture's control key, so it must not be the one passed to the method.
    store.AddObserver(L"Second.UICtrl");
    measured->SetPreEditAction(20005, &operations);
    EXPECT_CALL(operations, RunMethod(20005, std::wstring(L"Online.UICtrl"))).WillOnce(Return(true));
    EXPECT_TRUE(measured->ExecutePreEditAction());
}

TEST_F(PrimitiveParameterTest, AFailingPreEditMethodIsLoggedAsAnErrorAndGivesFalse)
{
    MockOperations operations;
    measured->SetPreEditAction(20005, &operations);
    // The exception must not leave ExecutePreEditAction; it becomes a log entry and the result
    // false.
    EXPECT_CALL(operations, RunMethod).WillOnce(Throw(std::runtime_error("broken")));
    // Drops earlier entries, so that exactly one entry can be expected below.
    quillon::test::ClearLog();
    EXPECT_FALSE(measured->ExecutePreEditAction());
    const auto entries = quillon::test::LoggedEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, 1);
    EXPECT_NE(entries[0].location.find(L"CPrimitiveParameter::ExecutePreEditAction"), std::wstring::npos);
    EXPECT_NE(entries[0].location.find(L"PrimitiveParameter"), std::wstring::npos);
    EXPECT_EQ(entries[0].detail, L"broken") << "a standard exception keeps its message as detail";
}

TEST_F(PrimitiveParameterTest, EveryPostEditMethodRunsEvenAfterOneFailed)
{
    MockOperations operations;
    measured->SetPostEditAction(20001, &operations);
    // An entry without operations cannot be run; it must neither stop the list nor keep 20003 from
    // its turn.
    measured->SetPostEditAction(20002, nullptr);
    measured->SetPostEditAction(20003, &operations);
    // Several post-edit methods are kept, and the getter returns the first.
    EXPECT_EQ(measured->GetPostEditAction(), 20001);
    // The expectations below must be met in this order, which is the order in which the methods
    // were added.
    testing::InSequence order;
    EXPECT_CALL(operations, RunMethod(20001, testing::_)).WillOnce(Throw(std::runtime_error("broken")));
    EXPECT_CALL(operations, RunMethod(20003, testing::_)).WillOnce(Return(true));
    // The last method succeeds, yet the earlier failure decides the result.
    EXPECT_FALSE(measured->ExecutePostEditAction());
}

TEST_F(PrimitiveParameterTest, TheCheckerIsAskedAndReplaced)
{
    class Refusing : public CCheckerBase {
    public:
        bool Check(CPrimitiveParameter&, std::wstring& message) override
        {
            message = L"no";
            return false;
        }
    };
    std::wstring message;
    // Without a checker the value is accepted.
    EXPECT_TRUE(measured->CheckValue(message));
    measured->SetChecker(new Refusing());
    EXPECT_FALSE(measured->CheckValue(message));
    EXPECT_EQ(message, L"no");
    // Null removes the checker, and values are accepted again.
    measured->SetChecker(nullptr);
    EXPECT_TRUE(measured->CheckValue(message));
}
