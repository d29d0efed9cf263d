// The upload, download and online-consistency runs over doubles of the communication: progress,
// the store each run reads into or writes from (for its own thread only), the optimiser's shared
// reads, a failed read with the before image restored, a cancel that ends only its own run, the
// device check, and the download's question about unapplied edits.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

#include "DeviceModel/communication/CommandSelector.h"
#include "DeviceModel/communication/ICommandBasedCommunication.h"
#include "DeviceModel/communication/ICommunication.h"
#include "DeviceModel/communication/ICommunicationOptimizer.h"
#include "DeviceModel/communication/IIdentificationService.h"
#include "DeviceModel/dataset/HARTDownloadService.h"
#include "DeviceModel/dataset/HartUploadService.h"
#include "DeviceModel/dataset/OnlineConsistencyService.h"
#include "DeviceModel/parameters/Parameters.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/xml/FdtEnumerations.h"
#include "tests/DeviceModel/communication/CommunicationTestSupport.h"
#include "tests/DeviceModel/parameters/ParameterTestSupport.h"
#include "tests/dtm/runtime/FakeContainer.h"
#include "tests/support/NullNotification.h"

namespace {

// The fixture registers its two stores under these ids, and Device::storesSeen records the same
// ids, so a test can tell which store each exchange worked on.
constexpr std::int32_t kOffline = 1;
constexpr std::int32_t kOnline = 2;

// Keeps what the runs tell the frame, in order. Nothing is cleared between runs, so a test with
// several runs either clears the lists itself or counts the entries of them together.
class FrameEvents : public quillon::test::NullNotification {
public:
    void SignalProgress(const _bstr_t&, LONG percent, bool show) override
    {
        progress.push_back(percent);
        // Show has to be on below 100 and off at 100. For 25 with show on the comparison is false
        // == true and flags nothing; 100 with show on gives true == true and sets the flag, which
        // then stays set for the rest of the test.
        if ((percent == 100) == show) wrongShow = true;
    }
    void SignalError(const _bstr_t& message) override { errors.push_back(message.str()); }
    std::vector<LONG> progress;
    std::vector<std::wstring> errors;
    bool wrongShow = false;
};

// The device check's answer is a plain field, so a test can have a transfer refused without
// changing the Device double.
class Identification : public IIdentificationService {
public:
    bool IsExpectedDeviceTypeConnected() override { return expected; }
    std::wstring GetErrorText() override { return L""; }
    void KeepConfirmation(bool) override {}
    bool expected = true;
};

// Parameters 10 and 11 share one read command.
class SharedCommands : public ICommunicationOptimizer {
public:
    void SetParameterRead(std::int32_t id) override { read.insert(id); }
    void SetPrimitiveParameterRead(std::int32_t id) override { read.insert(id); }
    // Asking also claims the command: the first call for 10 or 11 returns true and records 10, and
    // the next call for either returns false until the entry is removed. A caller therefore has to
    // do the read when it gets true, as a second question will not repeat that answer.
    bool IsReadNeeded(std::int32_t id) override
    {
        const std::int32_t command = id == 11 ? 10 : id;
        if (read.count(command)) return false;
        read.insert(command);
        return true;
    }
    void Reset() override { read.clear(); }
    void SetCommandRead(std::int32_t id) override { read.insert(id); }
    // IsReadNeeded files both parameters under 10, so forgetting 11 has to erase 10 for the shared
    // command to be read again.
    void ForgetParameter(std::int32_t id) override { read.erase(id == 11 ? 10 : id); }
    std::vector<std::int32_t> GetReadCommandParameters(std::int32_t id) override
    {
        return id == 10 || id == 11 ? std::vector<std::int32_t>{10, 11} : std::vector<std::int32_t>{id};
    }
    std::set<std::int32_t> read;
};

// The device: a read puts the device's byte into the store the calling thread works on, a
// write takes the byte from it. Each parameter has a write command of its own, or 10 and 11 share
// one, which sends both.
class Device : public ICommunication, public ICommandBasedCommunication {
public:
    explicit Device(CParameters& stores) : stores(stores) { UseWriteCommands(false); }
    // Builds a new selector and assembler, so a test can change the mapping between two runs. The
    // assignments destroy the old objects, and a pointer taken earlier from GetCommandSelector or
    // GetCommandAssembler dangles afterwards.
    void UseWriteCommands(bool shared)
    {
        selector = std::make_unique<CCommandSelector>(nullptr);
        assembler = std::make_unique<CCommandAssembler>(nullptr, &stores, this);
        using hartservicetest::P;
        if (shared)
            hartservicetest::AddCommand(*assembler, 10, {P(10), P(11)}, {P(10), P(11)});
        else
            hartservicetest::AddCommand(*assembler, 10, {P(10)}, {P(10)});
        hartservicetest::AddCommand(*assembler, 11, {P(11)}, {P(11)});
        for (std::int32_t id : {12, 13}) hartservicetest::AddCommand(*assembler, id, {P(id)}, {P(id)});
        // When shared, 11 is registered with command 10, so both parameters lead to the command
        // that carries them together. Command 11 still exists in the assembler then, but this loop
        // maps no parameter to it.
        for (std::int32_t id = 10; id < 14; ++id) selector->RegisterCommand(id, shared && id == 11 ? 10 : id, 0, true);
    }
    CCommandAssembler* GetCommandAssembler() override { return assembler.get(); }
    CCommandSelector* GetCommandSelector() override { return selector.get(); }
    void ExecuteReadCommand(const CCommandIdentifier&) override {}
    void ExecuteWriteCommand(const CCommandIdentifier&) override {}
    CCommandIdentifier GetCommandIdentifierForParameterRead(std::int32_t id) override
    {
        return selector->GetCommandIdentifierForParameter(id, false);
    }
    CCommandIdentifier GetCommandIdentifierForParameterWrite(std::int32_t id) override
    {
        return selector->GetCommandIdentifierForParameter(id, true);
    }
    // The exchange comes first, so a lost link or a throwing hook leaves the store's byte as it
    // was. The value follows from the id: 10 gives 0xAA and 13 gives 0xAD, so reading the four
    // parameters fills a store with AAABACAD.
    void ReadParameter(std::int32_t id) override
    {
        Exchange(id);
        const std::uint8_t value = static_cast<std::uint8_t>(0xA0 + id);
        stores.SetTransmittedData(id, &value, 1);
    }
    // A write that throws in Exchange is missing from written although its id is already in
    // exchanged. The byte is taken from the applied buffer, not from the one holding edits.
    void WriteParameter(std::int32_t id, bool refresh) override
    {
        EXPECT_TRUE(refresh);
        Exchange(id);
        written.push_back({id, stores.GetBuffer(false)->ReadUInt8(Offset(id))});
    }
    void HandleCommunicationRequest(CCommunicationRequest*) override {}
    ICommunicationOptimizer* GetOptimizer() override { return optimizer; }
    void SetOptimizer(ICommunicationOptimizer*) override {}

    // The parameters are one byte each and lie in id order: 10 at offset 0, 13 at offset 3.
    static std::uint32_t Offset(std::int32_t id) { return static_cast<std::uint32_t>(id - 10); }
    // The order matters. Store and id are recorded before the hook and the failure, so exchanged
    // includes the exchange that broke off. The hook runs on the caller's thread in the middle of
    // the exchange, which lets a test cancel a run while a read or write is in hand.
    void Exchange(std::int32_t id)
    {
        storesSeen.push_back(stores.GetCurrentVirtualMemory()->GetId());
        exchanged.push_back(id);
        if (duringExchange) duringExchange(id);
        if (id == failing) throw CBaseException(L"Device", ErrorCode::NotSpecified, L"link lost");
    }

    CParameters& stores;
    // With null the four parameters are exchanged one by one; a test sets a SharedCommands here to
    // have 10 and 11 share a read.
    ICommunicationOptimizer* optimizer = nullptr;
    // No parameter has the id -1, so nothing fails until a test names one.
    std::int32_t failing = -1;
    std::function<void(std::int32_t)> duringExchange;
    std::vector<std::int32_t> exchanged;
    std::vector<std::int32_t> storesSeen;
    std::vector<std::pair<std::int32_t, int>> written;
    std::unique_ptr<CCommandSelector> selector;
    std::unique_ptr<CCommandAssembler> assembler;
};

// Sets up both stores with the same four parameters, 10 to 13, and lists them in that order in the
// upload and the download. The offline store starts with 01020304, one byte for each parameter.
class TransferTest : public testing::Test {
protected:
    TransferTest()
    {
        // The language texts are not part of the fixture, so texts set by an earlier test could
        // still be there.
        GetLanguageSupport()->Clear();
        for (CVirtualMemory* store : {&online, &offline})
            for (std::int32_t id = 10; id < 14; ++id) store->AddParameter(new TestByteParameter(L"p", store, id), id);
        stores.AddVirtualMemory(&online, kOnline);
        stores.AddVirtualMemory(&offline, kOffline);
        // The online store is selected on purpose: a transfer has to work on the offline one, and
        // a run that merely followed this selection would show up in storesSeen.
        stores.SelectVirtualMemory(kOnline);
        offline.GetBuffer(false)->FromHexString(L"01020304");
        // Brings the working buffer level with the applied one, so both hold 01020304 and no edit
        // is pending at the start.
        offline.MakeCopy();
        for (std::int32_t id = 10; id < 14; ++id) {
            upload.AddParameter(id);
            download.AddParameter(id);
        }
    }
    CUpDownLoadEnvironment Environment()
    {
        return CUpDownLoadEnvironment(&device, &stores, &services, &frame, &identification, nullptr, nullptr, nullptr,
                                      &container);
    }
    // False gives the applied image, true the working one with the edits that are not applied yet.
    std::wstring Offline(bool working) { return offline.GetBuffer(working)->ToHexString(); }

    FakeCommonServices services;
    FrameEvents frame;
    Identification identification;
    FakeContainer container;
    CVirtualMemory online{nullptr, &services, L"OnlineParameters", true};
    CVirtualMemory offline{nullptr, &services, L"OfflineParameters", false};
    CParameters stores;
    Device device{stores};
    // Environment() hands out the addresses of the members above, so both services are declared
    // after them: they are built last and destroyed first.
    CHartUploadService upload{Environment()};
    CHARTDownloadService download{Environment()};
};

TEST_F(TransferTest, AnUploadReadsEveryListedParameterIntoTheOfflineStore)
{
    // Starts as true so that the run has to clear it; with false a run that left the flag alone
    // would pass unnoticed.
    bool aborted = true;
    EXPECT_TRUE(upload.PerformUploadFromDevice(aborted));
    EXPECT_FALSE(aborted);
    EXPECT_EQ(device.exchanged, (std::vector<std::int32_t>{10, 11, 12, 13}));
    EXPECT_EQ(device.storesSeen, (std::vector<std::int32_t>{kOffline, kOffline, kOffline, kOffline}));
    EXPECT_EQ(stores.GetCurrentVirtualMemoryId(), kOnline) << "other threads never saw another store";
    EXPECT_EQ(Offline(false), L"AAABACAD");
    EXPECT_EQ(Offline(true), L"AAABACAD");
    // The first 0 is the start. The four reads then report the share done before each of them, 0,
    // 25, 50 and 75, and 99 and 100 close the run, so the frame hears 100 once, at the end.
    EXPECT_EQ(frame.progress, (std::vector<LONG>{0, 0, 25, 50, 75, 99, 100}));
    EXPECT_FALSE(frame.wrongShow);
}

TEST_F(TransferTest, AReadThatAnEarlierCommandCarriedIsNotSentAgain)
{
    SharedCommands optimizer;
    // Once 10 has been read, the optimiser says that 11 needs no read. Three exchanges remain, and
    // the steps count in thirds from the first one on: 0, 33, 66.
    device.optimizer = &optimizer;
    bool aborted = false;
    EXPECT_TRUE(upload.PerformUploadFromDevice(aborted));
    EXPECT_EQ(device.exchanged, (std::vector<std::int32_t>{10, 12, 13}));
    EXPECT_EQ(frame.progress, (std::vector<LONG>{0, 0, 33, 66, 99, 100}));
}

TEST_F(TransferTest, AFailedReadBringsBackTheOfflineStoreWithItsEdits)
{
    // Offset 3 belongs to 13, which the run does not reach. Restoring just the applied image would
    // lose this edit, so the test compares both buffers.
    offline.GetBuffer(true)->WriteUInt8At(0x77, 3);  // an edit not applied yet
    device.failing = 12;
    bool aborted = true;
    EXPECT_FALSE(upload.PerformUploadFromDevice(aborted));
    EXPECT_FALSE(aborted);
    EXPECT_EQ(device.exchanged, (std::vector<std::int32_t>{10, 11, 12}));
    EXPECT_EQ(Offline(false), L"01020304");
    EXPECT_EQ(Offline(true), L"01020377");
    // Two reads completed, so 0 and 25 follow the starting 0. A failed upload sends no closing
    // 100, while a cancelled one does.
    EXPECT_EQ(frame.progress, (std::vector<LONG>{0, 0, 25}));
    ASSERT_FALSE(services.logger.entries.empty());
    EXPECT_EQ(services.logger.entries.back().description, L"Error during upload");
}

TEST_F(TransferTest, ACancelStopsItsOwnRunOnlyAndRestoresTheUpload)
{
    upload.SetInvokeId(L"first");
    // The cancel arrives inside the read of 11. That read still completes, and the run stops
    // before 12, with AA and AB already read and to be taken back.
    device.duringExchange = [&](std::int32_t id) {
        if (id == 11) upload.Abort(L"first");
    };
    bool aborted = false;
    EXPECT_FALSE(upload.PerformUploadFromDevice(aborted));
    EXPECT_TRUE(aborted);
    EXPECT_EQ(device.exchanged, (std::vector<std::int32_t>{10, 11}));
    EXPECT_EQ(Offline(false), L"01020304");
    EXPECT_EQ(frame.progress.back(), 100);

    // The next request runs whole.
    device.duringExchange = nullptr;
    // The cancel named the first id, so it must not hold back this run. The flag aborted still
    // holds true from the run before and has to be cleared by this one.
    upload.SetInvokeId(L"second");
    EXPECT_TRUE(upload.PerformUploadFromDevice(aborted));
    EXPECT_FALSE(aborted);
    EXPECT_EQ(Offline(false), L"AAABACAD");
}

TEST_F(TransferTest, AnotherDeviceIsRefusedBeforeAnyExchange)
{
    identification.expected = false;
    // Both directions use the same recorders: progress is cleared for each round, while the errors
    // add up to one for each refused run.
    for (const bool isUpload : {true, false}) {
        SCOPED_TRACE(isUpload);
        frame.progress.clear();
        // A refusal is no cancel, so the flag has to come back false although the run fails.
        bool aborted = true;
        EXPECT_FALSE(isUpload ? upload.PerformUploadFromDevice(aborted) : download.PerformDownloadToDevice(aborted));
        EXPECT_FALSE(aborted);
        EXPECT_EQ(frame.progress, (std::vector<LONG>{0, 100}));
    }
    EXPECT_TRUE(device.exchanged.empty());
    EXPECT_EQ(frame.errors.size(), 2u);
    EXPECT_EQ(Offline(false), L"01020304");
}

TEST_F(TransferTest, ADownloadWritesTheOfflineValuesAndStopsOnItsCancel)
{
    bool aborted = true;
    EXPECT_TRUE(download.PerformDownloadToDevice(aborted));
    EXPECT_FALSE(aborted);
    // The offline image 01020304 seen by parameter: 10 carries 1 and 13 carries 4.
    EXPECT_EQ(device.written, (std::vector<std::pair<std::int32_t, int>>{{10, 1}, {11, 2}, {12, 3}, {13, 4}}));
    EXPECT_EQ(frame.progress, (std::vector<LONG>{0, 0, 25, 50, 75, 99, 100}));

    device.written.clear();
    frame.progress.clear();
    download.SetInvokeId(L"d");
    // The hook cancels in each exchange, so the cancel already arrives during the first write.
    // That write still completes and is listed; the second is not begun, which leaves one entry.
    device.duringExchange = [&](std::int32_t) { download.Abort(L"d"); };
    EXPECT_FALSE(download.PerformDownloadToDevice(aborted));
    EXPECT_TRUE(aborted);
    EXPECT_EQ(device.written.size(), 1u);
    EXPECT_NE(frame.progress.back(), 100) << "a cancelled download reports no end of its own";
}

// Which online values the DTM still takes for the device's, in id order.
std::vector<std::int32_t> TrustedOnline(CVirtualMemory& online)
{
    std::vector<std::int32_t> ids;
    for (std::int32_t id = 10; id < 14; ++id)
        if (online.FindPrimitiveParameter(id)->IsValueValid()) ids.push_back(id);
    return ids;
}

// Each case downloads 01020304 over an online image of A0A1A2A3 whose values are valid. A
// confirmed write brings its byte into the online store and keeps it valid. A failed write leaves
// the bytes but takes the validity from the parameters of its command, unless an earlier write of
// that command went through.
TEST_F(TransferTest, ADownloadThatDoesNotCompleteLeavesNoOnlineValueItMayHaveChanged)
{
    struct Case {
        const char* name;
        // In this field and in cancelAt, -1 stands for no such event; the row with -1 in both is
        // the one the device check refuses.
        std::int32_t failing;
        std::int32_t cancelAt;
        bool shared;  // 10 and 11 travel in one write command
        std::vector<std::int32_t> trusted;
        const wchar_t* image;  // the online store afterwards
    };
    // In the cancelled row the write of 11 completes, so 01 and 02 are taken and nothing is in
    // doubt. In the third row the failed write of 10 also casts doubt on 11, which travels in the
    // same command, while 12 and 13 were not touched.
    const Case cases[] = {
        // The link is lost at the third write: the first two reached the device, the third may have.
        {"link lost", 12, -1, false, {10, 11, 13}, L"0102A2A3"},
        {"cancelled at the second", -1, 11, false, {10, 11, 12, 13}, L"0102A2A3"},
        {"first write fails, its command carries another", 10, -1, true, {12, 13}, L"A0A1A2A3"},
        // The second write fails after the first took both values of their command: what the first
        // confirmed stays known, as the second could only send the same values again.
        {"second write of a command fails", 11, -1, true, {10, 11, 12, 13}, L"0102A2A3"},
        {"device refused before any write", -1, -1, false, {10, 11, 12, 13}, L"A0A1A2A3"},
    };
    SharedCommands optimizer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        online.GetBuffer(false)->FromHexString(L"A0A1A2A3");  // the image of an earlier upload
        // The cases run on one fixture, so the validity lost in one case has to be given back
        // before the next.
        for (std::int32_t id = 10; id < 14; ++id) online.FindPrimitiveParameter(id)->SetValueValid(true);
        // The sharing optimiser goes with the shared write command, so both tie 10 and 11 together
        // in the same cases.
        device.optimizer = c.shared ? &optimizer : nullptr;
        device.UseWriteCommands(c.shared);
        device.failing = c.failing;
        // Becomes false for the last row alone, where neither a failure nor a cancel would stop
        // the download.
        identification.expected = c.failing != -1 || c.cancelAt != -1;
        download.SetInvokeId(L"d");
        device.duringExchange = [&](std::int32_t id) {
            if (id == c.cancelAt) download.Abort(L"d");
        };
        bool aborted = false;
        EXPECT_FALSE(download.PerformDownloadToDevice(aborted));
        EXPECT_EQ(aborted, c.cancelAt != -1);
        EXPECT_EQ(TrustedOnline(online), c.trusted);
        EXPECT_EQ(online.GetBuffer(false)->ToHexString(), c.image) << "only what the device confirmed is taken online";
        EXPECT_EQ(Offline(false), L"01020304") << "the user's data set stays";
    }

    // A download that completes leaves the online image to its caller, which takes the whole set.
    for (std::int32_t id = 10; id < 14; ++id) online.FindPrimitiveParameter(id)->SetValueValid(true);
    // The last case left the device check refusing and its hook in place; both have to be undone
    // for the download to complete.
    device.failing = -1;
    device.duringExchange = nullptr;
    identification.expected = true;
    bool aborted = false;
    EXPECT_TRUE(download.PerformDownloadToDevice(aborted));
    EXPECT_EQ(TrustedOnline(online), (std::vector<std::int32_t>{10, 11, 12, 13}));
}

// The controls hear of each parameter a broken-off download settled once, after the device-model
// lock: those the confirmed writes carried (taken) and the one whose write failed (not known).
class LockWatchingControls : public IUIManager {
public:
    explicit LockWatchingControls(CParameters& stores) : stores_(stores) {}
    void Notify(const std::wstring&, std::int32_t id, const std::wstring& text) override
    {
        told.push_back({id, text});
        // Asks on the thread that notifies, and the flag is not reset, so a single call made under
        // the lock is enough to fail the test.
        if (stores_.GetLock()->IsHeldByCaller()) underLock = true;
    }
    // A broadcast is recorded like a message to one control, so a parameter told both ways would
    // appear twice in told.
    void NotifyAll(std::int32_t id, const std::wstring& text) override { Notify(L"", id, text); }
    std::vector<std::pair<std::int32_t, std::wstring>> told;
    bool underLock = false;

private:
    CParameters& stores_;
};

TEST_F(TransferTest, ABrokenOffDownloadTellsEachParameterOnceAfterTheLock)
{
    LockWatchingControls controls(stores);
    online.SetUIManager(&controls);
    online.AddObserver(L"QuillonOnline.UICtrl");
    online.GetBuffer(false)->FromHexString(L"A0A1A2A3");
    device.failing = 12;
    bool aborted = false;
    EXPECT_FALSE(download.PerformDownloadToDevice(aborted));
    EXPECT_EQ(TrustedOnline(online), (std::vector<std::int32_t>{10, 11, 13}));
    // The failed 12 comes first, then the confirmed 10 and 11. Nothing was sent for 13, so the
    // controls hear nothing of it.
    EXPECT_EQ(controls.told,
              (std::vector<std::pair<std::int32_t, std::wstring>>{{100, L"12"}, {100, L"10"}, {100, L"11"}}));
    EXPECT_FALSE(controls.underLock);
    // The online store belongs to the fixture and outlives the local controls, so it has to let go
    // of the pointer before the test returns.
    online.SetUIManager(nullptr);
}

TEST_F(TransferTest, UnappliedEditsAreDownloadedOnlyWhenTheUserDiscardsThem)
{
    EXPECT_TRUE(download.CheckUnappliedData());
    EXPECT_TRUE(container.requests.empty()) << "nothing to ask";

    // The edit goes into the working buffer only, so the two buffers now differ, and that
    // difference is what brings up the question.
    offline.GetBuffer(true)->WriteUInt8At(0x77, 0);
    container.answer = [](const _bstr_t&) { return _bstr_t(L"<FDT resultMessage='buttonCancel'/>"); };
    EXPECT_FALSE(download.CheckUnappliedData());
    EXPECT_EQ(Offline(true), L"77020304") << "the edit stays";

    container.answer = [](const _bstr_t&) { return _bstr_t(L"<FDT resultMessage='buttonOk'/>"); };
    // OK discards the edit: the working buffer returns to the applied 01020304 and the download
    // may go ahead.
    EXPECT_TRUE(download.CheckUnappliedData());
    EXPECT_EQ(Offline(true), L"01020304");
    EXPECT_EQ(container.requests.size(), 2u);
}

TEST_F(TransferTest, TheListKeepsDuplicatesAndRemovesTheFirst)
{
    upload.ClearParameters();
    // Removing 12 from 12, 10, 12 takes the first entry and leaves 10, 12, which the order of the
    // reads shows. Removing 99, which is not listed, changes nothing.
    for (const std::int32_t id : {12, 10, 12}) upload.AddParameter(id);
    upload.RemoveParameter(12);
    upload.RemoveParameter(99);
    EXPECT_TRUE(upload.ContainsParameter(12));
    bool aborted = false;
    EXPECT_TRUE(upload.PerformUploadFromDevice(aborted));
    EXPECT_EQ(device.exchanged, (std::vector<std::int32_t>{10, 12}));
    // The look-up follows every change of the list.
    upload.RemoveParameter(12);
    EXPECT_FALSE(upload.ContainsParameter(12));
    EXPECT_TRUE(upload.ContainsParameter(10));
    upload.ClearParameters();
    EXPECT_FALSE(upload.ContainsParameter(10));
}

}  // namespace

// ---- Online consistency ----------------------------------------------------------------------

namespace {

class Controls : public RecordingUIManager {
public:
    // Picks the texts for one id and keeps their order. The record adds up over the runs of a
    // test, so a second run appends to the first one's texts.
    std::vector<std::wstring> Texts(std::int32_t id) const
    {
        std::vector<std::wstring> texts;
        for (const Notification& n : notifications)
            if (n.id == id) texts.push_back(n.text);
        return texts;
    }
};

class ConsistencyTest : public TransferTest {
protected:
    // With 1 a run reads the four parameters, with 0 it reads none and still succeeds.
    ConsistencyTest() { consistency.SetReadAllParameters(1); }
    Controls controls;
    // Takes the address of controls, so it is declared after it; the base class's members exist by
    // then.
    COnlineConsistencyService consistency{&device, &stores, &controls, &frame};
};

TEST_F(ConsistencyTest, ARunReadsTheOnlineStoreAndMakesItConsistent)
{
    stores.SelectVirtualMemory(kOffline);  // the registry's selection is not what the run reads into
    EXPECT_TRUE(consistency.CreateConsistentOnlineDataSet());
    EXPECT_TRUE(consistency.IsConsistent());
    EXPECT_EQ(device.storesSeen, (std::vector<std::int32_t>{kOnline, kOnline, kOnline, kOnline}));
    EXPECT_EQ(online.GetBuffer(false)->ToHexString(), L"AAABACAD");
    EXPECT_EQ(controls.Texts(141), std::vector<std::wstring>{L""});
    // The percentages go to 140 and the outcome to 142. The empty text for 141 comes once when a
    // run gets under way, and not at all when an abort stops the run at its start.
    EXPECT_EQ(controls.Texts(140), (std::vector<std::wstring>{L"0", L"25", L"50", L"75", L"100", L"100"}));
    EXPECT_EQ(controls.Texts(142), std::vector<std::wstring>{L"success"});
    // There is no 99 step as in the transfers: the frame goes from 75 to 100 and hears 100 more
    // than once.
    EXPECT_EQ(frame.progress, (std::vector<LONG>{0, 25, 50, 75, 100, 100, 100}));
}

TEST_F(ConsistencyTest, WithoutUpdatersNothingIsReadAndTheRunSucceeds)
{
    consistency.SetReadAllParameters(0);
    EXPECT_TRUE(consistency.CreateConsistentOnlineDataSet());
    EXPECT_TRUE(device.exchanged.empty());
    EXPECT_EQ(controls.Texts(140), (std::vector<std::wstring>{L"0", L"100"}));
    EXPECT_EQ(controls.Texts(142), std::vector<std::wstring>{L"success"});
}

TEST_F(ConsistencyTest, AnAbortOrAFailedReadEndsTheRunInconsistent)
{
    // An abort without a run in progress is kept for the next run. That run uses it up, as the one
    // after it does start to read.
    consistency.Abort();
    EXPECT_FALSE(consistency.CreateConsistentOnlineDataSet());
    EXPECT_TRUE(controls.Texts(141).empty()) << "an abort before the run stops it at its start";
    EXPECT_EQ(controls.Texts(142), std::vector<std::wstring>{L"canceled"});

    device.duringExchange = [&](std::int32_t id) {
        if (id == 11) consistency.Abort();
    };
    EXPECT_FALSE(consistency.CreateConsistentOnlineDataSet());
    EXPECT_EQ(device.exchanged, (std::vector<std::int32_t>{10, 11})) << "the read in hand completes";

    device.duringExchange = nullptr;
    // The recorded ids add up over the runs, so those of the cancelled run are dropped first.
    device.exchanged.clear();
    device.failing = 12;
    EXPECT_FALSE(consistency.CreateConsistentOnlineDataSet());
    EXPECT_FALSE(consistency.IsConsistent());
    // One outcome for each of the three runs so far: two cancels, then the lost link.
    EXPECT_EQ(controls.Texts(142), (std::vector<std::wstring>{L"canceled", L"canceled", L"error"}));
    // A broken-off consistency run restores nothing, unlike an upload; IsConsistent() is what
    // tells that the store is a mixture.
    EXPECT_EQ(online.GetBuffer(false)->ReadUInt8(0), 0xAA) << "values read before the failure stay";

    // A later run is not stopped by an earlier abort.
    device.failing = -1;
    EXPECT_TRUE(consistency.CreateConsistentOnlineDataSet());
    EXPECT_TRUE(consistency.IsConsistent());
}

}  // namespace

// ---- A refused value in a consistency run ---------------------------------------------------

namespace {

// A value the device refuses to give leaves the online store unlike the device: the run ends
// as failed, as on any failed read, and the next run asks the device again. The values read
// before it stay.
TEST_F(ConsistencyTest, AValueTheDeviceRefusesEndsTheRunAsAnError)
{
    // Throws from within Exchange, after the id was recorded and before ReadParameter stores a
    // value, so 12 is listed as exchanged while its byte stays as it was.
    device.duringExchange = [](std::int32_t id) {
        if (id == 12)
            throw CBaseException(L"Device", ErrorCode::RefusedByDevice,
                                 L"HART command 12, transaction 0 answered with response code 16: Access restricted");
    };
    EXPECT_FALSE(consistency.CreateConsistentOnlineDataSet());
    EXPECT_FALSE(consistency.IsConsistent());
    EXPECT_EQ(device.exchanged, (std::vector<std::int32_t>{10, 11, 12})) << "nothing is read after the refusal";
    EXPECT_EQ(controls.Texts(142), std::vector<std::wstring>{L"error"});
    // Offset 1 is parameter 11, and 0xA0 + 11 is 0xAB.
    EXPECT_EQ(online.GetBuffer(false)->ReadUInt8(1), 0xAB) << "values read before the refusal stay";

    device.duringExchange = nullptr;
    // The refusal is not remembered: this run starts again at 10 and asks for 12 as well.
    EXPECT_TRUE(consistency.CreateConsistentOnlineDataSet());
}

}  // namespace
