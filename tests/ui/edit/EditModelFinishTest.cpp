// The edit models' last pieces: the parameter descriptors made at the start, the DTM's notices of
// view states and states online, the consistency upload that ends while a method runs, and the
// offline close question that ends without a button.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Utf8.h"
#include "tests/support/NullDtm.h"
#include "tests/ui/edit/MethodsModelFixture.h"
#include "tests/ui/edit/OfflineModelDoubles.h"
#include "tests/ui/edit/OnlineRefreshFixture.h"
#include "tests/ui/shell/ShellTestDoubles.h"
#include "ui/edit/EditModel.h"
#include "ui/edit/OfflineEditModel.h"
#include "ui/shell/StatusArea.h"
#include "ui/shell/UIController.h"

namespace editmodelfinishtest {
namespace {

using onlinerefreshtest::OnlineRefresh;
using onlinerefreshtest::RecordingDtm;

class BareDtm : public quillon::test::NullDtm<BareDtm> {};

// A DTM that offers its parameter access for both models: the offline one also asks the DTM's
// base services for it.
class DescribingDtm : public offlinemodeltest::OfflineDtmBase<DescribingDtm> {
public:
    HRESULT GetParameterDescription(LONG dataSet, LONG id, LONG* kind, BSTR* text) override
    {
        record.calls.push_back(L"describe " + std::to_wstring(dataSet) + L" " + std::to_wstring(id));
        *kind = 1;
        *text = SysAllocString(L"<ControlData label='Tag' value='GAS-01'/>");
        return S_OK;
    }
};

struct FactoryCase {
    const char* name;
    bool offline;
    bool parameterAccess;
};

// Each model makes its descriptor factory over the DTM's parameter access when the DTM offers it,
// asks it for its own data set, and lets it go with the DTM.
TEST(EditModelDescriptors, InitMakesTheFactoryOverTheDtmsParameterAccess)
{
    const FactoryCase cases[] = {{"online", false, true},
                                 {"offline", true, true},
                                 {"online, no access", false, false},
                                 {"offline, no access", true, false}};
    for (const FactoryCase& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<DescribingDtm> describing(new DescribingDtm());
        ComPtr<IDtm> dtm;
        if (c.parameterAccess)
            describing.As(dtm);
        else
            dtm = ComPtr<IDtm>(new BareDtm());
        CUIController controller;
        CEditModel online;
        COfflineEditModel offline;
        CEditModelBase2& model = c.offline ? static_cast<CEditModelBase2&>(offline) : online;
        model.SetContext(&controller, nullptr, dtm.get(), L"invoke", L"Quillon.UICtrl");
        controller.SetEditModel(&model);
        model.Init();
        IDirectParameterAccess* factory =
            c.offline ? offline.GetParameterDescriptionFactory() : online.GetParameterDescriptionFactory();
        ASSERT_EQ(factory != nullptr, c.parameterAccess);
        if (factory) {
            describing->record.calls.clear();
            IParameterDescription* tag = factory->GetParameterDescription(c.offline ? 1 : 2, 2);
            ASSERT_NE(tag, nullptr);
            EXPECT_EQ(tag->GetLabel(), L"Tag");
            EXPECT_EQ(factory->GetParameterDescription(c.offline ? 1 : 2, 2), tag) << "kept";
            EXPECT_EQ(describing->record.calls,
                      (std::vector<std::wstring>{c.offline ? L"describe 1 2" : L"describe 2 2",
                                                 c.offline ? L"describe 1 2" : L"describe 2 2"}))
                << "made once, refreshed once";
        }
        model.Detach();
        EXPECT_EQ(c.offline ? offline.GetParameterDescriptionFactory() : online.GetParameterDescriptionFactory(),
                  nullptr);
        controller.SetEditModel(nullptr);
    }
}

// The DTM repeats its status notice whenever it starts or stops talking to the device, also for
// the reads a refresh asks for: only a notice whose state differs from the last one refreshes
// the active view (a refresh on every notice would read the device without end).
TEST_F(OnlineRefresh, OnlyAChangedStateRefreshesTheActiveView)
{
    controller.LoadLayout(
        L"<UILayoutDescription><ApplicationArea><GenericView viewId='1' layoutManager='SingleColumnLayout'>"
        L"<FdtTextControl controlId='1' tag='42' label='a'/></GenericView></ApplicationArea></UILayoutDescription>");
    controller.ActivateView(1);
    quillon::test::PumpPending();
    const std::pair<std::wstring, bool> rows[] = {
        {L"<DTMInfo state='Online'/>", true},
        {L"<DTMInfo state='Online'/>", false},
        {L"<DTMInfo isCommunicating='1'/>", false},
        {L"<DTMInfo state='CommunicationSet'/>", true},
        {L"<DTMInfo state='CommunicationSet'/>", false},
        {L"<DTMInfo state='Online'/>", true},
    };
    for (const auto& [notice, refreshes] : rows) {
        dtm->calls.clear();
        online.OnUpdateUI(1, notice);
        const bool refreshed = std::find(dtm->calls.begin(), dtm->calls.end(), L"view data") != dtm->calls.end();
        EXPECT_EQ(refreshed, refreshes) << WideToUtf8(notice);
    }
}

// Notice 131 re-evaluates the views' states whatever its text: the status area's summary shows
// the worst view again.
TEST_F(OnlineRefresh, TheViewStatesNoticeReevaluatesTheStatesWhateverItsText)
{
    CStatusArea status;
    controller.SetStatusArea(&status);
    std::unique_ptr<IApplicationView> invalid = std::make_unique<uishelltest::CountingView>(7, 4);
    controller.AddView(7, invalid);
    for (const std::wstring text : {L"", L"<UILayoutDescription/>", L"<not a document"}) {
        status.SetValueState(3);
        online.OnUpdateUI(131, text);
        EXPECT_EQ(status.GetValueState(), 1) << WideToUtf8(text) << ": an invalid modified view";
    }
    controller.RemoveView(7);
    controller.SetStatusArea(nullptr);
}

class MethodsFinish : public methodsmodeltest::EditModelMethodsTest {};

// The consistency upload that ends while a method or edit action runs builds nothing: the user
// interface built at the start stands, the method's page stays in front, and the method's end
// gives the user's view back as it was instead of a view built anew. Without a method its end
// builds the user interface.
TEST_F(MethodsFinish, AConsistencyUploadEndingWhileAMethodRunsBuildsNothing)
{
    struct Case {
        bool methodRunning;
        int layoutsAtTheUploadsEnd;
    };
    for (const Case c : {Case{false, 1}, Case{true, 0}}) {
        SCOPED_TRACE(c.methodRunning);
        if (c.methodRunning) {
            ASSERT_TRUE(Press(20008, L"resetSensor"));
        }
        const int before = fake->layouts;
        model.OnUpdateUI(141, L"");
        model.OnUpdateUI(140, L"100");
        model.OnUpdateUI(142, L"success");
        EXPECT_EQ(fake->layouts - before, c.layoutsAtTheUploadsEnd);
        EXPECT_EQ(model.IsMethodRunning(), c.methodRunning);
        model.OnUpdateUI(5001, L"");
        EXPECT_FALSE(model.IsMethodRunning());
        EXPECT_EQ(fake->layouts - before, c.layoutsAtTheUploadsEnd) << "nothing replayed at the method's end";
        EXPECT_TRUE(CloseEnabled());
    }
}

// Departs from the rule that every answer but Cancel to the question about invalid modifications
// discards them and closes: a question that ended without a button keeps the control open, as
// Cancel does and as the question about valid modifications does, so that nothing the user
// entered is thrown away unasked (Cancel still closes at once).
TEST(OfflineCloseFinish, AnInvalidModificationsQuestionEndedWithoutAButtonKeepsTheControlOpen)
{
    offlinemodeltest::Bound<offlinemodeltest::DialogDtm> bound;
    bound.record.answer = MessageAnswer::NoButton;
    bound.controller.navigation.overallState = 7;
    bound.controller.actions.enabled[200] = 0;
    EXPECT_FALSE(bound.model.CanClose());
    EXPECT_EQ(bound.record.questions,
              std::vector<std::wstring>{
                  L"2 OFFLINEUI_MSGBOX_TITLE OFFLINE_UI_CLOSE_WITH_INVALID_AND_VALID_MODIFICATIONS 2 4"});
    EXPECT_TRUE(bound.record.calls.empty()) << "the working copy stays";
    EXPECT_EQ(bound.Enabled(200), 1) << "Cancel is offered again";
}

}  // namespace
}  // namespace editmodelfinishtest
