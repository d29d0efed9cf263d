/*
 * Checks the function list that a CFunctionManagerImpl builds from the functions added to it and
 * hands to the frame as XML. Most tests add functions, ask for the list through List(), which
 * calls GetXML with an operation phase document, and read the answer by XPath. GetDocument gives
 * the manager's own document instead, so comparing the two tells what is stored from what is
 * worked out at each request. The language table is shared state that the fixture clears around
 * each test, so a test sets its texts before the request or template load that uses them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "dtm/functions/FunctionActiveX.h"
#include "dtm/functions/IXmlDocumentHolder.h"
#include "dtm/xml/XMLTagFilter.h"
#include "platform/xml/Xml.h"
#include "tests/dtm/ExceptionTestSupport.h"
#include "tests/dtm/functions/FunctionManagerFixture.h"
#include "tests/frame/TempFolder.h"

namespace {

using namespace fntest;
using fdtdocs::Count;
using fdtdocs::ErrorOf;
using fdtdocs::IsValidAgainst;
using fdtdocs::Select;
using testing::ElementsAre;
using testing::ElementsAreArray;

// The list of this device type for the frame while the DTM is configured, with the texts of
// the language table as the test sets them.
constexpr const wchar_t* kConfiguredList =
    L"<FDT xmlns='x-schema:DTMFunctionsSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
    L"xmlns:appId='x-schema:FDTApplicationIdSchema.xml'>"
    L"<Functions label='DTM functions' fdt:name='' help=''>"
    L"<StandardFunction fdt:name='2' help='' printableStandardFunction='1' functionId='2'>"
    L"<Status toggle='0' checked='0' hidden='0' enabled='1' separator='0'/>"
    L"<appId:ApplicationId applicationId='fdtOfflineParameterize'/></StandardFunction>"
    L"<StandardFunction fdt:name='3' help='' printableStandardFunction='1' functionId='3'>"
    L"<Status toggle='0' checked='0' hidden='0' enabled='0' separator='0'/>"
    L"<appId:ApplicationId applicationId='fdtOnlineParameterize'/></StandardFunction>"
    L"<Function fdt:name='10' help='' printable='0' label='About the DTM' hasGUI='1' resizable='1' functionId='10'>"
    L"<Status toggle='0' checked='0' hidden='0' enabled='1' separator='0'/></Function>"
    L"</Functions></FDT>";

// Fills the two keys that the device functions' list resolves: the group label and the label of
// function 10. The texts must match kConfiguredList letter for letter. The fixture's TearDown
// clears them again.
void SetEnglishTexts()
{
    GetLanguageSupport()->SetText(L"dtmFunctions", L"DTM functions");
    GetLanguageSupport()->SetText(kAboutLabel, L"About the DTM");
}

// ---- the document

TEST_F(FunctionManagerTest, TheListOfTheDeviceTypeIsBuiltAndValidForTheFrame)
{
    SetEnglishTexts();
    AddDeviceFunctions();
    const _bstr_t list = List();
    // Functions 2 and 10 are added with mode 2 and read enabled='1' while Configured; function 3
    // is added with mode 0 and reads enabled='0'.
    EXPECT_TRUE(fdtdocs::SameDocument(kConfiguredList, list));
    EXPECT_TRUE(IsValidAgainst(list, fdtdocs::kFdt121));
    EXPECT_TRUE(IsValidAgainst(list, fdtdocs::kFdt12)) << "nothing here that FDT 1.2 lacks";
}

// The default function id adds an attribute to the FDT root that the 1.2 schema does not accept,
// while 1.2.1 does. The filter must bring the list back to 1.2 without losing a function.
TEST_F(FunctionManagerTest, WithADefaultFunctionTheListIsReducedForAnFdt12Frame)
{
    AddDeviceFunctions();
    manager.SetDefaultFunctionId(2);
    _bstr_t list = List();
    EXPECT_EQ(Select(list, L"/FDT/@defaultFunctionId"), L"2");
    EXPECT_TRUE(IsValidAgainst(list, fdtdocs::kFdt121));
    EXPECT_FALSE(IsValidAgainst(list, fdtdocs::kFdt12));
    // The filter changes the list in place: the same variable that failed against 1.2 just above
    // must pass afterwards, still with its two standard functions and one other.
    CXMLTagFilter_1_2(&status).FilterFunctionsDocument(list);
    EXPECT_TRUE(IsValidAgainst(list, fdtdocs::kFdt12));
    EXPECT_EQ(Count(list, L"//StandardFunction"), 2);
    EXPECT_EQ(Count(list, L"//Function"), 1);
}

// The attribute names of an element, in the order written.
std::vector<std::wstring> AttributeNames(const XmlNode& element)
{
    std::vector<std::wstring> names;
    const XmlNamedNodeMap attributes = element.attributes();
    for (long i = 0; i < attributes.length(); ++i) {
        const std::wstring name = attributes.item(i).nodeName();
        // Namespace declarations can appear in the attribute map as xmlns or xmlns:prefix. They
        // are skipped because the tests compare only the attributes that describe the function.
        if (!name.starts_with(L"xmlns")) names.push_back(name);
    }
    return names;
}

// One way of adding a function and the element it must produce. The add callback puts exactly one
// entry into an empty manager; attributes and children are compared in the order written. The name
// also becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores.
struct ElementCase {
    const char* name;
    std::function<void(CFunctionManagerImpl&)> add;
    const wchar_t* element;
    std::vector<std::wstring> attributes;
    std::vector<std::wstring> children;
};

// GoogleTest finds this overload by argument type and uses it to show the parameter; without it a
// failure would print the struct as raw bytes.
void PrintTo(const ElementCase& c, std::ostream* out) { *out << c.name; }

class FunctionElements : public FunctionManagerTest, public testing::WithParamInterface<ElementCase> {};

TEST_P(FunctionElements, AreWrittenWithTheirAttributesInOrder)
{
    const ElementCase& c = GetParam();
    c.add(manager);
    // Taking the first child of Functions is enough, because the case has added a single function
    // to a manager that held none.
    const XmlNode element = manager.GetDocument().selectSingleNode(L"//Functions/*");
    ASSERT_TRUE(element);
    EXPECT_EQ(element.nodeName(), c.element);
    EXPECT_EQ(element.namespaceURI(), L"x-schema:DTMFunctionsSchema.xml");
    EXPECT_EQ(AttributeNames(element), c.attributes);
    EXPECT_EQ(fdtdocs::ChildNames(element), c.children);
    EXPECT_EQ(AttributeNames(element.selectSingleNode(L"Status")),
              (std::vector<std::wstring>{L"toggle", L"checked", L"hidden", L"enabled", L"separator"}));
    // This has to be read before List() below, since that request works out the flags. The
    // Standard case, for example, has mode 2 and would then read enabled='1' while Configured.
    EXPECT_EQ(Count(_bstr_t(manager.GetDocument().xml()), L"//Status[@toggle='0' and @checked='0' and @hidden='0' "
                                                          L"and @enabled='0' and @separator='0']"),
              1)
        << "every flag clear until the first request";
    EXPECT_TRUE(IsValidAgainst(List(), fdtdocs::kFdt121));
}

// The kinds differ in what they write: a user-interface function has resizable in addition to the
// plain attributes, while a standard function has printableStandardFunction, no label or hasGUI,
// and an ApplicationId child after its Status.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FunctionElements,
    testing::Values(
        ElementCase{"Plain", [](CFunctionManagerImpl& m) { m.AddFunction(5, L"Reset", 2, true); }, L"Function",
                    {L"fdt:name", L"help", L"printable", L"label", L"hasGUI", L"functionId"},
                    {L"Status"}},
        ElementCase{"UserInterface",
                    [](CFunctionManagerImpl& m) { m.AddUIFunction(10, kAboutLabel, kAboutProgId, 2, false); },
                    L"Function",
                    {L"fdt:name", L"help", L"printable", L"label", L"hasGUI", L"resizable", L"functionId"},
                    {L"Status"}},
        ElementCase{"Standard",
                    [](CFunctionManagerImpl& m) { m.AddStandardFunction(2, 10, kOfflineProgId, 2, true); },
                    L"StandardFunction",
                    {L"fdt:name", L"help", L"printableStandardFunction", L"functionId"},
                    {L"Status", L"appId:ApplicationId"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The pointers returned by the add methods must be the very entries that FindFunction gives for
// the same ids; id 3 is not added and so yields null.
TEST_F(FunctionManagerTest, AddedFunctionsHandBackTheirRegisteredEntries)
{
    CFunctionBase* plain = manager.AddFunction(5, L"Reset", 1, true);
    CFunctionActiveX* about = manager.AddUIFunction(10, kAboutLabel, kAboutProgId, 2, false);
    CFunctionActiveX* offline = manager.AddStandardFunction(2, 10, kOfflineProgId, 2, true);
    EXPECT_EQ(manager.FindFunction(5), plain);
    EXPECT_EQ(manager.FindFunction(10), about);
    EXPECT_EQ(manager.FindFunction(2), offline);
    EXPECT_EQ(manager.FindFunction(3), nullptr);
    EXPECT_TRUE(plain->IsEnabled(1)) << "mode 1 while Configured";
    EXPECT_TRUE(plain->HasLabel());
    EXPECT_FALSE(offline->HasLabel()) << "a standard function has no label";
    // The last argument of the add call ends up as the printable flag: true for function 5 gives
    // '1', false for function 10 gives '0'.
    EXPECT_EQ(Select(_bstr_t(manager.GetDocument().xml()), L"//*[@functionId='5']/@printable"), L"1");
    EXPECT_EQ(Select(_bstr_t(manager.GetDocument().xml()), L"//*[@functionId='10']/@printable"), L"0");
}

// The list is made on first use: what was added and refused before reads as on a list made at once.
TEST_F(FunctionManagerTest, AListMadeOnFirstUseHoldsWhatWasAddedBeforeInOrder)
{
    CFunctionManagerImpl atOnce;
    atOnce.Init(&status, &frame, &uiManager, &hooks);
    // Asking for the document right after Init makes this manager's list while it is still empty.
    // The fixture's manager gets the same calls but makes its list only when GetDocument is called
    // after the loop.
    atOnce.GetDocument();
    for (CFunctionManagerImpl* m : {&manager, &atOnce}) {
        m->AddStandardFunction(2, 10, kOfflineProgId, 2, true);
        // The refused call sits between two accepted ones on purpose: it must leave no trace,
        // neither in a list that already exists nor in one still to be made.
        EXPECT_EQ(ErrorOf([&] { m->AddFunction(2, L"Other", 2, true); }), 523);
        m->AddUIFunction(10, kAboutLabel, kAboutProgId, 2, false);
        m->AddStandardFunction(3, 12, kOnlineProgId, 0, true);
    }
    const std::wstring list = manager.GetDocument().xml();
    EXPECT_EQ(list, atOnce.GetDocument().xml());
    // The order is that of the add calls, 2, 10, 3, and not that of the ids. The closing quote in
    // the search text keeps id 2 from matching a longer id such as 20.
    EXPECT_LT(list.find(L"functionId=\"2\""), list.find(L"functionId=\"10\""));
    EXPECT_LT(list.find(L"functionId=\"10\""), list.find(L"functionId=\"3\""));
}

TEST_F(FunctionManagerTest, ASecondEntryWithAnIdIsRefusedAndLeavesTheListAsItWas)
{
    AddDeviceFunctions();
    // The whole text is kept, so that a partly written element or a changed attribute would show
    // as well as an extra function.
    const std::wstring before = manager.GetDocument().xml();
    EXPECT_EQ(ErrorOf([&] { manager.AddStandardFunction(2, 12, kOnlineProgId, 2, true); }), 523);
    EXPECT_EQ(ErrorOf([&] { manager.AddFunction(10, L"Other", 2, true); }), 523);
    EXPECT_EQ(manager.GetDocument().xml(), before);
    // Id 3 is already taken, so the manager must keep its first entry. This object lives on the
    // stack and is gone before the fixture's manager is destroyed; a registered pointer to it
    // would dangle.
    CFunctionBase refused(3);
    const auto raised = dtmtest::Raised([&] { manager.RegisterFunction(&refused); });
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->GetErrorCode(), 523);
    EXPECT_EQ(raised->GetText().length(), 0u);
    EXPECT_NE(manager.FindFunction(3), &refused);
}

// A plain TEST is used because the fixture's SetUp would already call Init.
TEST(FunctionManagerBeforeInit, HasNoListToAddToOrHandOut)
{
    CFunctionManagerImpl manager;
    // Before Init the add methods fail with a COM error, whereas GetXML below raises the DTM's own
    // exception with code 528. FindFunction just returns null.
    EXPECT_EQ(dtmtest::ComErrorOf([&] { manager.AddFunction(5, L"Reset", 2, true); }), E_POINTER);
    EXPECT_EQ(dtmtest::ComErrorOf([&] { manager.AddStandardFunction(2, 10, kOfflineProgId, 2, true); }), E_POINTER);
    EXPECT_EQ(manager.FindFunction(5), nullptr);
    // The phase document is a valid one, so the error comes from the absent list and not from the
    // 526 check of the phase.
    const auto raised = dtmtest::Raised([&] { manager.GetXML(OperationState(L"engineering")); });
    ASSERT_TRUE(raised);
    EXPECT_EQ(raised->GetErrorCode(), 528);
    EXPECT_THAT(raised->GetLocation().str(), testing::StartsWith(L"CFunctionManagerImpl::GetXML ("));
    EXPECT_FALSE(manager.GetDocument());
}

// ---- statuses

struct StatusCase {
    // The DTM state, followed by the enabled flag, as attribute text, that functions 2, 3 and 10
    // must show in it.
    LONG state;
    const wchar_t* enabled2;
    const wchar_t* enabled3;
    const wchar_t* enabled10;
};

void PrintTo(const StatusCase& c, std::ostream* out) { *out << CDTMStateMachine::GetStateName(c.state).utf8(); }

class FunctionStatus : public FunctionManagerTest, public testing::WithParamInterface<StatusCase> {};

TEST_P(FunctionStatus, FollowsTheDtmStateAtEachRequest)
{
    const StatusCase& c = GetParam();
    AddDeviceFunctions();
    // The state changes after the functions were added, so the flags can only be right if they are
    // worked out at the request.
    status.state = c.state;
    // The expected flags are the same for each phase: they depend on the DTM state and not on the
    // phase the frame names.
    for (const wchar_t* phase : {L"engineering", L"runtime", L"notSupported"}) {
        const _bstr_t list = List(phase);
        EXPECT_EQ(Enabled(list, 2), c.enabled2) << phase;
        EXPECT_EQ(Enabled(list, 3), c.enabled3) << phase;
        EXPECT_EQ(Enabled(list, 10), c.enabled10) << phase;
    }
}

// Only function 3, added with mode 0, changes over these rows: '0' in Configured and Running, '1'
// in CommunicationSet, Online and GoingOffline. Functions 2 and 10 have mode 2 and stay at '1'.
INSTANTIATE_TEST_SUITE_P(States, FunctionStatus,
                         testing::Values(StatusCase{DTMState::Configured, L"1", L"0", L"1"},
                                         StatusCase{DTMState::Running, L"1", L"0", L"1"},
                                         StatusCase{DTMState::CommunicationSet, L"1", L"1", L"1"},
                                         StatusCase{DTMState::Online, L"1", L"1", L"1"},
                                         StatusCase{DTMState::GoingOffline, L"1", L"1", L"1"}),
                         [](const testing::TestParamInfo<StatusCase>& row) {
                             // The state's name becomes the test's name, so each state may appear
                             // in one row only.
                             return CDTMStateMachine::GetStateName(row.param.state).utf8();
                         });

TEST_F(FunctionManagerTest, StatusesStandStillBetweenTwoRequests)
{
    AddDeviceFunctions();
    List();
    status.state = DTMState::Online;
    // The document still shows what the List() call under Configured wrote. The move to Online
    // reaches function 3 only with the next request.
    EXPECT_EQ(Enabled(_bstr_t(manager.GetDocument().xml()), 3), L"0");
    EXPECT_EQ(Enabled(List(), 3), L"1");
}

TEST_F(FunctionManagerTest, AnOpenControlDisablesItsFunctionUntilItCloses)
{
    AddDeviceFunctions();
    // The control is tied to function 2 by the prog id that function was added with. The invoke id
    // only identifies this opening and is what the control is unregistered by. No control object
    // is needed for the check.
    uiManager.RegisterControl(kOfflineProgId, L"invoke-1", nullptr);
    EXPECT_EQ(Enabled(List(), 2), L"0");
    // Function 10 was added with another prog id, so the open control does not touch it.
    EXPECT_EQ(Enabled(List(), 10), L"1");
    uiManager.UnregisterControl(L"invoke-1");
    EXPECT_EQ(Enabled(List(), 2), L"1");
}

TEST_F(FunctionManagerTest, EveryElementOfAFunctionGetsItsStatusAndOnlyExistingFlagsAreWritten)
{
    AddDeviceFunctions();
    // The template replaces the list but not the registered entries, so function 10 still has an
    // entry to take its status from. It appears twice here, once in a nested group, and both
    // elements must be updated.
    manager.LoadTemplate(
        L"<FDT xmlns='x-schema:DTMFunctionsSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
        L"<Functions label='' fdt:name='' help=''>"
        L"<Function fdt:name='x' label='old' functionId='10'><Status enabled='0' visible='0' checked='1'/></Function>"
        L"<Functions label='' fdt:name='' help=''>"
        L"<Function fdt:name='y' label='' functionId='10'><Status toggle='1'/></Function></Functions>"
        L"</Functions></FDT>");
    // Set after the template was loaded: the function's label is looked up at the request and
    // replaces both 'old' and the empty label.
    GetLanguageSupport()->SetText(kAboutLabel, L"About the DTM");
    const _bstr_t list = List();
    EXPECT_EQ(Count(list, L"//Function[@functionId='10' and @label='About the DTM']"), 2);
    // All three flags start out opposite to the expected value, enabled 0, visible 0 and checked
    // 1, so a flag that was left alone would be noticed.
    EXPECT_EQ(Count(list, L"//Function[@fdt:name='x']/Status[@enabled='1' and @visible='1' and @checked='0']"), 1);
    EXPECT_EQ(Count(list, L"//Function[@fdt:name='y']/Status[@enabled or @visible or @checked]"), 0)
        << "flags the element lacks are not created";
}

// ---- the operation phase

struct PhaseCase {
    const char* name;
    const wchar_t* document;
    LONG phase;  // -1: refused with 526
};

void PrintTo(const PhaseCase& c, std::ostream* out) { *out << c.name; }

class OperationPhase : public FunctionManagerTest, public testing::WithParamInterface<PhaseCase> {};

TEST_P(OperationPhase, IsReadFromTheFramesDocument)
{
    const PhaseCase& c = GetParam();
    AddDeviceFunctions();
    // A refused document must fail both when the phase is read directly and when the list is
    // requested. The empty updatePhases shows that the phase is checked before the device DTM's
    // hook is called.
    if (c.phase < 0) {
        const auto raised = dtmtest::Raised([&] { manager.GetOperationPhase(c.document); });
        ASSERT_TRUE(raised);
        EXPECT_EQ(raised->GetErrorCode(), 526);
        EXPECT_THAT(raised->GetLocation().str(), testing::StartsWith(L"CFunctionManagerImpl::GetOperationPhase ("));
        EXPECT_EQ(ErrorOf([&] { manager.GetXML(c.document); }), 526);
        EXPECT_TRUE(hooks.updatePhases.empty()) << "the list does not leave";
        return;
    }
    EXPECT_EQ(manager.GetOperationPhase(c.document), c.phase);
    // The number read from the document is also the one passed to the hook, once per request.
    manager.GetXML(c.document);
    EXPECT_THAT(hooks.updatePhases, ElementsAre(c.phase));
}

// The namespace of the root decides between refusal and a phase. In the right namespace, with or
// without a prefix, a missing or unknown name gives 0, the same as notSupported; names are
// case-sensitive, so 'Runtime' gives 0 and 'runtime' gives 3. Another namespace, none at all, or
// text that does not parse is refused.
INSTANTIATE_TEST_SUITE_P(
    Documents, OperationPhase,
    testing::Values(PhaseCase{"Engineering", L"<FDT xmlns='x-schema:FDTOperationPhaseSchema.xml' operationPhase='engineering'/>", 1},
                    PhaseCase{"Commissioning", L"<FDT xmlns='x-schema:FDTOperationPhaseSchema.xml' operationPhase='commissioning'/>", 2},
                    PhaseCase{"Runtime", L"<FDT xmlns='x-schema:FDTOperationPhaseSchema.xml' operationPhase='runtime'/>", 3},
                    PhaseCase{"Service", L"<FDT xmlns='x-schema:FDTOperationPhaseSchema.xml' operationPhase='service'/>", 4},
                    PhaseCase{"NotSupported", L"<FDT xmlns='x-schema:FDTOperationPhaseSchema.xml' operationPhase='notSupported'/>", 0},
                    PhaseCase{"UnknownName", L"<FDT xmlns='x-schema:FDTOperationPhaseSchema.xml' operationPhase='Runtime'/>", 0},
                    PhaseCase{"NoPhase", L"<FDT xmlns='x-schema:FDTOperationPhaseSchema.xml'/>", 0},
                    PhaseCase{"DeclaredWithPrefix", L"<ops:FDT xmlns:ops='x-schema:FDTOperationPhaseSchema.xml' operationPhase='service'/>", 4},
                    PhaseCase{"OtherNamespace", L"<FDT xmlns='x-schema:DTMFunctionsSchema.xml' operationPhase='engineering'/>", -1},
                    PhaseCase{"NoNamespace", L"<FDT operationPhase='engineering'/>", -1},
                    PhaseCase{"Empty", L"", -1},
                    PhaseCase{"Malformed", L"<FDT xmlns='x-schema:FDTOperationPhaseSchema.xml'", -1}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the device DTM's hook

TEST_F(FunctionManagerTest, TheDeviceDtmMayAdjustTheListBeforeItLeaves)
{
    AddDeviceFunctions();
    // Runs inside GetXML, after the list was filled and before its text is returned, so the change
    // made here must be in the text the frame gets.
    hooks.onUpdateFunctions = [](IUnknown* list) {
        ComPtr<IXmlDocumentHolder> holder;
        // A failing ASSERT in this lambda leaves only the lambda; the test itself goes on with the
        // checks below.
        ASSERT_EQ(list->QueryInterface(IXmlDocumentHolder::iid, reinterpret_cast<void**>(&holder)), S_OK);
        XmlDocument document;
        ASSERT_EQ(holder->GetDocument(&document), S_OK);
        EXPECT_EQ(holder->GetDocument(nullptr), E_POINTER);
        // The document obtained from the holder is the list itself and not a copy, which is why
        // setting an attribute on it is enough.
        document.selectSingleNode(L"//*[@functionId='10']").setAttribute(L"help", _variant_t(L"adjusted"));
    };
    const _bstr_t list = List(L"runtime");
    EXPECT_EQ(Select(list, L"//*[@functionId='10']/@help"), L"adjusted");
    EXPECT_THAT(hooks.updatePhases, ElementsAre(3));
    // The holder and document of the lambda are released when it returns. DeviceHooks then
    // releases the reference it was given and records the count that remains.
    EXPECT_EQ(hooks.referencesLeft, 0u) << "the hook's release was the last reference";
}

// ---- texts

TEST_F(FunctionManagerTest, LabelsAndTheGroupFollowTheLanguageOfEachRequest)
{
    AddDeviceFunctions();
    // The table is empty here. A function's label falls back to the bare key, while the group's
    // placeholder becomes '##' followed by its key.
    const _bstr_t untranslated = List();
    EXPECT_EQ(Select(untranslated, L"//Function[@functionId='10']/@label"), kAboutLabel) << "a key the table lacks";
    EXPECT_EQ(Select(untranslated, L"//Functions/@label"), L"##dtmFunctions");

    GetLanguageSupport()->SetLanguageFromFile(QUILLON_SOURCE_DIR "/NLS/Language.xml", L"1033", false);
    // Set after the file is loaded, so that the test's own text is the last one written for this
    // key. The same order is kept for German below.
    GetLanguageSupport()->SetText(kAboutLabel, L"About the DTM");
    const _bstr_t english = List();
    EXPECT_EQ(Select(english, L"//Functions/@label"), L"DTM functions");
    EXPECT_EQ(Select(english, L"//Function[@functionId='10']/@label"), L"About the DTM");

    GetLanguageSupport()->SetLanguageFromFile(QUILLON_SOURCE_DIR "/NLS/Language.xml", L"1031", false);
    GetLanguageSupport()->SetText(kAboutLabel, L"Über das DTM");
    const _bstr_t german = List();
    EXPECT_EQ(Select(german, L"//Functions/@label"), L"DTM-Funktionen");
    EXPECT_EQ(Select(german, L"//Function[@functionId='10']/@label"), L"Über das DTM");
    // The stored group label is still the placeholder in braces after three requests. If a request
    // wrote its translation back, the key would be lost and the German list would keep the English
    // label.
    EXPECT_EQ(Select(_bstr_t(manager.GetDocument().xml()), L"//Functions/@label"), L"{dtmFunctions}")
        << "the list keeps the key for the next language";
}

// Covers the forms a text can take. A value wholly in braces is a key: '{SERVICE_FUNCTIONS}'
// becomes 'Service', and '{x}', which the table lacks, becomes '##x'. A lone '{' and braces inside
// other text, as in 'plain {text}', stay as they are.
constexpr const wchar_t* kTemplate =
    L"<FDT xmlns='x-schema:DTMFunctionsSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml'>"
    L"<Functions label='{SERVICE_FUNCTIONS}' fdt:name='{x}' help='{'>"
    L"<Function fdt:name='20' help='{SERVICE_HELP}' label='plain {text}' functionId='20'>"
    L"<Status enabled='1'/></Function></Functions></FDT>";

// Shared by both ways of loading the template, from a string and from a file, which must give the
// same result.
void CheckTranslatedTemplate(const _bstr_t& list)
{
    EXPECT_EQ(Select(list, L"//Functions/@label"), L"Service");
    EXPECT_EQ(Select(list, L"//Functions/@fdt:name"), L"##x");
    EXPECT_EQ(Select(list, L"//Functions/@help"), L"{");
    EXPECT_EQ(Select(list, L"//Function/@help"), L"Help for service");
    EXPECT_EQ(Select(list, L"//Function/@label"), L"plain {text}");
}

TEST_F(FunctionManagerTest, ATemplateOfTheCallersIsTranslatedAsItLoads)
{
    AddDeviceFunctions();
    GetLanguageSupport()->SetText(L"SERVICE_FUNCTIONS", L"Service");
    GetLanguageSupport()->SetText(L"SERVICE_HELP", L"Help for service");
    // The texts have to be in the table by now. The check that follows reads the stored document
    // without a request, so the translation must already have happened during the load.
    manager.LoadTemplate(kTemplate);
    CheckTranslatedTemplate(_bstr_t(manager.GetDocument().xml()));
    EXPECT_EQ(manager.FindFunction(2) != nullptr, true) << "registered entries stay";
    // Function 2 is still registered but has no element any more, since the template took the
    // place of the whole list.
    EXPECT_EQ(Count(_bstr_t(manager.GetDocument().xml()), L"//*[@functionId='2']"), 0);

    // Declared outside the inner block so that the folder still exists when the manager reads the
    // file.
    frametest::TempFolder folder;
    {
        std::FILE* file = std::fopen(folder.File("functions.xml").c_str(), "w");
        ASSERT_TRUE(file);
        std::fputs(_bstr_t(kTemplate).utf8().c_str(), file);
        // Closing writes out the buffered text; the manager opens the file only after this.
        std::fclose(file);
    }
    manager.Init(&status, &frame, &uiManager, &hooks);
    manager.LoadTemplateFromFile(folder.WideFile("functions.xml").c_str());
    CheckTranslatedTemplate(_bstr_t(manager.GetDocument().xml()));
}

TEST_F(FunctionManagerTest, ATemplateThatDoesNotLoadIsRefusedWithItsOperation)
{
    // Both loaders raise 526, so the location is what tells them apart. The pair type is spelled
    // out because the two lambdas have different types and a braced list needs elements of one
    // type.
    for (auto [load, location] :
         {std::pair<std::function<void()>, const wchar_t*>{[&] { manager.LoadTemplate(L"<FDT>"); },
                                                          L"CFunctionManagerImpl::LoadTemplate ("},
          std::pair<std::function<void()>, const wchar_t*>{
              [&] { manager.LoadTemplateFromFile(L"/nonexistent/quillon/functions.xml"); },
              L"CFunctionManagerImpl::LoadTemplateFromFile ("}}) {
        const auto raised = dtmtest::Raised(load);
        ASSERT_TRUE(raised);
        EXPECT_EQ(raised->GetErrorCode(), 526);
        EXPECT_THAT(raised->GetLocation().str(), testing::StartsWith(location));
    }
}

}  // namespace
