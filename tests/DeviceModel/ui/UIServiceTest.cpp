// The user-interface service base: view data and parameter descriptions over the store a
// request names, setting values from text with its error texts, the edit actions, and one
// request at a time whichever thread asks.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

#include "../parameters/ParameterTestSupport.h"
#include "DeviceModel/model/IAuditTrailService.h"
#include "DeviceModel/model/IOperations.h"
#include "DeviceModel/parameters/NumericParameters.h"
#include "DeviceModel/parameters/Parameters.h"
#include "DeviceModel/parameters/StringParameters.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "DeviceModel/ui/MenuBuilder.h"
#include "DeviceModel/ui/ParameterDescriptionBuilder.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/runtime/threading/Event.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlNodeList.h"
#include "tests/dtm/runtime/ThreadTestSupport.h"

namespace uiservice_test {

constexpr const wchar_t* kProgId = L"Test.UICtrl";

// A parameter whose set from text is refused with the message it is given (none: without one).
class RefusingParameter : public TestByteParameter {
public:
    // The same class serves both refusals: parameter 4 gets a message of its own, parameter 5 an
    // empty one, which the service has to replace with its general text.
    RefusingParameter(IVirtualMemory* store, std::int32_t id, std::wstring message)
        : TestByteParameter(L"refusing", store, id), message_(std::move(message))
    {
    }
    bool SetFromEngineeringValue(const std::wstring&, std::wstring& errorText) override
    {
        // The text is written before the refusal is returned, also when it is empty, so whatever
        // the caller had in the string beforehand does not survive.
        errorText = message_;
        return false;
    }

private:
    std::wstring message_;
};

// Stands in for the method layer and keeps the ids in call order, so a test can compare the whole
// run with one vector. The list has no lock of its own: a test that runs methods on several
// threads at once must not share it.
class RecordingOperations : public IOperations {
public:
    bool RunMethod(std::int32_t methodId, const std::wstring&) override
    {
        // Recorded before the result is decided, so a method that is made to fail still shows up
        // in the list.
        ran.push_back(methodId);
        return methodId != failing;
    }
    bool RunMethodByName(const std::wstring&, const std::wstring&) override { return false; }
    bool Cancel() override { return false; }
    bool HasNoAbortMethods() override { return true; }
    bool Response(const std::wstring&) override { return false; }
    IMethod* GetMethod(std::int32_t) override { return nullptr; }
    IMethod* GetMethodByName(const std::wstring&) override { return nullptr; }
    bool IsMethodRunning() override { return false; }

    std::vector<std::int32_t> ran;
    // No method id in these tests is -1, so every recorded run succeeds until a test puts an id
    // here.
    std::int32_t failing = -1;
};

// A method that waits to be released, as one that waits for the control's answer.
class WaitingOperations : public RecordingOperations {
public:
    // Signals first and blocks afterwards; the other way round a test waiting for the start would
    // wait for a method that is itself waiting. This override does not add to the recorded list,
    // and its result is that of the wait.
    bool RunMethod(std::int32_t, const std::wstring&) override
    {
        started.Set();
        return release.Wait(runtime_test::kMustEnd);
    }
    Threading::CEvent started{true, false};
    Threading::CEvent release{true, false};
};

class RecordingAuditTrail : public IAuditTrailService {
public:
    // Both vectors grow together, so the same index in each belongs to the same event.
    void AuditTrailEvent(const std::wstring& eventDocument, std::int32_t flag) override
    {
        events.push_back(eventDocument);
        flags.push_back(flag);
    }
    std::vector<std::wstring> events;
    std::vector<std::int32_t> flags;
};

XmlDocument Parse(const std::wstring& text)
{
    return GetXMLLoader()->LoadFromString(text.c_str(), false, GetNullNamespaceManager());
}

// Tolerates a null node, such as the root of a document that did not load, and gives a marker for
// a missing attribute. A test then fails on a readable text, and an attribute that is absent stays
// distinct from one that is empty.
std::wstring Attribute(const XmlNode& node, const wchar_t* name)
{
    XmlNode attribute = node ? node.getAttributeNode(name) : XmlNode();
    return attribute ? attribute.text() : L"<absent>";
}

class UIServiceTest : public testing::Test {
protected:
    UIServiceTest()
    {
        // The texts are held outside the fixture and outlive a single test, so they are cleared
        // here and again in the destructor; otherwise the translations of one test could leak into
        // the next.
        GetLanguageSupport()->Clear();
        GetLanguageSupport()->SetText(L"UISERVICE_NONEXISTENT_PARAM", L"No such parameter");
        GetLanguageSupport()->SetText(L"UISERVICE_UNKNOWN_FAIL", L"Could not set");
        GetLanguageSupport()->SetText(L"UISERVICE_UNKNOWN_ERROR", L"Unknown error");
        GetLanguageSupport()->SetText(L"UISERVICE_READONLY_PARAM", L"Read-only");
        // A trap for the value {X} set below: if the service took that value for a key, it would
        // answer "translated X" and the comparison would fail.
        GetLanguageSupport()->SetText(L"X", L"translated X");
        GetLanguageSupport()->SetText(L"Level", L"Gas level");
        registry.AddVirtualMemory(&offline, 1);
        registry.AddVirtualMemory(&online, 2);
        // Store 1 is the selected one, so a request for store 2 that ignored its store id would
        // show up with the value 11 instead of 22.
        registry.SelectVirtualMemory(1);
        // Both stores get the same ids with the same kinds of parameter, and level differs by
        // value (11 offline, 22 online). That difference is what lets a test tell which store an
        // answer came from.
        for (CVirtualMemory* store : {&offline, &online}) {
            auto* level = new CUInt16Parameter(L"level", store, 1);
            level->SetLabel(L"Level");
            store->AddParameter(level, 1);
            level->SetValue(store == &offline ? 11 : 22);
            auto* text = new CStringAsciiParameter(L"text", store, 8u, 3);
            store->AddParameter(text, 3);
            text->GetValueWrapper()->SetText(L"{X}");
            store->AddParameter(new RefusingParameter(store, 4, L"Too high for this sensor"), 4);
            store->AddParameter(new RefusingParameter(store, 5, L""), 5);
            auto* action = new CUInt16Parameter(L"action", store, 6);
            store->AddParameter(action, 6);
            // The method ids carry the store in their last digit: 601 and 611 are the offline
            // actions before and after an edit, 602 and 612 the online ones. Parameter 7 uses 701
            // in both stores, so it proves the order of runs but not the store.
            action->SetPreEditAction(store == &offline ? 601 : 602, &operations);
            action->SetPostEditAction(store == &offline ? 611 : 612, &operations);
            auto* other = new CUInt16Parameter(L"other", store, 7);
            store->AddParameter(other, 7);
            other->SetPreEditAction(701, &operations);
            for (const auto& [id, handling] :
                 {std::pair{12, EParameterHandlingRead}, std::pair{13, EParameterHandlingNone}}) {
                auto* reported = new CUInt16Parameter(L"reported", store, id);
                store->AddParameter(reported, id);
                // The value goes in before the handling is narrowed, so a later refused set has a
                // known 5 to be compared with.
                reported->SetValue(5);
                reported->SetHandling(handling);
            }
        }
        // The fifth argument, the outlet for audit events, is null here; the test that checks
        // events builds a second service with one.
        service = std::make_unique<CMenuBuilder>(&registry, nullptr, &services, nullptr, nullptr, nullptr, nullptr);
        service->AddUserInterface(kProgId, 0);
        service->OpenMenu(10, L"values", L"{Values}", 1, -1);
        service->AddParameter(1, 1, 0, 0, -1, -1, 0);
        service->AddParameter(3, 1, 0, 0, -1, -1, 0);
        service->CloseMenu();
        // View 20 holds parameter 1 just as view 10 does, so when a request for it comes back
        // without controls the reason is the flags, not a view with nothing in it. The flags must
        // be added while the menu is open.
        service->OpenMenu(20, L"service", L"{Service}", 1, -1);
        service->AddMenuFlags(0x20);
        service->AddParameter(1, 1, 0, 0, -1, -1, 0);
        service->CloseMenu();
    }
    ~UIServiceTest() override { GetLanguageSupport()->Clear(); }

    // Gives the value of the first control with this tag. A control that is missing and a control
    // without a value yield different markers, so a failed comparison says which of the two
    // happened.
    static std::wstring Value(const std::wstring& viewData, const wchar_t* tag)
    {
        XmlNodeList controls = Parse(viewData).selectNodes(L"/ViewData/ControlData");
        for (long i = 0; i < controls.length(); ++i)
            if (Attribute(controls.item(i), L"tag") == tag) return Attribute(controls.item(i), L"value");
        return L"<no control>";
    }

    FakeCommonServices services;
    // Declaration order matters, since members are destroyed in reverse: the service goes first,
    // then the registry and the stores it was given, and last the operations that the stores'
    // parameters point to.
    RecordingOperations operations;
    WaitingOperations waiting;
    CVirtualMemory offline{nullptr, &services, L"OfflineParameters", false};
    CVirtualMemory online{nullptr, &services, L"OnlineParameters", true};
    CParameters registry;
    std::unique_ptr<CMenuBuilder> service;
};

}  // namespace uiservice_test

using namespace uiservice_test;

TEST_F(UIServiceTest, WithoutARegistryEveryDocumentIsEmpty)
{
    CMenuBuilder bare(nullptr, nullptr, &services, nullptr, nullptr, nullptr, nullptr);
    IUIService& ui = bare;
    EXPECT_EQ(ui.GetViewData(1, L"<ListOfControls><Control tag='1'/></ListOfControls>"), L"<ViewData />");
    EXPECT_EQ(ui.GetViewData(nullptr, kProgId, 1, 10), L"<ViewData />");
    // Starts with -1 so that the check below proves the call wrote the type even though it had
    // nothing to describe.
    std::int32_t type = -1;
    EXPECT_EQ(ui.GetParameterDescription(1, 1, &type), L"<ControlData />");
    EXPECT_EQ(type, EParameterTypeNotPrimitive);
    EXPECT_EQ(ui.GetParameterDescription(1, 1), L"<ControlData />");
    ui.SetDescriptionOption(240);
    // The five calls above must leave exactly four entries. The assertion also guards the index
    // that follows.
    ASSERT_EQ(services.logger.entries.size(), 4u);
    EXPECT_EQ(services.logger.entries[0].description,
              L"Error in CUIServiceBase::GetViewData - there is no view builder available");
    EXPECT_EQ(services.logger.entries[0].severity, 0);

    services.logger.entries.clear();
    // This service could describe parameter 1, yet a null pointer for the type turns the whole
    // answer into an empty description. The log was cleared first, so entry 0 belongs to this
    // call.
    EXPECT_EQ(service->GetParameterDescription(1, 1, nullptr), L"<ControlData />");
    ASSERT_EQ(services.logger.entries.size(), 1u);
    EXPECT_EQ(services.logger.entries[0].description,
              L"Error in CUIServiceBase::GetParameterDescription - the pointer for ParameterType is NULL");
}

// Data of the device is shown as it is: a text that happens to look like a key is not translated,
// whichever operation describes it; labels are.
TEST_F(UIServiceTest, ATextValueThatLooksLikeAKeyIsShownAsItsValue)
{
    // Four routes lead to the same text: the description with a type, the one without, a view over
    // a list, and a view from the menu tree. Each has to leave {X} alone.
    std::int32_t type = -1;
    XmlDocument typed = Parse(service->GetParameterDescription(1, 3, &type));
    EXPECT_EQ(Attribute(typed.documentElement(), L"value"), L"{X}");
    EXPECT_EQ(type, EParameterTypeString);
    EXPECT_EQ(Attribute(Parse(service->GetParameterDescription(2, 3)).documentElement(), L"value"), L"{X}");
    EXPECT_EQ(Value(service->GetViewData(1, L"<ListOfControls><Control tag='3'/></ListOfControls>"), L"3"), L"{X}");
    const std::wstring view = service->GetViewData(nullptr, kProgId, 1, 10);
    EXPECT_EQ(Value(view, L"3"), L"{X}");
    XmlNodeList controls = Parse(view).selectNodes(L"/ViewData/ControlData[@tag='1']");
    ASSERT_EQ(controls.length(), 1);
    // The counterpart to the value: the label was set as "Level", and the language texts turn it
    // into "Gas level".
    EXPECT_EQ(Attribute(controls.item(0), L"label"), L"Gas level");
}

TEST_F(UIServiceTest, EachRequestReadsTheStoreItNames)
{
    // The order within a round is store 1, 2, 2, 1, and the second round starts with 1 again. Both
    // kinds of request therefore follow one for the other store at some point, and a store left
    // over from an earlier request would give the wrong number.
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(Value(service->GetViewData(nullptr, kProgId, 1, 10), L"1"), L"11");
        EXPECT_EQ(Value(service->GetViewData(nullptr, kProgId, 2, 10), L"1"), L"22");
        EXPECT_EQ(Attribute(Parse(service->GetParameterDescription(2, 1)).documentElement(), L"value"), L"22");
        EXPECT_EQ(Attribute(Parse(service->GetParameterDescription(1, 1)).documentElement(), L"value"), L"11");
    }
    EXPECT_THROW(service->GetViewData(nullptr, kProgId, 9, 10), std::exception) << "a store id without a store";
}

// A view the user may not see, a view not in the tree and a list that cannot be read each get an
// empty answer, never the answer of the request before.
TEST_F(UIServiceTest, AFailedViewDataBuildAnswersAnEmptyViewNeverThePreviousOne)
{
    // A good answer comes first, so that there is a previous view which a failed build could
    // wrongly repeat. The same is done for the list request further down.
    ASSERT_EQ(Value(service->GetViewData(nullptr, kProgId, 1, 10), L"1"), L"11");
    for (const std::wstring& answer :
         {service->GetViewData(nullptr, kProgId, 1, 20), service->GetViewData(nullptr, kProgId, 1, 99),
          service->GetViewData(nullptr, L"Other.UICtrl", 1, 10)}) {
        XmlDocument data = Parse(answer);
        ASSERT_TRUE(data) << answer;
        EXPECT_EQ(data.documentElement().nodeName(), L"ViewData");
        EXPECT_EQ(data.selectNodes(L"//ControlData").length(), 0) << answer;
    }
    ASSERT_EQ(Value(service->GetViewData(1, L"<ListOfControls><Control tag='1'/></ListOfControls>"), L"1"), L"11");
    EXPECT_EQ(service->GetViewData(1, L"<ListOfControls><Control tag='1'>"), L"<ViewData />");
}

TEST_F(UIServiceTest, SettingFromTextAnswersAnErrorTextOrNothing)
{
    RecordingAuditTrail audit;
    // Shares the registry with the fixture's service, so both work on the same parameters. It
    // needs no menu, because setting a value names the store and the parameter directly.
    CMenuBuilder audited(&registry, nullptr, &services, nullptr, &audit, nullptr, nullptr);
    struct Case {
        std::int32_t store;
        std::int32_t parameter;
        const wchar_t* text;
        const wchar_t* error;
    };
    // The refusing parameter's own message is passed on, an empty one becomes "Could not set", and
    // an unknown parameter has its own text. The unknown store 9 ends here as "Unknown error",
    // whereas a view request for it throws.
    const Case cases[] = {
        {1, 1, L"42", L""},
        {1, 99, L"1", L"No such parameter"},
        {1, 4, L"1", L"Too high for this sensor"},
        {1, 5, L"1", L"Could not set"},
        {9, 1, L"1", L"Unknown error"},
    };
    for (const Case& c : cases) {
        services.logger.entries.clear();
        EXPECT_EQ(service->SetEngineeringValue(c.store, c.parameter, c.text), c.error) << c.parameter;
    }
    EXPECT_EQ(offline.GetParameter(1)->GetEngineeringValue(), L"42");
    EXPECT_EQ(online.GetParameter(1)->GetEngineeringValue(), L"22") << "only the named store changes";
    EXPECT_TRUE(audit.events.empty()) << "no outlet, no events";

    // The loop ended with the case for store 9, so the unknown parameter is asked for again on an
    // empty log to look at its entry alone.
    services.logger.entries.clear();
    EXPECT_EQ(service->SetEngineeringValue(1, 99, L"1"), L"No such parameter");
    ASSERT_FALSE(services.logger.entries.empty());
    EXPECT_EQ(services.logger.entries.back().description, L"No such parameter");
    EXPECT_EQ(services.logger.entries.back().text, L"ParameterID: 99");

    // One set succeeds and three are refused, for different reasons; the event count below must be
    // 1. The online level still stood at 22, so the event has to carry 22 as the old value and 33
    // as the new one.
    EXPECT_EQ(audited.SetEngineeringValue(2, 1, L"33"), L"");
    EXPECT_EQ(audited.SetEngineeringValue(2, 4, L"1"), L"Too high for this sensor");
    EXPECT_EQ(audited.SetEngineeringValue(1, 12, L"1"), L"Read-only") << "read handling";
    EXPECT_EQ(audited.SetEngineeringValue(1, 13, L"1"), L"Read-only") << "no handling";
    EXPECT_EQ(offline.GetParameter(12)->GetEngineeringValue(), L"5") << "a refused set keeps the value";
    ASSERT_EQ(audit.events.size(), 1u) << "only a successful set is an event";
    EXPECT_EQ(audit.flags[0], 1);
    // Checks for the label and the two quoted values rather than the whole document, so the test
    // does not depend on how the rest of the event is laid out.
    for (const wchar_t* part : {L"Gas level", L"\"22\"", L"\"33\""})
        EXPECT_NE(audit.events[0].find(part), std::wstring::npos) << audit.events[0];
}

TEST_F(UIServiceTest, PreEditActionsRunForEachControlAndSkipTheBadOnes)
{
    // View 3 comes first and holds only tag 7, so a walk that ignored the view id would start with
    // 701. View 4 puts a tag that is not a number and an unknown parameter between two good
    // controls, to show that neither ends the walk.
    const std::wstring layout =
        L"<UILayoutDescription><ApplicationArea><GenericView viewId='3'><FdtNumericControl tag='7'/></GenericView>"
        L"<GenericView viewId='4'><FdtNumericControl tag='6'/><FdtButtonControl tag='reset'/>"
        L"<FdtNumericControl tag='99'/><FdtNumericControl tag='7'/></GenericView></ApplicationArea>"
        L"</UILayoutDescription>";
    service->ExecutePreEditActions(2, layout, 4);
    EXPECT_EQ(operations.ran, (std::vector<std::int32_t>{602, 701}));
    operations.ran.clear();
    service->ExecutePreEditActions(2, layout, 5);
    EXPECT_TRUE(operations.ran.empty()) << "a view the layout lacks runs nothing";

    // The same rules for a plain list, now on store 1: the tags 'x' and '' are passed over, and 6
    // and 7 run as 601 and 701.
    service->ExecutePreEditActions(
        1, L"<ListOfControls><Control tag='x'/><Control tag='6'/><Control tag=''/><Control tag='7'/></ListOfControls>");
    EXPECT_EQ(operations.ran, (std::vector<std::int32_t>{601, 701}));
    operations.ran.clear();
    service->ExecutePreEditActions(1, L"<ListOfControls><Control");
    EXPECT_TRUE(operations.ran.empty()) << "a list that cannot be read ends quietly";

    // The list was empty before this call, so a lone 612 also proves that the pre-edit action 602
    // did not run along with it.
    EXPECT_TRUE(service->ExecutePostEditAction(2, 6));
    EXPECT_EQ(operations.ran, (std::vector<std::int32_t>{612}));
    // Makes the offline post-edit method fail, and the failure must come through as the result. An
    // unknown parameter gives false as well, but an unknown store throws.
    operations.failing = 611;
    EXPECT_FALSE(service->ExecutePostEditAction(1, 6));
    EXPECT_FALSE(service->ExecutePostEditAction(1, 99));
    EXPECT_THROW(service->ExecutePostEditAction(9, 6), std::exception);
}

TEST_F(UIServiceTest, ADescriptionBuilderHandedOverServesTheNextRequests)
{
    service->SetParameterDescriptionBuilder(nullptr);
    std::int32_t type = -1;
    EXPECT_EQ(service->GetParameterDescription(1, 1, &type), L"<ControlData />");
    EXPECT_EQ(type, EParameterTypeNotPrimitive);
    // The view builder no longer reaches the builder that went: its controls describe nothing.
    EXPECT_EQ(Value(service->GetViewData(1, L"<ListOfControls><Control tag='1'/></ListOfControls>"), L"1"),
              L"<no control>");

    // Ownership passes to the service with the pointer. The view builder must pick up the new one
    // too, which is why a view is asked for after the description.
    service->SetParameterDescriptionBuilder(std::make_unique<CParameterDescriptionBuilder>(nullptr));
    EXPECT_EQ(Attribute(Parse(service->GetParameterDescription(2, 1)).documentElement(), L"value"), L"22");
    EXPECT_EQ(Value(service->GetViewData(1, L"<ListOfControls><Control tag='1'/></ListOfControls>"), L"1"), L"11");
}

// The frame's thread and the worker ask at the same time for different stores; each answer is
// that of its own store, since every request has the service to itself.
TEST_F(UIServiceTest, RequestsFromTwoThreadsKeepTheirOwnStore)
{
    std::atomic<int> wrong{0};
    auto ask = [&](std::int32_t store, const wchar_t* expected) {
        // Store and expected text are captured by value because they are parameters of the outer
        // lambda and are gone once it returns. The rest is captured by reference and outlives the
        // threads, which are joined below.
        return [&, store, expected] {
            for (int i = 0; i < 200; ++i) {
                // Mismatches are counted atomically and judged once after both threads have ended:
                // 200 rounds of two requests on two threads make 800 answers, and none may be
                // wrong.
                if (Value(service->GetViewData(nullptr, kProgId, store, 10), L"1") != expected) ++wrong;
                if (Attribute(Parse(service->GetParameterDescription(store, 1)).documentElement(), L"value") !=
                    expected)
                    ++wrong;
            }
        };
    };
    {
        runtime_test::TestThread offlineReader(ask(1, L"11"));
        runtime_test::TestThread onlineReader(ask(2, L"22"));
        EXPECT_TRUE(offlineReader.Join());
        EXPECT_TRUE(onlineReader.Join());
    }
    EXPECT_EQ(wrong.load(), 0);
}

// A pre-edit action's method may wait for the control while the control asks for its views from
// another thread: those requests are answered meanwhile, else neither would ever go on.
TEST_F(UIServiceTest, AViewRequestIsAnsweredWhileAPreEditActionsMethodWaits)
{
    // Added to the online store alone, with its action going to the waiting operations instead of
    // the recording ones.
    auto* slow = new CUInt16Parameter(L"slow", &online, 8);
    online.AddParameter(slow, 8);
    slow->SetPreEditAction(801, &waiting);
    runtime_test::TestThread worker(
        [&] { service->ExecutePreEditActions(2, L"<ListOfControls><Control tag='8'/></ListOfControls>"); });
    // Without this wait the second thread could get its answers before the action had begun, and
    // the test would prove nothing.
    ASSERT_TRUE(waiting.started.Wait(runtime_test::kMustEnd));

    std::atomic<bool> answered{false};
    // Asked from a thread of its own, so that a blocked request shows as a failed join instead of
    // stopping the test itself. It covers a view, a description and a set, whose empty text means
    // success.
    runtime_test::TestThread frame([&] {
        std::int32_t type = -1;
        answered =
            Value(service->GetViewData(nullptr, kProgId, 2, 10), L"1") == L"22" &&
            Attribute(Parse(service->GetParameterDescription(2, 1, &type)).documentElement(), L"value") == L"22" &&
            service->SetEngineeringValue(2, 1, L"23").empty();
    });
    // Joined before the release below; released earlier, the action might be over by the time the
    // requests are answered. A plain expectation, not an assertion, so that a failure here still
    // reaches the release and the worker can end.
    EXPECT_TRUE(frame.Join()) << "the view request waited for the action";
    EXPECT_TRUE(answered.load());
    waiting.release.Set();
    EXPECT_TRUE(worker.Join());
}
