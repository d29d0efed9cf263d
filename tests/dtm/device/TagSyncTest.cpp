// The tag and the slave address kept in step between the device DTM, its parameter stores and
// the frame.
#include <gtest/gtest.h>

#include "dtm/xml/DTMParameterDocument.h"
#include "tests/dtm/device/CoreTestFixture.h"
#include "tests/dtm/runtime/ThreadTestSupport.h"

namespace devicetest {
namespace {

using runtime_test::Eventually;

// These tests change the tag or the slave address on one side and check that the other sides
// follow: the DTM's own values, the offline store (1), the online store (2) and the events
// recorded for the frame. SetUp accepts the device type and starts the worker, because a received
// tag is stored by a request that runs there. Events can be counted at once, but requests only
// after Drain, which waits for the worker.
class TagSyncTest : public CoreTest {
protected:
    void SetUp() override
    {
        stores = std::make_unique<TagStores>();
        CreateInitialized();
        Accept();
        dtm->Callback_SetCommunication();  // the worker runs, so that tag requests are taken
        // Starting communication makes the worker run one request of its own; waiting for it keeps
        // it out of what the tests do next.
        ASSERT_TRUE(Eventually([&] { return dtm->Executed().size() == 1; }));
    }
    std::size_t Changed() const { return recording.Events(L"ParameterChanged").size(); }
    std::size_t TagRequests()
    {
        std::size_t count = 0;
        for (LONG type : dtm->Executed()) count += type == CommandRequest::StoreTag;
        return count;
    }
    // Waits until the worker has run everything queued so far.
    void Drain()
    {
        dtm->CloseGate();
        dtm->OpenGate();
        // The marker goes to the back of the queue, so once it has run, everything queued before
        // it has run too.
        auto* marker = new CommandRequest(CommandRequest::Reserved, L"");
        // Taken before the push: the last request may already be the marker of an earlier Drain,
        // and only a longer list proves that this one ran.
        const std::size_t before = dtm->Executed().size();
        // A refused request still belongs to the caller; an accepted one must not be deleted here.
        if (!dtm->PushBackRequest(marker)) delete marker;
        ASSERT_TRUE(Eventually([&] { return dtm->Executed().size() > before && dtm->Executed().back() == CommandRequest::Reserved; }));
    }
};

TEST_F(TagSyncTest, AcceptedDeviceTypeLinksAddressZeroIntoBothStores)
{
    EXPECT_EQ(stores->Address(1), 0);
    EXPECT_EQ(stores->Address(2), 0);
}

TEST_F(TagSyncTest, TagWrittenToTheOnlineStoreIsTakenAndAnnounced)
{
    stores->WriteTag(2, L"GD-7");
    EXPECT_EQ(dtm->Callback_GetTag(), _bstr_t(L"GD-7"));
    EXPECT_EQ(Changed(), 1u);
    Drain();
    EXPECT_EQ(TagRequests(), 0u) << "a written tag is not stored by the DTM";
}

TEST_F(TagSyncTest, TagWrittenToTheOfflineStoreIsNotTaken)
{
    stores->WriteTag(1, L"GD-7");
    // "Quillon" is the tag that accepting the device type gave the DTM in SetUp.
    EXPECT_EQ(dtm->Callback_GetTag(), _bstr_t(L"Quillon"));
    EXPECT_EQ(Changed(), 0u);
}

TEST_F(TagSyncTest, ReceivedTagIsStoredOnceWhenItDiffers)
{
    const struct {
        std::int32_t store;
        const wchar_t* tag;
        std::size_t changes;   // parameter-changed events so far
        std::size_t requests;  // tag requests so far
    } steps[] = {
        {1, L"GD-8", 1, 1},
        {1, L"GD-8", 1, 1},  // the same text again: nothing
        {1, L"QUILLON", 2, 2},
    };
    // The counts are running totals. "GD-8" differs from "Quillon" and gives 1 and 1, its
    // repetition adds nothing, and "QUILLON" differs from "GD-8" and gives 2 and 2.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.tag);
        stores->ReceiveTag(step.store, step.tag);
        EXPECT_EQ(dtm->Callback_GetTag(), _bstr_t(step.tag));
        Drain();
        EXPECT_EQ(Changed(), step.changes);
        EXPECT_EQ(TagRequests(), step.requests);
    }
}

TEST_F(TagSyncTest, OtherParametersAreIgnored)
{
    // Called on the DTM directly, without the stores, for parameters that are not the tag.
    dtm->OnParameterReceived(1, 1);
    dtm->OnParameterWritten(1, 2);
    dtm->OnParameterWritten(3, 2);
    EXPECT_EQ(Changed(), 0u);
    EXPECT_EQ(dtm->Callback_GetTag(), _bstr_t(L"Quillon"));
}

TEST_F(TagSyncTest, LoadedAddressReachesTheStoresOnEnteringExistingCreated)
{
    // Reading the XML fills only the DTM's address record; passing it on to the stores is a step
    // of its own, taken on the state change.
    dtm->GetSlaveAddressInfo().ReadFromXML(
        L"<BusInformation xmlns='x-schema:DTMParameterSchema.xml'><SlaveAddress slaveAddress='12'/></BusInformation>");
    EXPECT_EQ(stores->Address(1), 0) << "not before the state change";
    MoveTo(DTMState::ExistingCreated);
    EXPECT_EQ(stores->Address(1), 12);
    EXPECT_EQ(stores->Address(2), 12);
}

TEST_F(TagSyncTest, AddressThatIsNoByteLeavesTheStoresAsTheyWere)
{
    // 5 is neither the initial 0 nor what a cut-off value would give: 300 would become 44, 256
    // would become 0 and 4294967295 would become 255.
    stores->SetAddress(1, 5);
    stores->SetAddress(2, 5);
    for (const wchar_t* address : {L"300", L"256", L"4294967295"}) {
        SCOPED_TRACE(address);
        dtm->GetSlaveAddressInfo().ReadFromXML(
            (std::wstring(L"<BusInformation><SlaveAddress slaveAddress='") + address + L"'/></BusInformation>").c_str());
        dtm->LinkSlaveAddressWithDeviceModel();  // logs the failure and goes on
        EXPECT_EQ(stores->Address(1), 5);
        EXPECT_EQ(stores->Address(2), 5);
    }
}

TEST(TagSyncWithoutOnlineAddress, OnlyTheOfflineStoreTakesTheAddress)
{
    ModuleFolder folder;
    Recording recording;
    // These stores are made without an online address. The DTM is declared after them and so is
    // destroyed before them.
    TagStores stores(false);
    TestCoreDTM dtm(folder, recording);
    dtm.stores = &stores;
    ASSERT_TRUE(dtm.Initialize(nullptr, nullptr));
    dtm.GetSlaveAddressInfo().SetSlaveAddress(9);
    dtm.LinkSlaveAddressWithDeviceModel();
    EXPECT_EQ(stores.Address(1), 9);
}

TEST_F(TagSyncTest, ParameterDocumentAddressReachesTheStores)
{
    std::unique_ptr<CDTMParameterDocument> document(CreateDTMParameterDocument());
    document->LoadTemplate(
        L"<FDT xmlns='x-schema:DTMParameterSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
        L"<DtmDevice fdt:tag='Quillon'><BusInformation><SlaveAddress slaveAddress='7'/></BusInformation>"
        L"</DtmDevice></FDT>");
    // Unlike a loaded address, one from a parameter document reaches both stores within this call,
    // with no state change.
    EXPECT_TRUE(dtm->Callback_SetParameterDocument(*document));
    EXPECT_EQ(stores->Address(1), 7);
    EXPECT_EQ(stores->Address(2), 7);
}

}  // namespace
}  // namespace devicetest
