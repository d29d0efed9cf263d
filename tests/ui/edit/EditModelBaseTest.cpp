#include <gtest/gtest.h>

#include "platform/com/ComError.h"
#include "platform/com/ComObject.h"
#include "tests/support/NullDtm.h"
#include "tests/ui/shell/FakeControlDtm.h"
#include "ui/edit/EditModelBase.h"
#include "ui/shell/IApplicationView.h"
#include "ui/shell/StatusArea.h"
#include "ui/shell/UIController.h"
#include "ui/shell/UIEvents.h"

namespace uieditttest {
namespace {

class BareDtm : public quillon::test::NullDtm<BareDtm> {};

// A DTM whose query for its base services fails otherwise than by not offering them.
class FailingDtm : public quillon::test::NullDtm<FailingDtm> {
public:
    // Only the query for the base services is changed; all others go to the base, so the object
    // still works as a DTM up to that point.
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (riid != IDTMBaseServices::iid) return NullDtm::QueryInterface(riid, object);
        *object = nullptr;
        // Deliberately not E_NOINTERFACE, the code by which COM says an interface is not offered.
        // The model has to tell the two apart: one means no services, the other is an error to
        // raise.
        return E_FAIL;
    }
};

// Opens the held services and the close request to the tests. OnAction answers true so that a true
// result from OnUIEvent shows that the action operation was the one called.
class MinimalModel : public CEditModelBase2 {
public:
    void Init() override {}
    bool OnAction(CActionEvent&) override { return true; }
    bool HoldsServices() const { return m_baseServices != nullptr; }
    void Close() { RequestFrameClose(); }
};

// Only GetState carries information; the other members are there to satisfy the interface.
class StateView : public IApplicationView {
public:
    explicit StateView(int state) : state_(state) {}
    unsigned long GetViewId() const override { return 0; }
    HWND GetWindow() const override { return nullptr; }
    bool IsActive() const override { return false; }
    void Activate() override {}
    void Deactivate() override {}
    void UpdateFromViewData(const std::wstring&) override {}
    void SetController(IUIController*) override {}
    bool GetScrollOffset(POINT&) const override { return true; }
    void SetScrollOffset(POINT) override {}
    void SetTooltip(HWND, const std::wstring&) override {}
    void RemoveTooltip(HWND) override {}
    void RecomputeState(unsigned long) override {}
    int GetState() const override { return state_; }
    void OnUpdateUI(int, const std::wstring&) override {}
    std::wstring GetListOfControls() const override { return L""; }
    void RefreshControlsEnabled() override {}
    void DetachHostedDialogs() override {}
    ViewSummarizedInfo GetSummary() const override { return {}; }

private:
    int state_;
};

// The base services are held when the DTM offers them; a DTM that does not leaves them empty,
// also after a binding to one that did; any other failure of the query reaches the caller.
TEST(EditModelBase, TheDtmsServicesAreHeldOnlyWhenOffered)
{
    // Kept by its concrete type because the test reads its call list; the model gets it through
    // the IDtm pointer queried below. These smart pointers must outlive the table, which holds raw
    // pointers.
    const ComPtr<uishelltest::FakeControlDtm> offering = uishelltest::MakeFakeDtm();
    ComPtr<IDtm> withServices;
    offering.As(withServices);
    ComPtr<IDtm> bare(new BareDtm());
    ComPtr<IDtm> failing(new FailingDtm());
    struct Case {
        const char* name;
        IDtm* before;
        IDtm* dtm;
        bool held;
        HRESULT raised;
    };
    const Case cases[] = {
        {"offered", nullptr, withServices.get(), true, S_OK},
        {"not offered", nullptr, bare.get(), false, S_OK},
        {"not offered after offered", withServices.get(), bare.get(), false, S_OK},
        {"query fails", nullptr, failing.get(), false, E_FAIL},
    };
    // A fresh controller and model for each row, so that a binding can only be left over where the
    // row asks for one through before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CUIController controller;
        MinimalModel model;
        if (c.before) model.SetContext(&controller, nullptr, c.before, L"invoke", L"QuillonOnline.UICtrl");
        HRESULT raised = S_OK;
        try {
            model.SetContext(&controller, nullptr, c.dtm, L"invoke", L"QuillonOnline.UICtrl");
        } catch (const _com_error& error) {
            raised = error.Error();
        }
        EXPECT_EQ(raised, c.raised);
        EXPECT_EQ(model.HoldsServices(), c.held);
        // The fake is shared by all rows and may have recorded calls during binding; cleared here,
        // the list shows only what Close does.
        offering->calls.clear();
        model.Close();
        // Checks behaviour as well as the pointer: in the row bound first to the offering DTM and
        // then to the bare one, a recorded CloseRequest would mean the first DTM's services were
        // still in use.
        EXPECT_EQ(offering->calls, c.held ? std::vector<std::wstring>{L"CloseRequest"} : std::vector<std::wstring>{});
        model.Detach();
        EXPECT_FALSE(model.HoldsServices()) << "let go with the DTM";
    }
}

// Takes the two conditions one at a time: maintenance without the lock may not edit, with the lock
// it may, and an observer may not even with the lock. The answer follows the controller's current
// state without a new SetContext.
TEST(EditModelBase, EditingNeedsTheLockAndMoreThanObserver)
{
    CUIController controller;
    MinimalModel model;
    model.SetContext(&controller, nullptr, nullptr, L"", L"");
    controller.SetUserLevel(L"maintenance");
    EXPECT_FALSE(model.IsEditAllowed());
    controller.SetDataSetLocked(true);
    EXPECT_TRUE(model.IsEditAllowed());
    controller.SetUserLevel(L"observer");
    EXPECT_FALSE(model.IsEditAllowed());
}

TEST(EditModelBase, EventsGoToTheOperationOfTheirKind)
{
    MinimalModel model;
    CActionEventImpl action(400);
    CStatusAreaEventImpl status(6);
    CViewChangingEventImpl changing(-1, 3);
    // The true comes from MinimalModel's OnAction; the other two kinds reach the base's own
    // operations, which answer false. No context is set, so routing and CanClose must work without
    // a controller.
    EXPECT_TRUE(model.OnUIEvent(action));
    EXPECT_FALSE(model.OnUIEvent(status));
    EXPECT_FALSE(model.OnUIEvent(changing));
    EXPECT_TRUE(model.CanClose());
}

TEST(EditModelBase, SummaryIndicatorOfTheWorstView)
{
    // States 3, 4 and 5 map to 2, 1 and 0, so a worse state gives a lower code; the remaining
    // states, -1 included, give 3, the cleared pane.
    const std::pair<int, int> cases[] = {{3, 2}, {4, 1}, {5, 0}, {0, 3}, {1, 3}, {2, 3}, {-1, 3}};
    for (const auto& [state, code] : cases) EXPECT_EQ(CEditModelBase::SummaryIndicator(state), code) << state;

    CUIController controller;
    CStatusArea status;
    controller.SetStatusArea(&status);
    MinimalModel model;
    model.SetContext(&controller, nullptr, nullptr, L"", L"");
    model.OnViewStateChanged(0);
    EXPECT_EQ(status.GetValueState(), 3);  // no views: the pane is cleared
    for (int id : {1, 2, 3}) {
        // The worst state sits on the middle view, so a summary that took only the first or the
        // last view would give 2 instead of 1.
        std::unique_ptr<IApplicationView> view = std::make_unique<StateView>(id == 2 ? 4 : 3);
        controller.AddView(id, view);
    }
    // The id passed belongs to a view in state 3, yet the pane must show 1 for the 4 of view 2:
    // the change of one view triggers a summary over all of them.
    model.OnViewStateChanged(1);
    EXPECT_EQ(status.GetValueState(), 1);
    // Done while the status area still exists; as a later local, it is destroyed before the
    // controller.
    controller.RemoveAllViews();
}

}  // namespace
}  // namespace uieditttest
