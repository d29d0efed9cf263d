// The online-state observer: which moves the frame hears of, in the form of its FDT version, and
// the state notices the controls receive.
#include "dtm/core/DTMStateMachine.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "tests/dtm/services/ServiceTestSupport.h"

namespace servicetest {
namespace {

// A state change of the service object goes two ways: to the frame as an event, in the form its
// FDT version knows, and to the controls as a DTMInfo notice. The tests connect a fake frame,
// bring the object into a starting state, clear what was recorded and then make the one move they
// check. A table covers which moves the frame hears of, while single tests look into the
// transition document of FDT 1.2.1. Others make the frame lack its event interface, or change the
// state after Terminate.
constexpr wchar_t kCommunicationError[] =
    L"<FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:CommunicationError fdt:tag='TT-101' "
    L"fdt:communicationError='abort'/></FDT>";

// One row describes one move: the FDT version, the start and end states, the text passed along,
// and what the frame and the controls must then have received.
struct MoveCase {
    const char* name;
    // 0 selects the events of FDT 1.2 and 1 those of FDT 1.2.1.
    LONG fdtVersion;
    LONG from;
    LONG to;
    const wchar_t* text;
    std::vector<std::wstring> frameCalls;  // OnStateChanged is recorded without its document
    // Written without the leading "1:", which the test puts in front before it compares.
    const wchar_t* notice;
};

class OnlineStateMoves : public ServiceObjectTest, public ::testing::WithParamInterface<MoveCase> {
protected:
    // The first SetState only reaches the starting state. Its events and notices are cleared
    // afterwards, so what remains belongs to the move under test.
    void Move()
    {
        service->fdtVersion = GetParam().fdtVersion;
        service->SetState(GetParam().from, true, L"");
        service->notices.clear();
        frame->calls.clear();
        service->SetState(GetParam().to, true, GetParam().text);
    }
    // Cuts the document out of OnStateChanged: "OnStateChanged(PLANT/TT-101,<FDT/>)" becomes
    // "OnStateChanged(PLANT/TT-101)". OnOnlineStateChanged does not match the prefix and keeps its
    // flag.
    std::vector<std::wstring> FrameCalls() const
    {
        std::vector<std::wstring> calls;
        for (const std::wstring& call : frame->calls)
            calls.push_back(call.starts_with(L"OnStateChanged(") ? call.substr(0, call.find(L',')) + L")" : call);
        return calls;
    }
};

TEST_P(OnlineStateMoves, ReachTheFrameAndTheControls)
{
    Connect();
    Move();
    EXPECT_EQ(FrameCalls(), GetParam().frameCalls);
    EXPECT_EQ(service->notices, std::vector<std::wstring>{std::wstring(L"1:") + GetParam().notice});
    EXPECT_TRUE(log.EntriesAt(1).empty());
}

using S = std::vector<std::wstring>;
// In the FDT 1.2 rows the flag is a VARIANT_BOOL: -1 for online, 0 for offline. A connect that
// fails is silent there, since the frame was never told of being online. A communication error in
// the text turns the notice from CommunicationSet into Aborted without changing the state reached.
// In the FDT 1.2.1 rows, moves between Configured and CommunicationSet stay hidden from the frame.
const MoveCase kMoves[] = {
    {"Fdt12Online", 0, DTMState::GoingOnline, DTMState::Online, L"", S{L"OnOnlineStateChanged(PLANT/TT-101,-1)"},
     L"<DTMInfo state='Online' />"},
    {"Fdt12ConnectFailed", 0, DTMState::GoingOnline, DTMState::CommunicationSet, L"", S{},
     L"<DTMInfo state='CommunicationSet' />"},
    {"Fdt12ConnectAborted", 0, DTMState::GoingOnline, DTMState::CommunicationSet, kCommunicationError, S{},
     L"<DTMInfo state='Aborted' />"},
    {"Fdt12Disconnected", 0, DTMState::GoingOffline, DTMState::CommunicationSet, L"",
     S{L"OnOnlineStateChanged(PLANT/TT-101,0)"}, L"<DTMInfo state='CommunicationSet' />"},
    {"Fdt12ConnectionLost", 0, DTMState::Online, DTMState::CommunicationSet, L"",
     S{L"OnOnlineStateChanged(PLANT/TT-101,0)"}, L"<DTMInfo state='CommunicationSet' />"},
    {"Fdt12GoingOnlineIsNoEvent", 0, DTMState::CommunicationSet, DTMState::GoingOnline, L"", S{},
     L"<DTMInfo state='GoingOnline' />"},
    {"ReleasedCommunicationReachesControlsOnly", 1, DTMState::CommunicationSet, DTMState::Configured, L"", S{},
     L"<DTMInfo state='Configured' />"},
    {"SetCommunicationReachesControlsOnly", 1, DTMState::Configured, DTMState::CommunicationSet, L"", S{},
     L"<DTMInfo state='CommunicationSet' />"},
    {"Fdt121EveryOtherMove", 1, DTMState::CommunicationSet, DTMState::GoingOnline, L"",
     S{L"OnStateChanged(PLANT/TT-101)"}, L"<DTMInfo state='GoingOnline' />"},
};
// The case name becomes part of the test name, so it must be unique and may hold only characters
// that GoogleTest allows there.
INSTANTIATE_TEST_SUITE_P(Moves, OnlineStateMoves, ::testing::ValuesIn(kMoves),
                         [](const auto& info) { return std::string(info.param.name); });

// The DTMState document an FDT 1.2.1 frame received.
XmlDocument ReceivedTransition(const FakeFrame& frame)
{
    const auto calls = frame.CallsOf(L"OnStateChanged");
    EXPECT_EQ(calls.size(), 1u);
    // EXPECT_EQ does not stop the function, so this check keeps calls[0] from being read when the
    // frame received nothing.
    if (calls.empty()) return XmlDocument();
    const std::wstring& call = calls[0];
    // The document begins after the first comma, and the final -1 drops the closing bracket of the
    // recorded call. With 20 characters and a start at 16, 20 - 16 - 1 leaves the 3 characters of
    // the document.
    const size_t start = call.find(L',') + 1;
    return GetXMLLoader()->LoadFromString(call.substr(start, call.size() - start - 1).c_str(), false,
                                          GetFdtCommonNamespaceManager());
}

std::wstring Attribute(const XmlDocument& document, const wchar_t* xpath)
{
    const XmlNode node = document.selectSingleNode(xpath);
    return node ? node.text() : L"<none>";
}

TEST_F(ServiceObjectTest, AnFdt121FrameReceivesTheTransitionWithTheCommunicationError)
{
    Connect();
    service->fdtVersion = 1;
    service->SetState(DTMState::Online, true, L"");
    frame->calls.clear();
    service->notices.clear();
    // The error text must arrive twice: as an element inside the transition document, and as the
    // Aborted state in the notice. The current state in the document is still communicationSet.
    service->SetState(DTMState::CommunicationSet, false, kCommunicationError);
    const XmlDocument document = ReceivedTransition(*frame);
    EXPECT_EQ(Attribute(document, L"//PreviousState/@fdt:dtmStateMachine"), L"online");
    EXPECT_EQ(Attribute(document, L"//CurrentState/@fdt:dtmStateMachine"), L"communicationSet");
    EXPECT_EQ(Attribute(document, L"//DtmStateTransition/fdt:CommunicationError/@fdt:communicationError"), L"abort");
    EXPECT_EQ(service->notices, std::vector<std::wstring>{L"1:<DTMInfo state='Aborted' />"});
}

TEST_F(ServiceObjectTest, AStateWithoutSchemaNameGivesAnEmptyPreviousState)
{
    Connect();
    service->fdtVersion = 1;
    service->SetState(DTMState::Running, true, L"");
    frame->calls.clear();
    service->SetState(DTMState::CommunicationSet, true, L"");
    const XmlDocument document = ReceivedTransition(*frame);
    EXPECT_EQ(Attribute(document, L"//PreviousState/@fdt:dtmStateMachine"), L"");
    EXPECT_EQ(Attribute(document, L"//CurrentState/@fdt:dtmStateMachine"), L"communicationSet");
}

TEST_F(ServiceObjectTest, ATransitionTextThatIsNotXMLIsLoggedAndLeftOut)
{
    Connect();
    service->fdtVersion = 1;
    service->SetState(DTMState::Online, true, L"");
    frame->calls.clear();
    // The stray "<" keeps the text from being parsed as XML. That costs one error entry and the
    // CommunicationError element, but the frame still gets the transition with its states.
    service->SetState(DTMState::CommunicationSet, false, L"connection lost <");
    const XmlDocument document = ReceivedTransition(*frame);
    EXPECT_EQ(Attribute(document, L"//fdt:CommunicationError"), L"<none>");
    EXPECT_EQ(Attribute(document, L"//PreviousState/@fdt:dtmStateMachine"), L"online");
    EXPECT_EQ(log.EntriesAt(1).size(), 1u);
}

// Pairs an FDT version with the event interface that the frame then lacks, and with the operation
// that the logged error must name as its location.
struct MissingCase {
    const char* name;
    LONG fdtVersion;
    IID missing;
    const wchar_t* operation;
};

class FrameWithoutEvents : public ServiceObjectTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(FrameWithoutEvents, IsAFailedEventAndTheControlsAreToldAllTheSame)
{
    Connect();
    frame->missing.insert(GetParam().missing);
    service->fdtVersion = GetParam().fdtVersion;
    service->SetState(DTMState::GoingOnline, true, L"");
    service->notices.clear();
    // With FDT 1.2.1 the step to GoingOnline is itself an event for the frame and can fail too, so
    // the log is cleared to count only the error of the move to Online.
    log.Clear();
    service->SetState(DTMState::Online, false, L"");
    const auto errors = log.EntriesAt(1);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].description, L"Failed!");
    // This is E_FAIL, 0x80004005, written as a signed decimal number.
    EXPECT_EQ(errors[0].text, L"-2147467259");
    EXPECT_EQ(errors[0].context, L"TT-101");
    EXPECT_TRUE(LocationNames(errors[0].location, GetParam().operation)) << errors[0].location;
    // The failed event must not stop the observer: the controls still receive their notice.
    EXPECT_EQ(service->notices, std::vector<std::wstring>{L"1:<DTMInfo state='Online' />"});
}

const MissingCase kMissing[] = {
    {"Fdt12", 0, IDtmEvents::iid, L"COnlineStateObserver::UseIDtmEvents"},
    {"Fdt121", 1, IDtmEvents2::iid, L"COnlineStateObserver::UseIDtmEvents2"},
};
INSTANTIATE_TEST_SUITE_P(Versions, FrameWithoutEvents, ::testing::ValuesIn(kMissing),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceObjectTest, AfterTerminateTheObserverHearsNothing)
{
    Connect();
    service->Terminate();
    // The state can still be set after Terminate, but neither the controls nor the frame may hear
    // of it.
    service->SetState(DTMState::Online, true, L"");
    EXPECT_TRUE(service->notices.empty());
    EXPECT_TRUE(Calls().empty());
    service.reset();
}

}  // namespace
}  // namespace servicetest
