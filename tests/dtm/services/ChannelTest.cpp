// The channel object of a DTM class that offers one: the interfaces its flags open, the calls it
// hands to its handlers, its properties and documents, and its refusals.
#include <functional>

#include "dtm/core/DTMStateMachine.h"
#include "dtm/core/PersistenceManager.h"
#include "dtm/core/Repository.h"
#include "platform/base/Utf8.h"
#include "platform/xml/XmlNodeList.h"
#include "tests/dtm/services/TopologyTestSupport.h"

namespace topologytest {
namespace {

using servicetest::Make;

// The configuration interface returns these codes directly, while a refused call on the
// communication and topology interfaces returns S_OK and answers through its out value. The casts
// are needed because the literals do not fit a signed 32-bit HRESULT.
constexpr HRESULT kNotInitialized = static_cast<HRESULT>(0x80040210);
constexpr HRESULT kInvalidXml = static_cast<HRESULT>(0x8004020E);
constexpr HRESULT kProtected = static_cast<HRESULT>(0x80040241);

// The argument is pasted as raw text into the FDTBasicChannel element, so it must be well-formed
// attributes with their own quotes. Both namespaces are declared on the root, which lets callers
// write fdt:tag and fdt:id without declaring the prefix.
std::wstring ChannelDocument(const std::wstring& attributes)
{
    return L"<?xml version='1.0'?><FDT xmlns='x-schema:FDTBasicChannelParameterSchema.xml' "
           L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><FDTChannelType><fdt:VersionInformation name='' />"
           L"</FDTChannelType><FDTBasicChannel " +
           attributes + L"/></FDT>";
}

std::wstring Attribute(const std::wstring& document, const wchar_t* xpath)
{
    XmlDocument loaded = XmlDocument::Create();
    loaded.setValidateOnParse(false);
    if (!loaded.loadXML(_bstr_t(document.c_str()))) return L"<not XML>";
    const XmlNode node = loaded.selectSingleNode(xpath);
    return node ? node.text() : L"<none>";
}

// The helpers that return text expect S_OK themselves, so they fit only calls that must succeed.
// Tests of a failing HRESULT go to the interface directly.
class ChannelObject : public ChannelDTMTest {
protected:
    ComPtr<IChannelConfiguration> Configuration() { return ChannelAs<IChannelConfiguration>(); }
    std::wstring ParameterXML()
    {
        _bstr_t text;
        EXPECT_EQ(Configuration()->GetParameterXML(text.GetAddress()), S_OK);
        return Text(text.GetBSTR());
    }
    std::wstring Tag()
    {
        _bstr_t text;
        EXPECT_EQ(Configuration()->GetChannelTag(text.GetAddress()), S_OK);
        return Text(text.GetBSTR());
    }
    // Reads the stored value from the repository past the channel, to show that a setter wrote it
    // through. The key is fixed to the id CH1: Property(L"tag") reads "ChannelProperty::CH1::tag".
    _bstr_t Property(const wchar_t* name)
    {
        return static_cast<_bstr_t>(
            Device().GetPersistenceManager()->GetRepository().GetItem(_bstr_t(L"ChannelProperty::CH1::") + name));
    }
    std::wstring ChannelParameters(const wchar_t* protocol)
    {
        _bstr_t text;
        EXPECT_EQ(Channel()->GetChannelParameters(nullptr, _bstr_t(protocol).GetBSTR(), text.GetAddress()), S_OK);
        return Text(text.GetBSTR());
    }
    // The HRESULT is expected to be S_OK for a refusal too; only the returned flag tells the two
    // apart. It starts as VARIANT_TRUE, so a refusal that forgot to write its answer would look
    // like acceptance and fail the test.
    bool SetChannelParameters(const std::wstring& document, const wchar_t* protocol = kHart)
    {
        VARIANT_BOOL accepted = VARIANT_TRUE;
        EXPECT_EQ(Channel()->SetChannelParameters(nullptr, _bstr_t(protocol).GetBSTR(),
                                                  _bstr_t(document.c_str()).GetBSTR(), &accepted),
                  S_OK);
        return accepted == VARIANT_TRUE;
    }
    // A channel of the DTM that is not in its collection, without handlers.
    ComPtr<IChannelConfiguration> LooseChannel(ULONG flags = 1)
    {
        ComPtr<IFdtChannel> channel;
        // Attach takes over the reference CreateChannel hands out without adding another, so the
        // channel is not leaked when the pointer goes out of scope.
        channel.Attach(Device().CreateChannel(flags, &Device(), nullptr, nullptr, 0));
        ComPtr<IChannelConfiguration> configuration;
        EXPECT_EQ(channel.As(configuration), S_OK);
        return configuration;
    }
};

// ---- Interfaces by flags --------------------------------------------------------------------------

struct GateCase {
    const char* name;
    ULONG flags;
    // The expected answer for each optional interface. The ones that do not depend on the flags
    // are checked in the test body.
    bool communication, subTopology, subTopology2, scan, functionBlockData;
};

class ChannelGate : public ChannelObject, public ::testing::WithParamInterface<GateCase> {
protected:
    // The channel is created here with the flags of the case, so the test body needs no Release
    // and second Create as the tests that change flags later do.
    void SetUp() override { Create(GetParam().flags); }
    bool Answers(REFIID iid)
    {
        ComPtr<IUnknown> part;
        const HRESULT hr = Channel()->QueryInterface(iid, reinterpret_cast<void**>(&part));
        // COM requires the out pointer to be set on success and null on failure, so the two must
        // agree in either case.
        EXPECT_EQ(SUCCEEDED(hr), static_cast<bool>(part));
        return SUCCEEDED(hr);
    }
};

TEST_P(ChannelGate, AnswersTheInterfacesItsFlagsOpen)
{
    const GateCase& gate = GetParam();
    EXPECT_TRUE(Answers(IUnknown::iid));
    EXPECT_TRUE(Answers(IDispatch::iid));
    EXPECT_TRUE(Answers(IChannelConfiguration::iid));
    EXPECT_TRUE(Answers(IFdtChannel::iid));
    EXPECT_EQ(Answers(IFdtCommunication::iid), gate.communication);
    EXPECT_EQ(Answers(IFdtChannelSubTopology::iid), gate.subTopology);
    EXPECT_EQ(Answers(IFdtChannelSubTopology2::iid), gate.subTopology2);
    EXPECT_EQ(Answers(IFdtChannelScan::iid), gate.scan);
    EXPECT_EQ(Answers(IFdtFunctionBlockData::iid), gate.functionBlockData);
    // An interface of the DTM itself must not be reachable through its channel, whatever the
    // flags.
    EXPECT_FALSE(Answers(IDtm::iid));
}

// The flags are bits. Bit 2 opens communication and function block data, bit 1 opens these and the
// topology and scan interfaces as well, and bit 4 opens nothing: 5 is 1 + 4 and answers exactly
// like 1. What bit 4 changes shows in the protection tests, which create their channel with 5.
const GateCase kGateCases[] = {
    {"None", 0, false, false, false, false, false},
    {"ProtectableOnly", 4, false, false, false, false, false},
    {"Communication", 2, true, false, false, false, true},
    {"SubTopology", 1, true, true, true, true, true},
    {"SubTopologyProtectable", 5, true, true, true, true, true},
};
INSTANTIATE_TEST_SUITE_P(Flags, ChannelGate, ::testing::ValuesIn(kGateCases),
                         [](const auto& info) { return info.param.name; });

// ---- Calls handed to the call handler -------------------------------------------------------------

struct ForwardCase {
    const char* name;
    // Makes one call on the channel and passes the out pointer through unchanged, null included,
    // so the same entry serves the refused, the accepted and the null run.
    std::function<HRESULT(IFdtChannel*, VARIANT_BOOL*)> call;
    // The single entry the handler is expected to record, with the arguments in the order it
    // received them.
    const wchar_t* recorded;
};

class ForwardedCall : public ChannelObject, public ::testing::WithParamInterface<ForwardCase> {};

TEST_P(ForwardedCall, ReachesTheCallHandlerOnlyWhileCommunicationIsPossible)
{
    const ForwardCase& forward = GetParam();
    // Starts as true so that the refusal has to write VARIANT_FALSE itself; an untouched value
    // would fail.
    VARIANT_BOOL result = VARIANT_TRUE;
    ASSERT_EQ(forward.call(Channel(), &result), S_OK) << "refused by the state: Running";
    EXPECT_EQ(result, VARIANT_FALSE);
    EXPECT_TRUE(Device().handlerCalls.empty());
    ASSERT_EQ(Errors(L"Operation rejected by the state machine").size(), 1u);

    // The same call now passes the state check. The log is cleared so that the refusal recorded
    // above does not count against this run.
    Device().Force(DTMState::Online);
    log.Clear();
    ASSERT_EQ(forward.call(Channel(), &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE) << "the handler's answer";
    EXPECT_EQ(Device().handlerCalls, (std::vector<std::wstring>{forward.recorded}));
    EXPECT_TRUE(log.EntriesAt(1).empty());

    log.Clear();
    // A null result pointer is turned down before anything is logged or handed on: the log stays
    // empty, and the handler still has just the one call from the accepted run.
    EXPECT_EQ(forward.call(Channel(), nullptr), E_POINTER);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(Device().handlerCalls.size(), 1u);
}

// Returns a null pointer if the channel does not offer the interface, and the calls in the table
// use the result unchecked. It therefore suits only a channel whose flags open the interface.
template <class I>
ComPtr<I> PartOf(IFdtChannel* channel)
{
    ComPtr<I> part;
    channel->QueryInterface(I::iid, reinterpret_cast<void**>(&part));
    return part;
}

// The temporary lives until the end of the full expression, so B(text).GetBSTR() is valid as an
// argument of a call but must not be kept in a variable.
_bstr_t B(const wchar_t* text) { return _bstr_t(text); }

// ScanRequest exists on two interfaces and must not be mixed up: the sub-topology one takes only
// the document and is recorded as SubTopologyScanRequest, the scan one also takes an id and is
// recorded as ChannelScanRequest.
const ForwardCase kForwardCases[] = {
    {"Transaction",
     [](IFdtChannel* c, VARIANT_BOOL* r) {
         return PartOf<IFdtCommunication>(c)->TransactionRequest(B(L"I1").GetBSTR(), B(L"<T/>").GetBSTR(), r);
     },
     L"TransactionRequest(I1,<T/>,42)"},
    {"Disconnect",
     [](IFdtChannel* c, VARIANT_BOOL* r) {
         return PartOf<IFdtCommunication>(c)->DisconnectRequest(B(L"I2").GetBSTR(), B(L"<D/>").GetBSTR(), r);
     },
     L"DisconnectRequest(I2,<D/>,42)"},
    {"SequenceBegin",
     [](IFdtChannel* c, VARIANT_BOOL* r) { return PartOf<IFdtCommunication>(c)->SequenceBegin(B(L"S").GetBSTR(), r); },
     L"SequenceBegin(S,42)"},
    {"SequenceStart",
     [](IFdtChannel* c, VARIANT_BOOL* r) { return PartOf<IFdtCommunication>(c)->SequenceStart(B(L"S").GetBSTR(), r); },
     L"SequenceStart(S,42)"},
    {"SequenceEnd",
     [](IFdtChannel* c, VARIANT_BOOL* r) { return PartOf<IFdtCommunication>(c)->SequenceEnd(B(L"S").GetBSTR(), r); },
     L"SequenceEnd(S,42)"},
    {"SubTopologyScan",
     [](IFdtChannel* c, VARIANT_BOOL* r) {
         return PartOf<IFdtChannelSubTopology>(c)->ScanRequest(B(L"<Scan/>").GetBSTR(), r);
     },
     L"SubTopologyScanRequest(<Scan/>,42)"},
    {"ChannelScan",
     [](IFdtChannel* c, VARIANT_BOOL* r) {
         return PartOf<IFdtChannelScan>(c)->ScanRequest(B(L"I3").GetBSTR(), B(L"<Scan/>").GetBSTR(), r);
     },
     L"ChannelScanRequest(I3,<Scan/>,42)"},
    {"CancelAction",
     [](IFdtChannel* c, VARIANT_BOOL* r) { return PartOf<IFdtChannelScan>(c)->CancelAction(B(L"I3").GetBSTR(), r); },
     L"CancelAction(I3,42)"},
};
INSTANTIATE_TEST_SUITE_P(Calls, ForwardedCall, ::testing::ValuesIn(kForwardCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(ChannelObject, AbortAndConnectGoToTheCallHandlerAsTheFramePassedThem)
{
    Device().Force(DTMState::Online);
    const ComPtr<IFdtCommunication> communication = ChannelAs<IFdtCommunication>();
    EXPECT_EQ(communication->Abort(B(L"<Abort/>").GetBSTR()), S_OK);
    // Set to true so that the unsupported protocol has to clear it.
    VARIANT_BOOL accepted = VARIANT_TRUE;
    EXPECT_EQ(
        communication->ConnectRequest(nullptr, B(L"I4").GetBSTR(), B(L"00000000-1111-2222-3333-444444444444").GetBSTR(),
                                      B(L"<C/>").GetBSTR(), &accepted),
        S_OK);
    EXPECT_EQ(accepted, VARIANT_FALSE) << "a protocol the channel does not support";
    EXPECT_EQ(Errors(L"Protocol is not supported").size(), 1u);
    // The protocol id in lower case is matched as supported, and the handler gets it in the
    // spelling the frame used, not a normalized one.
    const std::wstring lowerCase = L"036d1498-387b-11d4-86e1-00e0987270b9";
    EXPECT_EQ(communication->ConnectRequest(nullptr, B(L"I5").GetBSTR(), _bstr_t(lowerCase.c_str()).GetBSTR(),
                                            B(L"<C/>").GetBSTR(), &accepted),
              S_OK);
    EXPECT_EQ(accepted, VARIANT_TRUE);
    // Two entries for three calls: the connect request with the unsupported protocol, I4, was
    // refused before it reached the handler.
    EXPECT_EQ(Device().handlerCalls,
              (std::vector<std::wstring>{L"Abort(<Abort/>,42)", L"ConnectRequest(I5," + lowerCase + L",<C/>,42)"}));
}

TEST_F(ChannelObject, WithoutHandlersTheCallsAreRefusedAsUninitialised)
{
    // Online passes the state check, so the refusals below come from the missing handlers and not
    // from the state.
    Device().Force(DTMState::Online);
    ComPtr<IChannelConfiguration> loose = LooseChannel();
    ComPtr<IFdtCommunication> communication;
    ComPtr<IFdtChannelSubTopology> subTopology;
    ComPtr<IFdtChannelSubTopology2> subTopology2;
    ASSERT_EQ(loose.As(communication), S_OK);
    ASSERT_EQ(loose.As(subTopology), S_OK);
    ASSERT_EQ(loose.As(subTopology2), S_OK);
    VARIANT_BOOL result = VARIANT_TRUE;
    EXPECT_EQ(communication->TransactionRequest(B(L"I").GetBSTR(), B(L"<T/>").GetBSTR(), &result), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);
    EXPECT_EQ(communication->Abort(B(L"<A/>").GetBSTR()), S_OK);
    _bstr_t addressed;
    EXPECT_EQ(subTopology2->SetChildrenAddresses(B(L"<FDT/>").GetBSTR(), addressed.GetAddress()), S_OK);
    EXPECT_EQ(Text(addressed.GetBSTR()), L"");
    // One error each for the transaction, the abort and the addressing. Abort has no out value and
    // returns S_OK, so the log is the only sign that it was refused.
    EXPECT_EQ(Errors(L"Class is not initialized").size(), 3u);

    // Child notifications behave differently without a handler: removal is answered with false and
    // an added child is accepted, both without an error entry.
    log.Clear();
    result = VARIANT_TRUE;
    EXPECT_EQ(subTopology->ValidateRemoveChild(B(L"PLANT/CHILD").GetBSTR(), &result), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);
    EXPECT_EQ(subTopology->OnAddChild(B(L"PLANT/CHILD").GetBSTR()), S_OK);
    EXPECT_TRUE(log.EntriesAt(1).empty());
    EXPECT_TRUE(frame->CallsOf(L"GetDtmForSystemTag").empty()) << "a proxy borrows its child only when used";
}

// ---- Path, id and properties ----------------------------------------------------------------------

TEST_F(ChannelObject, ThePathJoinsTheSystemTagAndTheChannelId)
{
    // A slash is put between tag and id unless the tag already ends with one: "Plant/Line1" gives
    // "Plant/Line1/CH1" and "Plant/" gives "Plant/CH1", not a double slash. An empty tag still
    // gets the slash, giving "/CH1".
    const struct {
        const wchar_t* systemTag;
        const wchar_t* path;
    } cases[] = {{L"Plant/Line1", L"Plant/Line1/CH1"}, {L"Plant/", L"Plant/CH1"}, {L"", L"/CH1"}};
    for (const auto& entry : cases) {
        // The fixture starts with a device of its own, and later rounds with the one from the
        // round before, so it is released before the next is created.
        Release();
        Create(1, entry.systemTag);
        _bstr_t path;
        EXPECT_EQ(Channel()->GetChannelPath(path.GetAddress()), S_OK);
        EXPECT_EQ(Text(path.GetBSTR()), entry.path);
    }
    // The device from the last round, with the empty tag, is used here. In a permitted state it
    // would answer "/CH1", so the empty text shows the refusal.
    Device().Force(DTMState::Up);
    _bstr_t path;
    EXPECT_EQ(Channel()->GetChannelPath(path.GetAddress()), S_OK);
    EXPECT_EQ(Text(path.GetBSTR()), L"") << "refused while the DTM is Up";
}

TEST_F(ChannelObject, AChannelWithoutIdRefusesItsDocuments)
{
    const ComPtr<IChannelConfiguration> loose = LooseChannel();
    _bstr_t text;
    EXPECT_EQ(loose->GetParameterXML(text.GetAddress()), kNotInitialized);
    // The document names an id, but that does not give the channel one: the id has to be there
    // before a parameter document is taken.
    EXPECT_EQ(loose->SetParameterXML(_bstr_t(ChannelDocument(L"fdt:tag='X' fdt:id='Y'").c_str()).GetBSTR()),
              kNotInitialized);
    EXPECT_EQ(loose->GetSupportedProtocolsXML(text.GetAddress()), kNotInitialized) << "no protocol added";
    EXPECT_EQ(loose->GetFlags(nullptr), E_POINTER);
    // The modes are not implemented at all, so the null pointer is not what the answer reports,
    // unlike GetFlags above.
    EXPECT_EQ(loose->GetChannelModes(nullptr), E_NOTIMPL);
}

TEST_F(ChannelObject, TheIdIsSetOnceAndKeysTheProperties)
{
    EXPECT_EQ(Attribute(ParameterXML(), L"/FDT/*/@fdt:id"), L"CH1");
    // The tag a channel carries before anything sets it. Later tests compare with it to show that
    // a refused change left it alone.
    EXPECT_EQ(Attribute(ParameterXML(), L"/FDT/*/@fdt:tag"), L"CHANNEL_TAG");
    EXPECT_EQ(Configuration()->SetChannelTag(B(L"T1").GetBSTR()), S_OK);
    EXPECT_EQ(Attribute(ParameterXML(), L"/FDT/*/@fdt:tag"), L"T1");
    EXPECT_EQ(Property(L"tag"), _bstr_t(L"T1")) << "kept in the DTM's repository";

    log.Clear();
    // Repeating the same id is silent. A different one also returns S_OK but is dropped with an
    // entry at level 2, so a caller cannot tell from the HRESULT; GetChannelId still gives CH1.
    // The id must stay because it is part of the key of every stored property.
    EXPECT_EQ(Configuration()->SetChannelId(B(L"CH1").GetBSTR()), S_OK);
    EXPECT_TRUE(log.Entries().empty());
    EXPECT_EQ(Configuration()->SetChannelId(B(L"CH9").GetBSTR()), S_OK);
    ASSERT_EQ(log.EntriesAt(2).size(), 1u);
    EXPECT_EQ(log.EntriesAt(2)[0].description, L"Channel ID ignored. Already set!");
    EXPECT_EQ(log.EntriesAt(2)[0].text, L"CH9");
    _bstr_t id;
    EXPECT_EQ(Configuration()->GetChannelId(id.GetAddress()), S_OK);
    EXPECT_EQ(Text(id.GetBSTR()), L"CH1");
}

// ---- Refusals change nothing ----------------------------------------------------------------------

TEST_F(ChannelObject, ABadTagIsRefusedAndChangesNothing)
{
    // A good tag is stored first, so that a value kept after a refusal can be told from the
    // starting one.
    ASSERT_EQ(
        Configuration()->SetParameterXML(_bstr_t(ChannelDocument(L"fdt:tag='GOOD' fdt:id='CH1'").c_str()).GetBSTR()),
        S_OK);
    EXPECT_EQ(
        Configuration()->SetParameterXML(_bstr_t(ChannelDocument(L"fdt:tag='A/B' fdt:id='CH1'").c_str()).GetBSTR()),
        kInvalidXml);
    // Broken markup gives the same code as a bad tag. The log separates them: the invalid
    // character is reported once, for 'A/B' alone.
    EXPECT_EQ(Configuration()->SetParameterXML(B(L"<FDT").GetBSTR()), kInvalidXml);
    EXPECT_EQ(Tag(), L"GOOD");
    EXPECT_EQ(Attribute(ParameterXML(), L"/FDT/*/@fdt:tag"), L"GOOD");
    EXPECT_EQ(Errors(L"Tag contains an invalid character").size(), 1u);
}

struct ProtectionCase {
    const char* name;
    // The complete attribute as written in the document, or empty to leave it out.
    const wchar_t* attribute;
    const wchar_t* stored;  // null: the document is refused
};

class ChannelProtection : public ChannelObject, public ::testing::WithParamInterface<ProtectionCase> {
protected:
    // Flags 5 combine bit 1, which opens the interfaces, with bit 4, under which a channel takes
    // on protection.
    void SetUp() override { Create(5); }
};

TEST_P(ChannelProtection, TheDocumentsFlagIsStoredOrTheDocumentRefused)
{
    const ProtectionCase& protection = GetParam();
    // The new tag travels in the same document as the flag. If the flag is refused, the tag must
    // not be stored either, so the test catches a document applied halfway.
    const std::wstring document = ChannelDocument(std::wstring(L"fdt:tag='NEW' fdt:id='CH1' ") + protection.attribute);
    const HRESULT hr = Configuration()->SetParameterXML(_bstr_t(document.c_str()).GetBSTR());
    if (!protection.stored) {
        EXPECT_EQ(hr, kInvalidXml);
        EXPECT_EQ(Tag(), L"CHANNEL_TAG") << "nothing of a refused document is kept";
        EXPECT_EQ(Property(L"protectedByChannelAssignment"), _bstr_t(L"0"));
        return;
    }
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(Tag(), L"NEW");
    EXPECT_EQ(Property(L"protectedByChannelAssignment"), _bstr_t(protection.stored));
}

// The property holds "1" or "0" whatever the spelling: 'true' and '1' become "1", while 'false',
// '0', an empty value and a missing attribute become "0". Other text is not read as false; 'yes'
// makes the whole document fail.
const ProtectionCase kProtectionCases[] = {
    {"True", L"protectedByChannelAssignment='true'", L"1"},   {"One", L"protectedByChannelAssignment='1'", L"1"},
    {"False", L"protectedByChannelAssignment='false'", L"0"}, {"Zero", L"protectedByChannelAssignment='0'", L"0"},
    {"Empty", L"protectedByChannelAssignment=''", L"0"},      {"Absent", L"", L"0"},
    {"Yes", L"protectedByChannelAssignment='yes'", nullptr},
};
INSTANTIATE_TEST_SUITE_P(Values, ChannelProtection, ::testing::ValuesIn(kProtectionCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(ChannelObject, AProtectedChannelRefusesEveryChange)
{
    Release();
    Create(5);
    const std::wstring protect =
        ChannelDocument(L"fdt:tag='LOCKED' fdt:id='CH1' protectedByChannelAssignment='1' frameApplicationTag='F1'");
    // This document is accepted because the channel is still unprotected when it arrives; the
    // protection applies from the next change on.
    ASSERT_EQ(Configuration()->SetParameterXML(_bstr_t(protect.c_str()).GetBSTR()), S_OK);
    VARIANT_BOOL isProtected = VARIANT_FALSE;
    EXPECT_EQ(Configuration()->IsChannelProtected(&isProtected), S_OK);
    EXPECT_EQ(isProtected, VARIANT_TRUE);
    // The document leaves the protection attribute out, which on an unprotected channel stores
    // "0". Here it is refused first, so protection cannot be lifted by sending a document without
    // the flag.
    EXPECT_EQ(Configuration()->SetParameterXML(_bstr_t(ChannelDocument(L"fdt:tag='X' fdt:id='CH1'").c_str()).GetBSTR()),
              kProtected);
    EXPECT_EQ(Tag(), L"LOCKED");
    EXPECT_EQ(Attribute(ParameterXML(), L"//@frameApplicationTag"), L"F1");
}

// The frame's own tag for the channel is stored as given: no protection and no character check,
// whatever a parameter document would have to pass.
TEST_F(ChannelObject, TheFramesChannelTagIsStoredAsGiven)
{
    Release();
    Create(5);
    const std::wstring protect = ChannelDocument(L"fdt:tag='LOCKED' fdt:id='CH1' protectedByChannelAssignment='1'");
    ASSERT_EQ(Configuration()->SetParameterXML(_bstr_t(protect.c_str()).GetBSTR()), S_OK);
    // The empty tag is stored as empty and does not bring back the starting tag.
    for (const wchar_t* tag : {L"C/D", L"PLAIN", L""}) {
        SCOPED_TRACE(WideToUtf8(tag));
        EXPECT_EQ(Configuration()->SetChannelTag(B(tag).GetBSTR()), S_OK);
        EXPECT_EQ(Tag(), tag);
        EXPECT_EQ(Property(L"tag"), _bstr_t(tag));
    }
    EXPECT_TRUE(Errors(L"Tag contains an invalid character").empty());
    EXPECT_TRUE(Errors(L"Channel is protected and cannot be modified").empty());
}

// ---- Channel parameters ---------------------------------------------------------------------------

TEST_F(ChannelObject, ParametersComeFromTheHandlerElseFromTheChannel)
{
    // The handler's answer decides among three outcomes: a refusal gives the frame empty text, a
    // document is passed on as it is, and an empty answer makes the channel build its own document
    // from its id and tag.
    Device().channelParameters = L"unsupported";
    EXPECT_EQ(ChannelParameters(kHart), L"") << "the handler refuses the protocol";
    Device().channelParameters = L"<handler/>";
    EXPECT_EQ(ChannelParameters(kHart), L"<handler/>");
    Device().channelParameters = L"";
    EXPECT_EQ(Attribute(ChannelParameters(kHart), L"/FDT/*/@fdt:id"), L"CH1");
    EXPECT_TRUE(log.EntriesAt(2).empty());

    Configuration()->SetChannelTag(B(L"T1").GetBSTR());
    // The handler's answer is still empty, so the channel's own document is used. An unsupported
    // protocol does not stop it; it only adds an entry at level 2.
    const std::wstring fallback = ChannelParameters(L"PROFIBUS");
    EXPECT_EQ(Attribute(fallback, L"/FDT/*/@fdt:tag"), L"T1");
    EXPECT_EQ(Attribute(fallback, L"/FDT/*/@fdt:id"), L"CH1");
    ASSERT_EQ(log.EntriesAt(2).size(), 1u);
    EXPECT_EQ(log.EntriesAt(2)[0].description,
              L"Protocol is not supported. Did you forget to call AddSupportedProtocol()?");
}

TEST_F(ChannelObject, AcceptedParametersAreStoredAndPublishedUnderTheDataSetLock)
{
    EXPECT_TRUE(SetChannelParameters(ChannelDocument(L"fdt:tag='FROM-FRAME' fdt:id='CH1'")));
    EXPECT_EQ(Tag(), L"FROM-FRAME");
    EXPECT_EQ(Device().handlerCalls,
              (std::vector<std::wstring>{L"SetChannelParameters(CH1," + std::wstring(kHart) + L")"}));
    // The lock is taken once for the whole change. On success it ends with a save request, not
    // with a plain unlock.
    EXPECT_EQ(frame->CallsOf(L"LockDataSet").size(), 1u);
    EXPECT_FALSE(frame->CallsOf(L"SaveRequest").empty()) << "the changed data set is given back through a save";
    EXPECT_TRUE(frame->CallsOf(L"OnErrorMessage").empty());
}

struct RefusedParametersCase {
    const char* name;
    const wchar_t* attributes;
    const wchar_t* protocol;
    bool handlerAccepts;
    // Whether the refusal happens in the handler or before it is called.
    bool handlerAsked;
};

class RefusedParameters : public ChannelObject, public ::testing::WithParamInterface<RefusedParametersCase> {};

TEST_P(RefusedParameters, AreAnErrorToTheFrameAndChangeNothing)
{
    const RefusedParametersCase& refused = GetParam();
    // Set before the call, so that a refusal while the handler would accept must come from the
    // channel's own checks.
    Device().acceptParameters = refused.handlerAccepts;
    EXPECT_FALSE(SetChannelParameters(ChannelDocument(refused.attributes), refused.protocol));
    EXPECT_EQ(Tag(), L"CHANNEL_TAG");
    EXPECT_EQ(Device().handlerCalls.empty(), !refused.handlerAsked);
    // Each lock has to be matched by an unlock or a save. Comparing the counts holds whether a
    // refusal comes before the lock is taken, with 0 on both sides, or after it.
    EXPECT_EQ(frame->CallsOf(L"LockDataSet").size(),
              frame->CallsOf(L"UnlockDataSet").size() + frame->CallsOf(L"SaveRequest").size())
        << "the lock is given back";
    // The frame is told once, with the same general message for each cause; the case names and
    // handlerAsked are what separate them.
    ASSERT_EQ(frame->CallsOf(L"OnErrorMessage").size(), 1u);
    EXPECT_EQ(frame->CallsOf(L"OnErrorMessage")[0], L"OnErrorMessage(PLANT/LINE1,Channel parameters not accepted)");
}

// Only HandlerRefuses gets as far as the handler. A foreign channel id, an unknown protocol and
// the slash in 'X/Y' are caught earlier, although the handler is set to accept in those rows.
const RefusedParametersCase kRefusedParameters[] = {
    {"OtherChannel", L"fdt:tag='X' fdt:id='CH2'", kHart, true, false},
    {"UnsupportedProtocol", L"fdt:tag='X' fdt:id='CH1'", L"PROFIBUS", true, false},
    {"HandlerRefuses", L"fdt:tag='X' fdt:id='CH1'", kHart, false, true},
    {"BadTag", L"fdt:tag='X/Y' fdt:id='CH1'", kHart, true, false},
};
INSTANTIATE_TEST_SUITE_P(Cases, RefusedParameters, ::testing::ValuesIn(kRefusedParameters),
                         [](const auto& info) { return info.param.name; });

TEST_F(ChannelObject, SupportedProtocolsAndFailSafeDataNeedAConfiguredDTM)
{
    const ComPtr<IFdtCommunication> communication = ChannelAs<IFdtCommunication>();
    const ComPtr<IFdtFunctionBlockData> blockData = ChannelAs<IFdtFunctionBlockData>();
    _bstr_t protocols;
    _bstr_t failSafe;
    // The DTM is not yet Configured. The refusal returns S_OK with empty text, so callers must
    // look at the text and not at the HRESULT.
    EXPECT_EQ(communication->GetSupportedProtocols(protocols.GetAddress()), S_OK);
    EXPECT_EQ(blockData->GetFailSafeData(nullptr, failSafe.GetAddress()), S_OK);
    EXPECT_EQ(Text(protocols.GetBSTR()), L"");
    EXPECT_EQ(Text(failSafe.GetBSTR()), L"");

    Device().Force(DTMState::Configured);
    log.Clear();
    EXPECT_EQ(communication->GetSupportedProtocols(protocols.GetAddress()), S_OK);
    EXPECT_EQ(Attribute(Text(protocols.GetBSTR()), L"//fdt:BusCategory/@busCategory"), kHart);
    EXPECT_EQ(Attribute(Text(protocols.GetBSTR()), L"//fdt:CommunicationTypeEntry/@communicationType"), L"supported");
    EXPECT_EQ(blockData->GetFailSafeData(nullptr, failSafe.GetAddress()), S_OK);
    EXPECT_NE(Text(failSafe.GetBSTR()).find(L"x-schema:FDTFailSafeDataSchema.xml"), std::wstring::npos);
    VARIANT_BOOL result = VARIANT_TRUE;
    EXPECT_EQ(blockData->SetFunctionBlockData(nullptr, &result), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE) << "always";

    // The channel already lists this protocol, as the query above shows. Adding it again is not
    // filtered out, hence the count of 2 below.
    Configuration()->AddSupportedProtocol(B(kHart).GetBSTR(), B(L"HART").GetBSTR());
    EXPECT_EQ(Configuration()->GetSupportedProtocolsXML(protocols.GetAddress()), S_OK);
    XmlDocument document = XmlDocument::Create();
    document.loadXML(protocols);
    EXPECT_EQ(document.selectNodes(L"//fdt:BusCategory").length(), 2) << "an id added twice is listed twice";
    EXPECT_TRUE(log.EntriesAt(1).empty()) << "the document passes its schema";
}

// ---- Children -------------------------------------------------------------------------------------

TEST_F(ChannelObject, AChildIsAddedOnlyWhenItRequiresAProtocolOfTheChannel)
{
    const ComPtr<IFdtChannelSubTopology> subTopology = ChannelAs<IFdtChannelSubTopology>();
    const struct {
        const wchar_t* usage;
        bool handlerAccepts;
        bool allowed;
    } cases[] = {
        {L"required", true, true}, {L"", true, true}, {L"required", false, false}, {L"supported", true, false}};
    for (const auto& entry : cases) {
        child->usage = entry.usage;
        Device().acceptChild = entry.handlerAccepts;
        // Cleared for each case so that the count below covers only the current child.
        Device().handlerCalls.clear();
        VARIANT_BOOL allowed = VARIANT_FALSE;
        EXPECT_EQ(subTopology->ValidateAddChild(B(L"PLANT/CHILD").GetBSTR(), &allowed), S_OK);
        EXPECT_EQ(allowed == VARIANT_TRUE, entry.allowed) << "communication type #" << (&entry - cases);
        EXPECT_EQ(Device().handlerCalls.size(), std::wstring(entry.usage) == L"supported" ? 0u : 1u);
    }
    // Only the "supported" case logs this error; a child the handler turns down is refused without
    // it.
    EXPECT_EQ(Errors(L"Protocol is not supported").size(), 1u);
    // Checked over all four cases, so a child kept after a refusal would show as well as one kept
    // after acceptance.
    EXPECT_EQ(frame->CallsOf(L"GetDtmForSystemTag").size(), frame->CallsOf(L"ReleaseDtmForSystemTag").size())
        << "every borrowed child is given back";

    // The frame now has no DTM to lend, so the lookup of the child fails and the answer has to
    // change from true to false.
    frame->lentDtm = nullptr;
    VARIANT_BOOL allowed = VARIANT_TRUE;
    EXPECT_EQ(subTopology->ValidateAddChild(B(L"PLANT/NOBODY").GetBSTR(), &allowed), S_OK);
    EXPECT_EQ(allowed, VARIANT_FALSE);
    EXPECT_EQ(Errors(L"DTM is not found in the topology").size(), 1u);
}

TEST_F(ChannelObject, ChildrenAddedAndRemovedAreToldToTheParameterHandler)
{
    const ComPtr<IFdtChannelSubTopology> subTopology = ChannelAs<IFdtChannelSubTopology>();
    EXPECT_EQ(subTopology->OnAddChild(B(L"PLANT/CHILD").GetBSTR()), S_OK);
    // Starts as false, so the handler's consent must really be written.
    VARIANT_BOOL allowed = VARIANT_FALSE;
    EXPECT_EQ(subTopology->ValidateRemoveChild(B(L"PLANT/CHILD").GetBSTR(), &allowed), S_OK);
    EXPECT_EQ(allowed, VARIANT_TRUE);
    EXPECT_EQ(subTopology->OnRemoveChild(B(L"PLANT/CHILD").GetBSTR()), S_OK);
    // The exact list checks the order as well: validating a removal only asks, and the removal
    // itself is told separately afterwards.
    EXPECT_EQ(Device().handlerCalls, (std::vector<std::wstring>{L"OnChildChanged(CH1,PLANT/CHILD,added)",
                                                                L"ValidateChild(CH1,PLANT/CHILD,removing)",
                                                                L"OnChildChanged(CH1,PLANT/CHILD,removed)"}));
}

TEST_F(ChannelObject, TheHandlerAddressesTheDevicesOfAListInPlace)
{
    const ComPtr<IFdtChannelSubTopology2> subTopology2 = ChannelAs<IFdtChannelSubTopology2>();
    const _bstr_t list =
        L"<?xml version='1.0'?><FDT xmlns='x-schema:DTMDeviceListSchema.xml'><DeviceList>"
        L"<Device name='A'/><Device name='B'/></DeviceList></FDT>";
    _bstr_t addressed;
    EXPECT_EQ(subTopology2->SetChildrenAddresses(list.GetBSTR(), addressed.GetAddress()), S_OK);
    // The handler is called once for the whole list, with the channel id and the count 2, which
    // matches the two Device elements.
    EXPECT_EQ(Device().handlerCalls, (std::vector<std::wstring>{L"SetChildrenAddresses(CH1,2)"}));
    XmlDocument document = XmlDocument::Create();
    ASSERT_TRUE(document.loadXML(addressed));
    // The list sent in has no address attributes, so both must come from the handler, and the
    // returned text has to be written after it has run.
    EXPECT_EQ(document.selectNodes(L"//Device[@address='7']").length(), 2);

    // A list that does not parse is again answered with S_OK and empty text, plus one logged
    // error.
    EXPECT_EQ(subTopology2->SetChildrenAddresses(B(L"<FDT").GetBSTR(), addressed.GetAddress()), S_OK);
    EXPECT_EQ(Text(addressed.GetBSTR()), L"");
    EXPECT_EQ(Errors(L"Invalid XML format").size(), 1u);
}

}  // namespace
}  // namespace topologytest
