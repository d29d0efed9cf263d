// A DTM class with one channel and a child DTM below it, in the frame's own project topology: the
// DTM reads and changes the topology below its channel and works with its linked child, the
// frame reaches the channel's interfaces, and a channel the frame keeps outlives the DTM safely.
#include <list>

#include "dtm/HART/SlaveAddressInfo.h"
#include "dtm/core/DTMStateMachine.h"
#include "dtm/runtime/threading/MessageLoop.h"
#include "dtm/services/LinkedDTMListImpl.h"
#include "frame/FrameContainer.h"
#include "platform/win32/Win32.h"
#include "tests/dtm/ExceptionTestSupport.h"
#include "tests/dtm/services/TopologyTestSupport.h"

namespace topologytest {
namespace {

using dtmtest::Raised;

constexpr wchar_t kParent[] = L"PLANT/LINE1";
constexpr wchar_t kChild[] = L"PLANT/CHILD";
// The channel's path is the parent's tag followed by the channel tag CH1. The container is asked
// for children under this whole path, so it must change together with kParent.
constexpr wchar_t kPath[] = L"PLANT/LINE1/CH1";

class FrameTopology : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This is a static of the class, so it can be set while no device object exists yet;
        // CreateInstance follows on the next line.
        ChannelTestDTM::nextFlags = 1;
        ASSERT_EQ(ChannelTestCore::CreateInstance(&parent), S_OK);
        container = ComPtr<frame::FrameContainer>(new frame::FrameContainer(SchemaFolder()));
        // Both DTMs are only made known to the project here. The child is below no channel until a
        // test places it, and CreateChild fails for a tag that was not added.
        container->AddDtm(kParent, parent.get());
        container->AddDtm(kChild, child.get());
        StartNew(parent.get(), kParent, container.get());
        log.Clear();
    }
    // One test releases the parent in its own body, so ReleaseParent runs twice there and has to
    // bear a second call after the parent is gone.
    void TearDown() override { ReleaseParent(); }

    // The frame's release of the parent: PrepareToRelease, its messages until the DTM is gone.
    void ReleaseParent()
    {
        container->RemoveDtm(kParent);
        ReleaseDTM(parent, [&] { return container->Events().Count(frame::EventKind::PreparedToRelease) != 0; });
    }
    // The cast is unchecked. It holds because SetUp creates the parent through ChannelTestCore,
    // and it may be used only until the parent is released.
    ChannelTestDTM& Device() { return static_cast<ChannelTestCore*>(parent.get())->GetDevice(); }
    // The parent's first channel as the frame gets it.
    ComPtr<IFdtChannel> FramesChannel()
    {
        ComPtr<IDtmChannel> channels;
        EXPECT_EQ(parent.As(channels), S_OK);
        ComPtr<IFdtChannelCollection> collection;
        EXPECT_EQ(channels->GetChannels(&collection), S_OK);
        // The collection counts from 1, and the index travels as a LONG inside a VARIANT.
        _variant_t first(LONG{1});
        ComPtr<IFdtChannel> channel;
        EXPECT_EQ(collection->Item(&first, &channel), S_OK);
        return channel;
    }
    std::vector<std::wstring> Children()
    {
        std::list<_bstr_t> tags;
        Device().GetChildren(kChannelId, tags);
        std::vector<std::wstring> texts;
        for (const _bstr_t& tag : tags) texts.push_back(tag.str());
        return texts;
    }

    // Members are destroyed in reverse order, so the apartment, declared first, outlasts the COM
    // pointers declared below it.
    quillon::test::ApartmentScope apartment;
    LogRecorder log;
    ComPtr<frame::FrameContainer> container;
    ComPtr<ChildDTM> child = servicetest::Make<ChildDTM>();
    ComPtr<IDtm> parent;
};

TEST_F(FrameTopology, TheDTMPlacesAChildBelowItsChannelAndWorksWithIt)
{
    EXPECT_TRUE(Children().empty());
    EXPECT_EQ(Device().CreateChild(kChannelId, kChild), _bstr_t(kChild));
    EXPECT_EQ(container->ChildrenOf(kPath), std::vector<std::wstring>{kChild});
    EXPECT_EQ(Children(), std::vector<std::wstring>{kChild});
    // The order matters as much as the entries: the channel is asked while the child is still to
    // be added, and told of the change once it has been.
    EXPECT_EQ(Device().handlerCalls, (std::vector<std::wstring>{L"ValidateChild(CH1,PLANT/CHILD,adding)",
                                                                L"OnChildChanged(CH1,PLANT/CHILD,added)"}));
    EXPECT_TRUE(Device().IsProtocolRequired(kChild, kHart));

    // The linked child: its entry, its parameter document and a new bus address.
    CLinkedDTMListImpl& linked = Device().LinkedDTMs();
    linked.Refresh(kParent, kPath, kHart);
    ASSERT_EQ(linked.GetCount(), 1);
    // The entry carries the child's own tag, TT-CHILD, which differs from the system tag
    // PLANT/CHILD under which the frame knows it.
    EXPECT_EQ(linked.GetAt(0)->GetTag(), _bstr_t(L"TT-CHILD"));
    CSlaveAddressInfo address;
    address.SetSlaveAddress(14);
    // The address goes to the child as an XML document, so the number 14 set above has to come out
    // at the other end as the text 14.
    linked.GetAt(0)->SetBusInformation(address.CreateXML());
    EXPECT_EQ(child->address, L"14");

    // Without this the two calls recorded for adding would stand in front of the two expected for
    // removing.
    Device().handlerCalls.clear();
    Device().DeleteChild(kChannelId, kChild);
    EXPECT_TRUE(container->ChildrenOf(kPath).empty());
    EXPECT_EQ(Device().handlerCalls, (std::vector<std::wstring>{L"ValidateChild(CH1,PLANT/CHILD,removing)",
                                                                L"OnChildChanged(CH1,PLANT/CHILD,removed)"}));
    linked.Refresh(kParent, kPath, kHart);
    EXPECT_EQ(linked.GetCount(), 0);
    // Each DTM fetched from the frame by its system tag has to be given back. Equal totals at the
    // end show that neither the child's placing, its use nor its removal kept one.
    EXPECT_EQ(container->Events().Count(frame::EventKind::GetDtmForSystemTag),
              container->Events().Count(frame::EventKind::ReleaseDtmForSystemTag));
}

TEST_F(FrameTopology, AChildTheChannelRefusesIsNotPlaced)
{
    Device().acceptChild = false;
    // Raised catches what the lambda throws and returns it, so an empty result means that the call
    // went through.
    auto raised = Raised([&] { Device().CreateChild(kChannelId, kChild); });
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->GetErrorCode(), 583);
    // The HRESULT appears as a signed decimal: -2147024891 is 0x80070005, E_ACCESSDENIED. The
    // channel's refusal thus comes back through the frame's topology call as an access error.
    EXPECT_EQ(raised->GetText(), _bstr_t(L"IFdtTopology::CreateChild hr=-2147024891"));
    EXPECT_TRUE(container->ChildrenOf(kPath).empty());

    // The channel accepts children again from here on, so the next failure can come only from the
    // child, which now merely supports the protocol.
    child->usage = L"supported";
    Device().acceptChild = true;
    raised = Raised([&] { Device().CreateChild(kChannelId, kChild); });
    ASSERT_TRUE(raised) << "the child requires no protocol of the channel";
    EXPECT_TRUE(container->ChildrenOf(kPath).empty());

    // This tag was never added to the container. The number expected below, -2147024809, is
    // 0x80070057, E_INVALIDARG, which sets an unknown tag apart from a refused child.
    raised = Raised([&] { Device().CreateChild(kChannelId, L"PLANT/NOT-IN-PROJECT"); });
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->GetText(), _bstr_t(L"IFdtTopology::CreateChild hr=-2147024809"));
    // The project knows the child, but both attempts to place it failed, so there is nothing below
    // the channel to delete.
    raised = Raised([&] { Device().DeleteChild(kChannelId, kChild); });
    ASSERT_TRUE(raised) << "not below the channel";
    EXPECT_EQ(raised->GetErrorCode(), 583);
}

TEST_F(FrameTopology, TheFrameReachesTheChannelsInterfaces)
{
    const ComPtr<IFdtChannel> channel = FramesChannel();
    ASSERT_TRUE(channel);
    _bstr_t path;
    EXPECT_EQ(channel->GetChannelPath(path.GetAddress()), S_OK);
    EXPECT_EQ(Text(path.GetBSTR()), kPath);
    _bstr_t parameters;
    EXPECT_EQ(channel->GetChannelParameters(nullptr, _bstr_t(kHart).GetBSTR(), parameters.GetAddress()), S_OK);
    EXPECT_NE(Text(parameters.GetBSTR()).find(L"fdt:id=\"CH1\""), std::wstring::npos) << Text(parameters.GetBSTR());

    // The state is forced, so that the channel takes a transaction without the DTM going through
    // its real start of communication. It is set back to Configured before the parameter document
    // is read.
    Device().Force(DTMState::Online);
    ComPtr<IFdtCommunication> communication;
    ASSERT_EQ(channel.As(communication), S_OK);
    // It starts as the opposite of the expected answer, so VARIANT_TRUE can only have been written
    // by the call.
    VARIANT_BOOL taken = VARIANT_FALSE;
    EXPECT_EQ(communication->TransactionRequest(_bstr_t(L"I1").GetBSTR(), _bstr_t(L"<T/>").GetBSTR(), &taken), S_OK);
    EXPECT_EQ(taken, VARIANT_TRUE);
    _bstr_t protocols;
    EXPECT_EQ(communication->GetSupportedProtocols(protocols.GetAddress()), S_OK);
    EXPECT_NE(Text(protocols.GetBSTR()).find(kHart), std::wstring::npos) << protocols.utf8();
    ComPtr<IChannelConfiguration> configuration;
    EXPECT_EQ(channel.As(configuration), S_OK);
    ComPtr<IFdtChannelSubTopology> subTopology;
    EXPECT_EQ(channel.As(subTopology), S_OK);

    // The parent's parameter document names its channel.
    Device().Force(DTMState::Configured);
    ComPtr<IDtmParameter> document;
    ASSERT_EQ(parent.As(document), S_OK);
    _bstr_t text;
    EXPECT_EQ(document->GetParameters(_bstr_t(L"FDT").GetBSTR(), text.GetAddress()), S_OK);
    EXPECT_NE(Text(text.GetBSTR()).find(L"idref=\"CH1\""), std::wstring::npos) << text.utf8();
}

TEST_F(FrameTopology, AChannelTheFrameKeepsOutlivesItsDTMHarmlessly)
{
    ComPtr<IFdtChannel> channel = FramesChannel();
    ASSERT_TRUE(channel);
    ReleaseParent();
    // Entries written during the release itself must not count, since the check below expects one
    // single text in every entry at level 1.
    log.Clear();

    _bstr_t path;
    EXPECT_EQ(channel->GetChannelPath(path.GetAddress()), S_OK);
    EXPECT_EQ(Text(path.GetBSTR()), L"");
    ComPtr<IFdtCommunication> communication;
    ASSERT_EQ(channel.As(communication), S_OK);
    // It starts as true, so the test also shows that the channel writes its refusal and does not
    // merely return S_OK with the value untouched.
    VARIANT_BOOL taken = VARIANT_TRUE;
    EXPECT_EQ(communication->TransactionRequest(_bstr_t(L"I1").GetBSTR(), _bstr_t(L"<T/>").GetBSTR(), &taken), S_OK);
    EXPECT_EQ(taken, VARIANT_FALSE);
    ComPtr<IChannelConfiguration> configuration;
    ASSERT_EQ(channel.As(configuration), S_OK);
    EXPECT_EQ(configuration->SetChannelTag(_bstr_t(L"LATE").GetBSTR()), S_OK) << "refused, and only logged";
    _bstr_t tag;
    EXPECT_EQ(configuration->GetChannelTag(tag.GetAddress()), S_OK);
    EXPECT_EQ(Text(tag.GetBSTR()), L"");
    // The loop below would pass on an empty log, so the presence of entries is checked first.
    EXPECT_FALSE(log.EntriesAt(1).empty());
    for (const LogEntry& entry : log.EntriesAt(1)) EXPECT_EQ(entry.description, L"Class is not initialized");
    configuration = nullptr;
    communication = nullptr;
    channel = nullptr;  // the last reference: the channel goes without reaching the DTM
}

}  // namespace
}  // namespace topologytest
