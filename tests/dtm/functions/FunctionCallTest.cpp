/*
 * Checks how the function manager decides whether a function is available, runs it, finds its
 * control and writes or reads the XML call documents that name it. A test usually loads a function
 * list, calls List() to bring the statuses up to date and then makes the call under test; the
 * availability answers come from that last list, not from the live state. RefusalOf turns an
 * exception into values to compare, while the frame and hooks doubles record what reached the
 * frame and the device DTM. Throughout, 530 goes with a function that cannot be used and 526 with
 * a call document that cannot be read.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dtm/functions/FunctionBase.h"
#include "dtm/functions/IFunctionCommand.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Guid.h"
#include "tests/dtm/ExceptionTestSupport.h"
#include "tests/dtm/functions/FunctionManagerFixture.h"
#include "tests/platform/com/TempRegistry.h"

namespace {

using namespace fntest;
using fdtdocs::ErrorOf;
using fdtdocs::IsValidAgainst;
using fdtdocs::Select;
using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

// What the call raised: its code and detail text, "" and 0 when it raised nothing.
struct Refusal {
    WORD code = 0;
    std::wstring text;
    // Begins with the method that reported the error and may go on with the inner one it came
    // from, so tests compare the start or search within it.
    std::wstring location;
};

// Gives an empty Refusal when nothing is raised, so a code of 0 stands for an accepted call. Only
// the fields a test names are compared, which lets it ignore the rest.
Refusal RefusalOf(const std::function<void()>& call)
{
    const auto raised = dtmtest::Raised(call);
    if (!raised) return {};
    return {raised->GetErrorCode(), raised->GetText().str(), raised->GetLocation().str()};
}

// ---- availability

TEST_F(FunctionManagerTest, BeforeTheFirstRequestOnlyPrintabilityIsKnown)
{
    // List() is not called here. Function 2, which a list made in Configured shows as enabled, is
    // therefore refused, while the printing question already gets its proper answer: yes for 2, no
    // for 10.
    AddDeviceFunctions();
    EXPECT_EQ(RefusalOf([&] { manager.CheckFunctionAvailable(2, false); }).text, L"2") << "every status reads 0";
    EXPECT_EQ(RefusalOf([&] { manager.CheckFunctionAvailable(2, true); }).code, 0);
    const Refusal about = RefusalOf([&] { manager.CheckFunctionAvailable(10, true); });
    EXPECT_EQ(about.code, 530);
    EXPECT_EQ(about.text, L"10");
    EXPECT_THAT(about.location, StartsWith(L"CFunctionManagerImpl::CheckFunctionAvailable ("));
}

// The state is set before the list is requested, and the check is made against that list.
struct AvailabilityCase {
    LONG functionId;
    bool forPrinting;
    LONG state;
    bool available;
};

// GoogleTest finds PrintTo through the namespace of the argument's type, so it has to stay in the
// same namespace as the struct. Without it a failing row would be shown as raw bytes.
void PrintTo(const AvailabilityCase& c, std::ostream* out)
{
    *out << "function " << c.functionId << (c.forPrinting ? " printing" : " enabled") << " in "
         << CDTMStateMachine::GetStateName(c.state).utf8();
}

class FunctionAvailability : public FunctionManagerTest, public testing::WithParamInterface<AvailabilityCase> {};

TEST_P(FunctionAvailability, ReadsTheListOfTheLastRequest)
{
    const AvailabilityCase& c = GetParam();
    AddDeviceFunctions();
    // Must come before List(), because the check reads the statuses worked out at that moment.
    // Function 3 is refused for a list made in Configured and accepted for one made in Online.
    status.state = c.state;
    List();
    const Refusal refusal = RefusalOf([&] { manager.CheckFunctionAvailable(c.functionId, c.forPrinting); });
    EXPECT_EQ(refusal.code, c.available ? 0 : 530);
    if (!c.available) {
        EXPECT_EQ(refusal.text, std::to_wstring(c.functionId));
    }
}

// Enabling and printing are independent: in Configured, function 3 is disabled but printable, and
// function 10 is enabled but never printable. Function 99 is not in the list and fails both ways,
// even in Online.
INSTANTIATE_TEST_SUITE_P(
    Functions, FunctionAvailability,
    testing::Values(AvailabilityCase{2, false, DTMState::Configured, true},
                    AvailabilityCase{3, false, DTMState::Configured, false},
                    AvailabilityCase{3, false, DTMState::Online, true},
                    AvailabilityCase{10, false, DTMState::Configured, true},
                    AvailabilityCase{3, true, DTMState::Configured, true},
                    AvailabilityCase{10, true, DTMState::Online, false},
                    AvailabilityCase{99, false, DTMState::Online, false},
                    AvailabilityCase{99, true, DTMState::Online, false}),
    [](const testing::TestParamInfo<AvailabilityCase>& row) {
        // Test names must differ and may hold only letters, digits and underscores. The row {3,
        // true, Configured} gives Function3PrintingIn followed by the state's name.
        return "Function" + std::to_string(row.param.functionId) + (row.param.forPrinting ? "Printing" : "Enabled") +
               "In" + CDTMStateMachine::GetStateName(row.param.state).utf8();
    });

// ---- executing functions

TEST_F(FunctionManagerTest, UserInterfaceFunctionsAreNeverExecutedHere)
{
    // Function 10 is enabled in this state, so the refusal can come only from its being a
    // user-interface function; the added words in the detail text tell this case from a disabled
    // one.
    AddDeviceFunctions();
    List();
    const Refusal refusal = RefusalOf([&] { manager.ExecuteFunction(L"invoke-1", Call(10)); });
    EXPECT_EQ(refusal.code, 530);
    EXPECT_EQ(refusal.text, L"10 (is user interface!)");
    EXPECT_THAT(frame.Events(), IsEmpty()) << "no open request and no finished event";
    EXPECT_THAT(hooks.executedIds, IsEmpty());
}

TEST_F(FunctionManagerTest, FunctionsThatAreMissingOrDisabledAreRefusedWithTheirId)
{
    AddDeviceFunctions();
    List();
    // Function 3 is in the list but disabled, function 99 is not in it at all. Both give the same
    // code, and the caller learns only the id.
    for (const auto& [call, detail] : {std::pair{Call(3), L"3"}, std::pair{Call(99), L"99"}}) {
        const Refusal refusal = RefusalOf([&] { manager.ExecuteFunction(L"invoke-1", call); });
        EXPECT_EQ(refusal.code, 530);
        EXPECT_EQ(refusal.text, detail);
    }
    EXPECT_THAT(frame.Events(), IsEmpty());
}

// A function of the list that runs itself.
class CommandFunction : public CFunctionBase, public IFunctionCommand {
public:
    using CFunctionBase::CFunctionBase;
    // Records its arguments and signals nothing, so any finished event seen in a test would have
    // come from the manager.
    void Execute(const _bstr_t& invokeId, IDTMNotification* executor) override
    {
        invokedWith = invokeId.str();
        executorGiven = executor;
    }
    std::wstring invokedWith;
    IDTMNotification* executorGiven = nullptr;
};

// A list with function 20 enabled and no entry behind it, and function 21 with a command.
constexpr const wchar_t* kListWithoutEntries =
    L"<FDT xmlns='x-schema:DTMFunctionsSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    L"<Functions label='' fdt:name='' help=''>"
    L"<Function fdt:name='20' label='' hasGUI='0' functionId='20'><Status enabled='1'/></Function>"
    L"<Function fdt:name='21' label='' hasGUI='0' functionId='21'><Status enabled='0'/></Function>"
    L"</Functions></FDT>";

TEST_F(FunctionManagerTest, AFunctionWithACommandRunsItWithTheBaseExecutor)
{
    manager.LoadTemplate(kListWithoutEntries);
    auto command = std::make_unique<CommandFunction>(21);
    // The manager takes over the function at release(), so the test keeps a plain pointer to read
    // the results. It stays valid only as long as the manager holds the function.
    CommandFunction* registered = command.get();
    manager.RegisterFunction(command.release());
    // Has to follow RegisterFunction. The list text marks function 21 as enabled='0'; the
    // registered function is enabled by default, and the new list takes that status over. Without
    // this call the execution would be refused.
    List();
    manager.ExecuteFunction(L"invoke-21", Call(21));
    EXPECT_EQ(registered->invokedWith, L"invoke-21");
    EXPECT_EQ(registered->executorGiven, &frame);
    EXPECT_THAT(frame.Events(), IsEmpty()) << "the command reports its end itself";
    EXPECT_THAT(hooks.executedIds, IsEmpty());
}

// One answer of the device DTM and what must follow from it. The result is compared only when an
// event is expected, and a raised value of 0 means that no exception may leave the manager.
struct HookCase {
    const char* name;
    HookAnswer answer;
    std::vector<std::wstring> events;
    bool result;
    WORD raised;
};

void PrintTo(const HookCase& c, std::ostream* out) { *out << c.name; }

class DeviceExecution : public FunctionManagerTest, public testing::WithParamInterface<HookCase> {};

TEST_P(DeviceExecution, AFunctionWithoutCommandGoesToTheDeviceDtm)
{
    const HookCase& c = GetParam();
    // No List() is needed: function 20 has no registered function behind it and is already
    // enabled='1' in the list text.
    manager.LoadTemplate(kListWithoutEntries);
    hooks.executeAnswer = c.answer;
    const Refusal refusal = RefusalOf([&] { manager.ExecuteFunction(L"invoke-20", Call(20)); });
    EXPECT_THAT(hooks.executedIds, ElementsAre(20));
    EXPECT_EQ(frame.Names(), c.events);
    // Guards the access to the first event, since the row that is signalled later expects none.
    if (!c.events.empty()) {
        EXPECT_EQ(frame.Events()[0].text, L"invoke-20");
        EXPECT_EQ(frame.Events()[0].flag, c.result);
    }
    EXPECT_EQ(refusal.code, c.raised);
    if (c.raised) {
        EXPECT_EQ(refusal.text, L"device failed");
        EXPECT_THAT(refusal.location, StartsWith(L"CFunctionManagerImpl::ExecuteFunction ("));
        // The exception passes through the manager, which puts its own method in front and keeps
        // the place inside the device DTM.
        EXPECT_NE(refusal.location.find(L"DeviceHooks::Callback_ExecuteFunction"), std::wstring::npos);
    }
}

// The manager signals the end itself except when the device DTM says it will do so later; a second
// signal would then end the call twice. When the device DTM throws, the frame still gets a
// finished event with false, and the exception is passed on as well.
INSTANTIATE_TEST_SUITE_P(
    Answers, DeviceExecution,
    testing::Values(HookCase{"False", HookAnswer::False, {L"SignalFunctionFinished"}, false, 0},
                    HookCase{"True", HookAnswer::True, {L"SignalFunctionFinished"}, true, 0},
                    HookCase{"SignalledLater", HookAnswer::TrueSignalledLater, {}, false, 0},
                    HookCase{"Throws", HookAnswer::Throws, {L"SignalFunctionFinished"}, false, 517}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FunctionManagerTest, WithoutDeviceDtmAFunctionFinishesUnsuccessfully)
{
    // A second Init replaces the fixture's device DTM with null. The function then has nobody to
    // run it, and the manager ends it with false without raising an exception.
    manager.Init(&status, &frame, &uiManager, nullptr);
    manager.LoadTemplate(kListWithoutEntries);
    manager.ExecuteFunction(L"invoke-20", Call(20));
    ASSERT_THAT(frame.Names(), ElementsAre(L"SignalFunctionFinished"));
    EXPECT_FALSE(frame.Events()[0].flag);
}

// ---- call documents that are not accepted

struct BadCallCase {
    const char* name;
    const wchar_t* call;
};

void PrintTo(const BadCallCase& c, std::ostream* out) { *out << c.name; }

class BadCall : public FunctionManagerTest, public testing::WithParamInterface<BadCallCase> {};

TEST_P(BadCall, IsRefusedAsInvalidXmlByEveryCallThatReadsIt)
{
    AddDeviceFunctions();
    List();
    const _bstr_t call = GetParam().call;
    // All three entry points read the id through GetFunctionId before anything else, so a bad
    // document gives 526 from there and not the 530 of an unknown function.
    for (const auto& use : std::vector<std::function<void()>>{[&] { manager.ExecuteFunction(L"invoke-1", call); },
                                                              [&] { manager.FindActiveXProgId(call); },
                                                              [&] { manager.FindActiveXClassId(call); }}) {
        const Refusal refusal = RefusalOf(use);
        EXPECT_EQ(refusal.code, 526);
        EXPECT_THAT(refusal.location, StartsWith(L"CFunctionManagerImpl::GetFunctionId ("));
    }
    EXPECT_THAT(frame.Events(), IsEmpty());
}

// The rows fail at different stages: no text, text that is not well-formed, a document in another
// namespace, an attribute the schema does not allow, and an id that is not a number. A call that
// leaves the id out is not among them, as the next test shows.
INSTANTIATE_TEST_SUITE_P(
    Calls, BadCall,
    testing::Values(BadCallCase{"Empty", L""}, BadCallCase{"Malformed", L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml'"},
                    BadCallCase{"OtherNamespace",
                                L"<FDT xmlns='x-schema:DTMFunctionsSchema.xml' xmlns:func='x-schema:DTMFunctionsSchema.xml'>"
                                L"<FDTFunctionCall func:functionId='2'/></FDT>"},
                    BadCallCase{"NotValid",
                                L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' xmlns:func='x-schema:DTMFunctionsSchema.xml'>"
                                L"<FDTFunctionCall func:functionId='2' extra='1'/></FDT>"},
                    BadCallCase{"IdNotANumber", L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' "
                                                L"xmlns:func='x-schema:DTMFunctionsSchema.xml'>"
                                                L"<FDTFunctionCall func:functionId='two'/></FDT>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FunctionManagerTest, TheFunctionIdOfACallIsZeroWhenItNamesNone)
{
    // A missing id is read as 0 and not refused, so a caller must not take 0 as proof that a
    // function was named. Negative ids are passed through unchanged.
    EXPECT_EQ(manager.GetFunctionId(L"<FDT xmlns='x-schema:DTMFunctionCallSchema.xml'><FDTFunctionCall/></FDT>"), 0);
    EXPECT_EQ(manager.GetFunctionId(Call(-4)), -4);
}

TEST(FunctionCallWithoutSchemas, IsAcceptedWhenItDeclaresTheCallNamespace)
{
    // A bare manager, without the fixture's schemas, cannot validate a call. The namespace is
    // still required: the same structure without it is refused with 526.
    CFunctionManagerImpl manager;
    EXPECT_EQ(manager.GetFunctionId(Call(12)), 12);
    const auto raised = dtmtest::Raised([&] { manager.GetFunctionId(L"<FDT><FDTFunctionCall/></FDT>"); });
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->GetErrorCode(), 526);
}

// ---- the controls of user-interface functions

TEST_F(FunctionManagerTest, TheProgIdOfAUserInterfaceFunctionIsNamedWhateverItsStatus)
{
    AddDeviceFunctions();
    // An open control disables function 2, so it must be registered before List(). The assertion
    // on the enabled attribute makes sure of that state; otherwise the test would pass without
    // showing that the status is ignored.
    uiManager.RegisterControl(kOfflineProgId, L"invoke-1", nullptr);
    List();
    ASSERT_EQ(Select(_bstr_t(manager.GetDocument().xml()), L"//*[@functionId='2']/Status/@enabled"), L"0");
    EXPECT_EQ(manager.FindActiveXProgId(Call(2)), _bstr_t(kOfflineProgId));
    EXPECT_EQ(manager.FindActiveXProgId(Call(3)), _bstr_t(kOnlineProgId));
    EXPECT_EQ(manager.FindActiveXProgId(Call(10)), _bstr_t(kAboutProgId));
}

TEST_F(FunctionManagerTest, AFunctionWithoutControlHasNoProgId)
{
    manager.LoadTemplate(kListWithoutEntries);
    manager.RegisterFunction(new CommandFunction(21));
    // Three ways to have no control: 20 is listed with no function registered for it, 21 has a
    // function that is a command, and 99 is not in the list.
    for (const _bstr_t& call : {Call(20), Call(21), Call(99)}) {
        const Refusal refusal = RefusalOf([&] { manager.FindActiveXProgId(call); });
        EXPECT_EQ(refusal.code, 530);
        EXPECT_EQ(refusal.text, call.str()) << "the call itself as detail";
    }
}

TEST_F(FunctionManagerTest, TheClassIdOfTheControlIsTheRegistryFormWithoutBraces)
{
    // Stands before the registration, so that the entries are written while it is in place.
    TempRegistry registry;
    ClassRegistration offline;
    ASSERT_TRUE(GuidFromString(L"{5A3C7E91-0B2D-4F68-8C14-9E7D2A6B3F05}", offline.clsid));
    offline.description = L"QuillonOffline.UICtrl Class";
    offline.progId = L"QuillonOffline.UICtrl.1";
    offline.versionIndependentProgId = kOfflineProgId;
    // This module does not exist, which shows that the class id is found from the registry entries
    // alone, without loading the control.
    offline.modulePath = L"/nonexistent/libQuillonOffline.so";
    ASSERT_EQ(RegisterClassEntries(offline), S_OK);
    AddDeviceFunctions();

    EXPECT_EQ(manager.FindActiveXClassId(Call(2)), _bstr_t(L"5A3C7E91-0B2D-4F68-8C14-9E7D2A6B3F05"));
    // Function 3 has a ProgID, but no class is registered for it: that gives 535 with the ProgID
    // as detail. Function 99 already fails at the search for its ProgID and keeps the 530 of that
    // step.
    const Refusal unregistered = RefusalOf([&] { manager.FindActiveXClassId(Call(3)); });
    EXPECT_EQ(unregistered.code, 535);
    EXPECT_EQ(unregistered.text, kOnlineProgId);
    EXPECT_EQ(RefusalOf([&] { manager.FindActiveXClassId(Call(99)); }).code, 530);
}

// ---- function call documents

struct CallCase {
    LONG functionId;
    LONG phase;
    LONG applicationId;
    const wchar_t* phaseName;
    const wchar_t* applicationName;  // none: no ApplicationId element
};

void PrintTo(const CallCase& c, std::ostream* out)
{
    *out << "function " << c.functionId << " phase " << c.phase << " application " << c.applicationId;
}

// Calls are made with the check switched off, so no function list is loaded and ids such as 7 need
// not exist.
class FunctionCallDocument : public FunctionManagerTest, public testing::WithParamInterface<CallCase> {};

TEST_P(FunctionCallDocument, NamesTheFunctionPhaseAndApplication)
{
    const CallCase& c = GetParam();
    const _bstr_t call = manager.CreateFunctionCall(c.functionId, false, c.phase, c.applicationId);
    EXPECT_EQ(Select(call, L"/FDT/FDTFunctionCall/@func:functionId"), std::to_wstring(c.functionId));
    EXPECT_EQ(Select(call, L"/FDT/FDTFunctionCall/@ops:operationPhase"), c.phaseName);
    // The index counts from 0 in this selection language, unlike in standard XPath, so [0] is the
    // first child.
    if (c.applicationName) {
        EXPECT_EQ(Select(call, L"/FDT/FDTFunctionCall/*[0]/@applicationId"), c.applicationName)
            << "the first child of the call";
    } else {
        EXPECT_EQ(fdtdocs::Count(call, L"//appId:ApplicationId"), 0);
    }
    EXPECT_TRUE(IsValidAgainst(call, fdtdocs::kFdt121));
    EXPECT_EQ(manager.GetFunctionId(call), c.functionId) << "the manager reads its own calls";
    // The print variant differs only in the check it can make; the document must be the same text.
    EXPECT_EQ(manager.CreatePrintFunctionCall(c.functionId, false, c.phase, c.applicationId), call);
}

// Phases 0 to 4 each have their name, and the unknown phase 9 falls back to the name of phase 0.
// An application id of 0 leaves the ApplicationId element out.
INSTANTIATE_TEST_SUITE_P(Calls, FunctionCallDocument,
                         testing::Values(CallCase{2, 0, 10, L"notSupported", L"fdtOfflineParameterize"},
                                         CallCase{2, 0, 0, L"notSupported", nullptr},
                                         CallCase{3, 1, 12, L"engineering", L"fdtOnlineParameterize"},
                                         CallCase{10, 2, 0, L"commissioning", nullptr},
                                         CallCase{10, 3, 13, L"runtime", L"fdtIdentify"},
                                         CallCase{7, 4, 0, L"service", nullptr},
                                         CallCase{7, 9, 0, L"notSupported", nullptr}),
                         [](const testing::TestParamInfo<CallCase>& row) {
                             return "Function" + std::to_string(row.param.functionId) + "Phase" +
                                    std::to_string(row.param.phase) + "Application" +
                                    std::to_string(row.param.applicationId);
                         });

TEST_F(FunctionManagerTest, CheckedCallsAreMadeOnlyForAvailableFunctions)
{
    AddDeviceFunctions();
    List();  // Configured: 3 disabled
    // With the check asked for, the plain call follows the enabled status and the print call
    // follows printability: 3 fails the first and passes the second, and 10 fails the second.
    // Without it even the unknown function 99 gets a document.
    EXPECT_EQ(ErrorOf([&] { manager.CreateFunctionCall(3, true, 0, 0); }), 530);
    EXPECT_EQ(ErrorOf([&] { manager.CreateFunctionCall(2, true, 0, 0); }), 0);
    EXPECT_EQ(ErrorOf([&] { manager.CreatePrintFunctionCall(3, true, 0, 0); }), 0) << "printable while disabled";
    EXPECT_EQ(ErrorOf([&] { manager.CreatePrintFunctionCall(10, true, 0, 0); }), 530);
    EXPECT_EQ(ErrorOf([&] { manager.CreateFunctionCall(99, false, 0, 0); }), 0) << "no check asked";
}

}  // namespace
