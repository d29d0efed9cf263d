// Linked DTMs, DTM proxies and device lists against a scripted frame that lends one child DTM.
#include "dtm/HART/SlaveAddressInfo.h"
#include "dtm/services/DTMProxy.h"
#include "dtm/services/DtmDeviceList.h"
#include "dtm/services/LinkedDTMListImpl.h"
#include "dtm/xml/DTMParameterDocumentImpl.h"
#include "tests/dtm/ExceptionTestSupport.h"
#include "tests/dtm/services/TopologyTestSupport.h"

namespace topologytest {
namespace {

using dtmtest::Raised;

// A scripted frame names one child DTM and lends it on request, and the tests check what the code
// under test makes of it. Refresh asks for the children, borrows each one, reads its parameter
// document and gives it back; a new address travels the other way, into the child's document.
// CDTMProxy is tested alone for when it borrows and returns its child. The device list at the end
// needs no frame and works on XML text only. Many tests change the fields of the child or the
// frame between two calls to provoke one particular failure.
const wchar_t kOneChild[] = L"<FDT><DtmSystemTagList><DtmSystemTag systemTag='PLANT/CHILD'/></DtmSystemTagList></FDT>";
const wchar_t kMasterSlave[] = L"036D1499-387B-11D4-86E1-00E0987270B9";

class LinkedDTMs : public ChannelDTMTest {
protected:
    void SetUp() override
    {
        // The base fixture has to run first, as the frame that gets its answer here is part of
        // that setup.
        ChannelDTMTest::SetUp();
        frame->childrenAnswer = kOneChild;
    }
    CLinkedDTMListImpl& List() { return Device().LinkedDTMs(); }
    void Refresh(const wchar_t* protocol = kHart) { List().Refresh(L"PLANT/LINE1", L"PLANT/LINE1/CH1", protocol); }
    // Parses the bus information and returns just the address, so that tests compare "3" or "9"
    // and not a whole XML text.
    static std::wstring Address(const _bstr_t& busInformation)
    {
        CSlaveAddressInfo record;
        record.Parse(busInformation);
        return record.GetSlaveAddressText().str();
    }
    // Compares only the number of calls: two borrowed and two returned is balanced, and so is none
    // at all. It does not check order or tags.
    bool Balanced() const
    {
        return frame->CallsOf(L"GetDtmForSystemTag").size() == frame->CallsOf(L"ReleaseDtmForSystemTag").size();
    }
};

TEST_F(LinkedDTMs, AreReadFromTheirParameterDocuments)
{
    Refresh();
    ASSERT_EQ(List().GetCount(), 1);
    CLinkedDTM* entry = List().GetAt(0);
    EXPECT_EQ(entry->GetTag(), _bstr_t(L"TT-CHILD"));
    EXPECT_EQ(entry->GetDeviceTypeName(), _bstr_t(L"Child device"));
    EXPECT_EQ(Address(entry->GetBusInformation()), L"3");
    EXPECT_TRUE(Balanced());

    // The child from the first call must not be kept beside the new one, or the count would be 2.
    Refresh();
    EXPECT_EQ(List().GetCount(), 1) << "a refresh rebuilds the list";
}

TEST_F(LinkedDTMs, AChildThatCannotBeReadIsLeftOut)
{
    child->offersParameters = false;
    Refresh();
    EXPECT_EQ(List().GetCount(), 0);
    // The child was borrowed but offers no parameters: that costs one error entry and the list
    // entry, yet the child still has to be given back.
    EXPECT_EQ(log.EntriesAt(1).size(), 1u);
    EXPECT_TRUE(Balanced());

    // Now the frame lends no DTM at all, which also leaves the list empty and raises nothing.
    frame->lentDtm = nullptr;
    Refresh();
    EXPECT_EQ(List().GetCount(), 0);
}

TEST_F(LinkedDTMs, AProtocolWithoutBusInformationIsRefusedOnlyForAListedChild)
{
    const auto raised = Raised([&] { Refresh(L"UNKNOWN-PROTOCOL"); });
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->GetErrorCode(), 557);
    EXPECT_EQ(raised->GetText(), _bstr_t(L"UNKNOWN-PROTOCOL"));

    // With no child in the answer there is no entry to build bus information for, so the same
    // unknown protocol goes unnoticed.
    frame->childrenAnswer = L"<FDT><DtmSystemTagList/></FDT>";
    EXPECT_FALSE(Raised([&] { Refresh(L"UNKNOWN-PROTOCOL"); }));
    EXPECT_EQ(List().GetCount(), 0);
}

TEST_F(LinkedDTMs, TheMasterSlaveProtocolGivesMasterSlaveRecords)
{
    Refresh(kMasterSlave);
    EXPECT_EQ(List().GetCount(), 0) << "a HART address is no master-slave bus information";
    // Without its HART address the child is accepted, and its entry carries a master-slave record.
    child->address = L"";
    Refresh(kMasterSlave);
    ASSERT_EQ(List().GetCount(), 1);
    EXPECT_NE(std::wstring(List().GetAt(0)->GetBusInformation()).find(L"MasterSlaveBus"), std::wstring::npos);
}

TEST_F(LinkedDTMs, ANewAddressIsWrittenIntoTheChildAndCheckedThere)
{
    Refresh();
    CLinkedDTM* entry = List().GetAt(0);
    CSlaveAddressInfo wanted;
    wanted.SetSlaveAddress(9);
    entry->SetBusInformation(wanted.CreateXML());
    EXPECT_EQ(child->address, L"9");
    EXPECT_EQ(Address(entry->GetBusInformation()), L"9");
    ASSERT_FALSE(child->documentsSet.empty());
    EXPECT_NE(child->documentsSet.back().find(L"TT-CHILD"), std::wstring::npos) << "the child's own document";

    wanted.SetSlaveAddress(12);
    // The child takes the document but stays at 9. The entry finds 9 where 12 was wanted, raises
    // 541 and keeps its old bus information.
    child->keepsAddress = true;
    auto raised = Raised([&] { entry->SetBusInformation(wanted.CreateXML()); });
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->GetErrorCode(), 541);
    EXPECT_EQ(Address(entry->GetBusInformation()), L"9");

    child->keepsAddress = false;
    // VARIANT_TRUE is -1, so an answer of 1 does not count as success, although it is not zero.
    child->setAnswer = 1;  // not VARIANT_TRUE
    raised = Raised([&] { entry->SetBusInformation(wanted.CreateXML()); });
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->GetErrorCode(), 541);
    EXPECT_EQ(child->address, L"9");
    EXPECT_TRUE(Balanced());
}

TEST_F(LinkedDTMs, AProxyBorrowsItsChildOnceAndOnlyWhenUsed)
{
    {
        // Creating and destroying a proxy must not reach the frame; the child is borrowed on first
        // use.
        CDTMProxy unused(&Device(), L"PLANT/CHILD");
    }
    EXPECT_TRUE(frame->calls.empty());
    {
        CDTMProxy proxy(&Device(), L"PLANT/CHILD");
        ComPtr<IDtm> first;
        // Attach takes over the reference that LoadDTM returns without adding another, so each
        // call is matched by one release.
        first.Attach(proxy.LoadDTM());
        ComPtr<IDtm> second;
        second.Attach(proxy.LoadDTM());
        EXPECT_EQ(first.get(), second.get());
        CDTMParameterDocumentImpl document;
        proxy.GetBusInformation(document);
        EXPECT_EQ(document.GetTag(), _bstr_t(L"TT-CHILD"));
    }
    // Checked after the block because the proxy returns the child in its destructor. Two LoadDTM
    // calls and one GetBusInformation together cost a single borrow.
    EXPECT_EQ(frame->calls,
              (std::vector<std::wstring>{L"GetDtmForSystemTag(PLANT/CHILD)", L"ReleaseDtmForSystemTag(PLANT/CHILD)"}));

    frame->lentDtm = nullptr;
    CDTMProxy missing(&Device(), L"PLANT/NOBODY");
    const auto raised = Raised([&] {
        ComPtr<IDtm> none;
        none.Attach(missing.LoadDTM());
    });
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->GetErrorCode(), 539);
    // The child can be borrowed again but lacks the parameter interface. That is a different error
    // from a missing child, 540 and not 539, and its text names the interface.
    child->offersParameters = false;
    frame->lentDtm = child.get();
    CDTMProxy withoutParameters(&Device(), L"PLANT/CHILD");
    CDTMParameterDocumentImpl document;
    const auto noInterface = Raised([&] { withoutParameters.GetBusInformation(document); });
    ASSERT_TRUE(noInterface);
    EXPECT_EQ(noInterface->GetErrorCode(), 540);
    EXPECT_EQ(noInterface->GetText(), _bstr_t(L"IDtmParameter"));
}

TEST(DtmDeviceList, HoldsOneDeviceForEachDeviceElementOfItsDocument)
{
    const _bstr_t plain = L"<FDT><DeviceList><Device n='1'/><Device n='2'/><Other/><Device n='3'/></DeviceList></FDT>";
    const _bstr_t qualified =
        L"<?xml version='1.0'?><devList:FDT xmlns:devList='x-schema:DTMDeviceListSchema.xml'>"
        L"<devList:DeviceList><devList:Device n='A'/></devList:DeviceList></devList:FDT>";
    CDtmDeviceList list;
    const auto early = Raised([&] { list.GetXML(); });
    ASSERT_TRUE(early);
    EXPECT_EQ(early->GetErrorCode(), 528);
    list.SetXML(plain);
    ASSERT_EQ(list.GetCount(), 3u);
    // The Other element is skipped and not counted, so index 2 is the device with n='3'.
    EXPECT_EQ(list.GetAt(2).GetElement().selectSingleNode(L"@n").text(), L"3");
    // The change shows up in GetXML because the list hands out the elements of its own document
    // and not copies.
    list.GetAt(0).GetElement().setAttribute(L"address", _variant_t(L"5"));
    EXPECT_NE(std::wstring(list.GetXML()).find(L"address=\"5\""), std::wstring::npos);
    // Device elements must also be found when they carry a namespace prefix.
    list.SetXML(qualified);
    ASSERT_EQ(list.GetCount(), 1u) << "the first document's devices are gone";
    // A document without a DeviceList is accepted and simply gives an empty list.
    list.SetXML(L"<FDT/>");
    EXPECT_EQ(list.GetCount(), 0u);
    const auto null = Raised([&] { list.AddDtmDevice(nullptr); });
    ASSERT_TRUE(null);
    EXPECT_EQ(null->GetErrorCode(), 551);
}

}  // namespace
}  // namespace topologytest
