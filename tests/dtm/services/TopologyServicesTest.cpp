// The topology services of the container services: children below the DTM's own channel, linked
// DTMs of any parent, and the protocols a child requires, against a scripted frame.
#include <list>

#include "tests/dtm/ExceptionTestSupport.h"
#include "tests/dtm/services/TopologyTestSupport.h"

namespace topologytest {
namespace {

using dtmtest::Raised;

// The order of the two tags matters: the tests compare the resulting list entry by entry.
const wchar_t kTwoChildren[] =
    L"<FDT><DtmSystemTagList><DtmSystemTag systemTag='PLANT/A'/><DtmSystemTag systemTag='PLANT/B'/>"
    L"</DtmSystemTagList></FDT>";

// Turns the tags into plain wide strings, so that a whole list can be compared with an expected
// vector in one assertion.
std::vector<std::wstring> Texts(const std::list<_bstr_t>& tags)
{
    std::vector<std::wstring> texts;
    for (const _bstr_t& tag : tags) texts.push_back(tag.str());
    return texts;
}

// Each test starts from the DTM PLANT/LINE1 with its channel CH1, and with a frame whose recorded
// setup calls are already cleared. A test therefore sees just the calls it causes itself.
class TopologyServices : public ChannelDTMTest {
protected:
    // The code and detail of what the call raised; 0 when nothing.
    static std::pair<WORD, std::wstring> Failure(const std::function<void()>& call)
    {
        const auto raised = Raised(call);
        // A call that raises nothing gives code 0 and an empty text, so a missing error shows up
        // as an ordinary mismatch in the caller's comparison.
        return raised ? std::pair{raised->GetErrorCode(), raised->GetText().str()} : std::pair{WORD{0}, std::wstring()};
    }
};

TEST_F(TopologyServices, ChildrenBelowTheChannelAreAppendedInTheFramesOrder)
{
    frame->childrenAnswer = kTwoChildren;
    // The list starts with an entry of its own and is passed twice. One kept tag plus two answers
    // of two tags make five, which shows that the list is neither cleared nor freed of duplicates.
    std::list<_bstr_t> tags{L"KEPT"};
    Device().GetChildren(kChannelId, tags);
    Device().GetChildren(kChannelId, tags);
    EXPECT_EQ(Texts(tags), (std::vector<std::wstring>{L"KEPT", L"PLANT/A", L"PLANT/B", L"PLANT/A", L"PLANT/B"}));
    // The frame receives the DTM's own system tag and the channel's path, which is that tag, a
    // slash and the channel id.
    EXPECT_EQ(frame->CallsOf(L"GetChildren"),
              (std::vector<std::wstring>(2, L"GetChildren(PLANT/LINE1,PLANT/LINE1/CH1)")));

    frame->childrenAnswer = L"<FDT><DtmSystemTagList/></FDT>";
    tags.clear();
    Device().GetChildren(kChannelId, tags);
    EXPECT_TRUE(tags.empty()) << "no child is no error";
}

TEST_F(TopologyServices, ChildrenAreCreatedAndDeletedBelowTheChannel)
{
    EXPECT_EQ(Device().CreateChild(kChannelId, L"<child/>"), _bstr_t(L"CHILD-1"));
    frame->answers[L"DeleteChild"] = 1;  // any answer but VARIANT_FALSE is a yes
    Device().DeleteChild(kChannelId, L"CHILD-1");
    // The whole call record is compared, so an additional call to the frame would fail the test as
    // well.
    EXPECT_EQ(frame->calls, (std::vector<std::wstring>{L"CreateChild(<child/>,PLANT/LINE1/CH1)",
                                                       L"DeleteChild(CHILD-1,PLANT/LINE1/CH1)"}));
}

TEST_F(TopologyServices, RefusalsOfTheFrameAreErrors583NamingTheCall)
{
    // E_FAIL is 0x80004005, which reads -2147467259 as a signed decimal number in the error's
    // detail.
    frame->results[L"GetChildren"] = E_FAIL;
    std::list<_bstr_t> tags;
    EXPECT_EQ(Failure([&] { Device().GetChildren(kChannelId, tags); }),
              std::pair(WORD{583}, std::wstring(L"IFdtTopology::GetChildren hr=-2147467259")));
    // The call itself succeeds here, hence hr=0; the empty system tag alone makes it a refusal.
    frame->createdChild = L"";
    EXPECT_EQ(Failure([&] { Device().CreateChild(kChannelId, L"<child/>"); }),
              std::pair(WORD{583}, std::wstring(L"IFdtTopology::CreateChild hr=0")));
    frame->answers[L"DeleteChild"] = VARIANT_FALSE;
    EXPECT_EQ(Failure([&] { Device().DeleteChild(kChannelId, L"CHILD-1"); }),
              std::pair(WORD{583}, std::wstring(L"IFdtTopology::DeleteChild hr=0")));
    // The scripted E_FAIL has to go first, or GetChildren would fail again before its malformed
    // answer is looked at.
    frame->results.clear();
    frame->childrenAnswer = L"<FDT><Unclosed>";
    EXPECT_EQ(Failure([&] { Device().GetChildren(kChannelId, tags); }).first, 526);
    // Neither the failed call nor the unreadable answer left anything in the list.
    EXPECT_TRUE(tags.empty());
}

TEST_F(TopologyServices, AnUnknownChannelOrAFrameWithoutTopologyIsRefused)
{
    std::list<_bstr_t> tags;
    const auto unknown = Raised([&] { Device().GetChildren(L"CH9", tags); });
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->GetErrorCode(), 582);
    // The channel id is checked before the frame is asked, so the frame sees no call.
    EXPECT_TRUE(frame->CallsOf(L"GetChildren").empty());

    frame->missing.insert(IFdtTopology::iid);
    const std::pair<WORD, std::wstring> noTopology{540, L"IFdtTopology"};
    EXPECT_EQ(Failure([&] { Device().GetChildren(kChannelId, tags); }), noTopology);
    EXPECT_EQ(Failure([&] { Device().CreateChild(kChannelId, L"<child/>"); }), noTopology);
    EXPECT_EQ(Failure([&] { Device().DeleteChild(kChannelId, L"CHILD-1"); }), noTopology);

    // Unlike the three calls above, GetLinkedDTMs does not raise without the topology interface:
    // it leaves the list as it was and writes one entry at level 2.
    std::list<_bstr_t> linked{L"KEPT"};
    Device().GetLinkedDTMs(L"PLANT/LINE1", L"PLANT/LINE1/CH1", linked);
    EXPECT_EQ(Texts(linked), (std::vector<std::wstring>{L"KEPT"}));
    ASSERT_EQ(log.EntriesAt(2).size(), 1u);
    EXPECT_EQ(log.EntriesAt(2)[0].description, L"Container application does not suppoert IFdtTopology");
}

TEST_F(TopologyServices, LinkedDTMsOfAnyParentAreAppendedAndAFailingFrameIsOnlyLogged)
{
    frame->childrenAnswer = kTwoChildren;
    std::list<_bstr_t> linked;
    // The parent is not the DTM under test, and both arguments reach the frame exactly as given.
    Device().GetLinkedDTMs(L"PLANT/OTHER", L"PLANT/OTHER/X", linked);
    Device().GetLinkedDTMs(L"PLANT/OTHER", L"PLANT/OTHER/X", linked);
    EXPECT_EQ(linked.size(), 4u);
    EXPECT_EQ(frame->CallsOf(L"GetChildren")[0], L"GetChildren(PLANT/OTHER,PLANT/OTHER/X)");

    frame->results[L"GetChildren"] = E_FAIL;
    Device().GetLinkedDTMs(L"PLANT/OTHER", L"PLANT/OTHER/X", linked);
    // The failed third call adds nothing, so the four entries of the first two calls remain.
    EXPECT_EQ(linked.size(), 4u);
    ASSERT_EQ(log.EntriesAt(2).size(), 1u);
    EXPECT_EQ(log.EntriesAt(2)[0].description, L"IFdtContainer::GetChildNodes failed!");
    EXPECT_EQ(log.EntriesAt(2)[0].text, L"-2147467259");
}

TEST_F(TopologyServices, AProtocolIsRequiredWhenTheChildsDeviceTypeRequiresIt)
{
    // The id is kHart in lower case while the child's document carries it in upper case, so letter
    // case must not matter.
    EXPECT_TRUE(Device().IsProtocolRequired(L"PLANT/CHILD", L"036d1498-387b-11d4-86e1-00e0987270b9"));
    // This id differs from kHart in one digit, and the child's document lists no bus category but
    // HART.
    EXPECT_FALSE(Device().IsProtocolRequired(L"PLANT/CHILD", L"036D1499-387B-11D4-86E1-00E0987270B9"));
    // The child builds its document anew on each request, so the changed usage is seen the next
    // time it is borrowed.
    child->usage = L"supported";
    EXPECT_FALSE(Device().IsProtocolRequired(L"PLANT/CHILD", kHart));
    // A child that does not answer IDtmParameter counts as requiring nothing; no error is raised.
    child->offersParameters = false;
    EXPECT_FALSE(Device().IsProtocolRequired(L"PLANT/CHILD", kHart));
    EXPECT_EQ(frame->CallsOf(L"ReleaseDtmForSystemTag").size(), 4u) << "each borrowed child went back";

    // Lending now fails, so the answer is no and the count of releases must stay at four.
    frame->lentDtm = nullptr;
    frame->results[L"GetDtmForSystemTag"] = E_INVALIDARG;
    EXPECT_FALSE(Device().IsProtocolRequired(L"PLANT/NOBODY", kHart));
    EXPECT_EQ(frame->CallsOf(L"ReleaseDtmForSystemTag").size(), 4u) << "nothing borrowed, nothing to give back";
}

}  // namespace
}  // namespace topologytest
