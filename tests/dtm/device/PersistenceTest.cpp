// The device DTM's part in the stored data set: its participants, a stored DTM loaded through
// the persistence manager, and the storing of a tag that the device changed.
#include <gtest/gtest.h>

#include "dtm/xml/DTMParameterDocument.h"
#include "tests/dtm/device/StoredDTM.h"
#include "tests/dtm/runtime/ThreadTestSupport.h"

namespace devicetest {
namespace {

using runtime_test::Eventually;

// The tests drive a device DTM and its own persistence manager through DTMWithDataSet: one object
// publishes and saves its data set to a stream, and a second one loads that stream or the image is
// read back as texts. The tests of the worker call Callback_SetCommunication first, let a tag
// arrive in a store, and wait with Eventually for what the worker does on its own thread. The
// module folder belongs to the fixture, so it outlives the DTMs, which are locals of each test.
class PersistenceTest : public CoreTest {
protected:
    ModuleFolder folder;
};

TEST_F(PersistenceTest, TagThenSlaveAddressAreStored)
{
    DTMWithDataSet source(folder);
    source.adapter.deviceTypeXml.clear();
    source.Accept();
    source.dtm.GetSlaveAddressInfo().SetSlaveAddress(12);
    const std::vector<std::wstring> stored = source.StoredTexts();
    ASSERT_EQ(stored.size(), 3u) << "the device model's data set comes third";
    EXPECT_EQ(stored[0], L"Quillon");
    // Compared with the XML the DTM writes now, so the test holds the order of the participants
    // and not the exact form of the address record.
    EXPECT_EQ(stored[1], source.dtm.GetSlaveAddressInfo().CreateXML().str());
    EXPECT_NE(stored[2].find(L"<DeviceModel version=\"1\">"), std::wstring::npos) << stored[2];
}

TEST_F(PersistenceTest, StoredDTMIsLoadedWithItsTagAndAddress)
{
    DTMWithDataSet source(folder);
    source.Accept();
    // Store 2 is the online store, whose written tag the DTM takes over. The saved tag therefore
    // differs from "Quillon", which accepting the device type gave it.
    source.stores.WriteTag(2, L"GD-12");  // the tag the device reported
    source.dtm.GetSlaveAddressInfo().SetSlaveAddress(12);
    ComPtr<IStream> stream = source.Saved();

    DTMWithDataSet loaded(folder);
    // Accept is not called on this object: the state is set by hand, and the tag checked below can
    // only come from the stream.
    loaded.recording.service.machine.SetState(DTMState::NewCreated, true, L"");
    loaded.persistence.Load(stream.get());
    EXPECT_EQ(loaded.dtm.Callback_GetTag(), _bstr_t(L"GD-12"));
    EXPECT_EQ(loaded.dtm.GetSlaveAddressInfo().GetSlaveAddressText(), _bstr_t(L"12"));
    EXPECT_EQ(loaded.stores.Address(1), 0) << "linked when the DTM enters ExistingCreated";
    loaded.recording.service.machine.SetState(DTMState::ExistingCreated, true, L"");
    EXPECT_EQ(loaded.stores.Address(1), 12);
    EXPECT_EQ(loaded.stores.Address(2), 12);
}

TEST_F(PersistenceTest, StoredDTMOfAnotherDeviceTypeIsRefused)
{
    DTMWithDataSet source(folder);
    // These are the three steps of Accept with another type name, so that the adapter and the DTM
    // agree on "Other" when the image is saved.
    source.deviceType = std::make_unique<CDeviceType>(DeviceTypeText(L"Other"), nullptr);
    source.adapter.deviceTypeXml = source.deviceType->WriteToXML().str();
    source.dtm.Callback_SetDeviceType(*source.deviceType);
    ComPtr<IStream> stream = source.Saved();

    DTMWithDataSet loaded(folder);
    EXPECT_ANY_THROW(loaded.persistence.Load(stream.get()));
    // The refused load must not leave the stored tag behind; this DTM accepted no device type, so
    // its tag is still empty.
    EXPECT_EQ(loaded.dtm.Callback_GetTag(), _bstr_t(L""));
}

TEST_F(PersistenceTest, ChangedTagIsPublishedUnderTheDataSetLock)
{
    DTMWithDataSet dtm(folder);
    dtm.Accept();
    dtm.dtm.Callback_SetCommunication();
    // A first publish on the test's thread gives the size to compare with. It has to come before
    // the tag arrives, or the worker's image could already be the measured one.
    dtm.persistence.Publish(false, true);
    const DWORD sizeBefore = dtm.persistence.GetDataSize();

    dtm.stores.ReceiveTag(1, L"GD-9001X");  // one character longer than "Quillon"
    // The lock and the size are read straight after this wait, so it waits for the save request
    // rather than for the lock.
    ASSERT_TRUE(Eventually([&] { return !dtm.recording.Events(L"SaveRequest").empty(); }));
    const auto locks = dtm.recording.Events(L"LockDataSet");
    ASSERT_EQ(locks.size(), 1u);
    EXPECT_NE(locks[0].thread, ::GetCurrentThreadId()) << "on the worker";
    // "GD-9001X" has 8 characters and "Quillon" 7; one more UTF-16 character makes the image 2
    // bytes longer.
    EXPECT_EQ(dtm.persistence.GetDataSize(), sizeBefore + 2) << "the published image holds the new tag";
}

// The worker stores the data set (the slave-address record with it) after each tag the device
// reports, while the frame's thread may set a new address through a parameter document.
TEST_F(PersistenceTest, AddressSetWhileTheWorkerStoresTheDataSetIsStoredWhole)
{
    DTMWithDataSet dtm(folder);
    dtm.Accept();
    dtm.dtm.Callback_SetCommunication();
    std::unique_ptr<CDTMParameterDocument> document(CreateDTMParameterDocument());
    for (int round = 0; round < 200; ++round) {
        // The text alternates because a tag equal to the current one causes no store request.
        dtm.stores.ReceiveTag(1, round % 2 ? L"GD-1" : L"GD-2");  // one store request each
        // Address and key change together in each round, so a record mixed from two rounds would
        // show. The last round, 199, writes address 199 % 64 = 7 with "key-199".
        document->LoadTemplate(
            (L"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
             L"<DtmDevice fdt:tag='GD-0'><BusInformation><SlaveAddress slaveAddress='" +
             std::to_wstring(round % 64) + L"' fdt:readAccess='key-" + std::to_wstring(round) +
             L"'/></BusInformation></DtmDevice></FDT>")
                .c_str());
        dtm.dtm.Callback_SetParameterDocument(*document);
    }
    // An empty queue only says that nothing is waiting; the last request may still be running,
    // which is why the release follows before the data set is read.
    ASSERT_TRUE(Eventually([&] { return dtm.dtm.GetWorkerQueueSize() == 0; }));
    dtm.dtm.Callback_PrepareToRelease();  // the request in hand completes
    // StoredTexts publishes once more on this thread, so the worker's last request has to be
    // finished by now.
    const std::vector<std::wstring> stored = dtm.StoredTexts();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[1], dtm.dtm.GetSlaveAddressInfo().CreateXML().str());
    EXPECT_NE(stored[1].find(L"key-199"), std::wstring::npos) << stored[1];
}

TEST_F(PersistenceTest, RefusedLockPublishesNothing)
{
    DTMWithDataSet dtm(folder);
    dtm.Accept();
    // Set before communication starts the worker, so that no store request can meet a granted
    // lock.
    dtm.recording.lockAnswer = false;
    dtm.dtm.Callback_SetCommunication();
    dtm.stores.ReceiveTag(1, L"GD-900");
    ASSERT_TRUE(Eventually([&] { return !dtm.recording.Events(L"LockDataSet").empty(); }));
    // The checks below are for things that must not happen. Without waiting for the StoreTag
    // request they could pass just because the worker had not come that far.
    ASSERT_TRUE(Eventually([&] {
        const auto executed = dtm.dtm.Executed();
        return !executed.empty() && executed.back() == CommandRequest::StoreTag;
    }));
    dtm.dtm.Callback_PrepareToRelease();  // the request in hand completes
    // The test itself never publishes, so any size above 0 would come from the refused request.
    EXPECT_EQ(dtm.persistence.GetDataSize(), 0u);
    EXPECT_TRUE(dtm.recording.Events(L"UnlockDataSet").empty());
    EXPECT_TRUE(dtm.recording.Events(L"SaveRequest").empty());
}

}  // namespace
}  // namespace devicetest
