// A view's summary of its controls' states: the worst state with the tag of the first control
// that has it, a state outside 1 to 5 as none, and a notice to the controller only when the
// state changed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/ui/shell/ShellTestDoubles.h"
#include "ui/controls/FdtControlBase.h"
#include "ui/shell/GenericApplicationView.h"
#include "ui/shell/UIController.h"

namespace uiviewstest {
namespace {

// A control without windows whose state kind the test sets.
class StateControl : public CFdtControlBase {
public:
    // The tag follows from the id, so the second control added is "tag2" and a case can name the
    // control it expects.
    StateControl(int id, int kind) : CFdtControlBase(id, nullptr, nullptr)
    {
        SetTag(L"tag" + std::to_wstring(id));
        m_stateKind = kind;
    }
    // Only stores the kind; the view takes notice at its next RecomputeState.
    void SetStateKind(int kind) { m_stateKind = kind; }
    void Create() override {}
    void DestroyWindows() override {}
    void SetLabelText(const std::wstring&) override {}
    std::wstring GetTypeName() const override { return L"StateControl"; }
    void ApplyEnabled() override {}
    void GetSize(int& width, int& height) const override { width = height = 0; }
    void GetPosition(int& x, int& y) const override { x = y = 0; }
    void Move(int, int) override {}
};

class StateNoticeModel : public uishelltest::RecordingEditModel {
public:
    // Keeps each notice in order, so a repeated or missing one shows in the list.
    void OnViewStateChanged(int viewId) override { stateNotices.push_back(viewId); }
    std::vector<int> stateNotices;
};

class ViewSummary : public testing::Test {
protected:
    void SetUp() override
    {
        // A notice travels from the view through the controller to this model, so all three are
        // linked before any state is computed. The id 12 is what arrives in it.
        controller.SetEditModel(&model);
        view.SetViewId(12);
        view.SetController(&controller);
    }
    // The controls get the ids 1, 2, ... in the order of the kinds.
    std::vector<StateControl*> Add(const std::vector<int>& kinds)
    {
        std::vector<StateControl*> added;
        for (const int kind : kinds) {
            auto control = std::make_unique<StateControl>(static_cast<int>(added.size()) + 1, kind);
            added.push_back(control.get());
            // AddControl is given a variable of the interface's pointer type. That variable ends
            // with each pass, so the raw pointers returned stay usable only because the view takes
            // the control over.
            std::unique_ptr<IFdtControl> owned = std::move(control);
            view.AddControl(owned);
        }
        return added;
    }

    // Members are destroyed in reverse order, so the view goes first, while the controller and the
    // model it points to still exist.
    StateNoticeModel model;
    CUIController controller;
    CGenericApplicationView view;
};

struct SummaryCase {
    std::vector<int> kinds;
    int state;
    std::wstring tag;
};

TEST_F(ViewSummary, TheWorstStateWithTheTagOfItsFirstControl)
{
    // In {4, 2, 4} the first and third controls share the worst state, and the first gives its
    // tag. In {6} the only state is out of range, so the summary is state 0 with an empty tag.
    const SummaryCase cases[] = {
        {{2, 4}, 4, L"tag2"}, {{4, 2, 4}, 4, L"tag1"}, {{1, 5, 3}, 5, L"tag2"}, {{6}, 0, L""}, {{0, 0}, 0, L""},
        {{}, 0, L""},         {{3, 1}, 3, L"tag1"},
    };
    for (const SummaryCase& c : cases) {
        // A new view for each case, so that no controls or state carry over from the one before.
        CGenericApplicationView fresh;
        fresh.SetViewId(12);
        fresh.SetController(&controller);
        for (std::size_t i = 0; i < c.kinds.size(); ++i) {
            std::unique_ptr<IFdtControl> control = std::make_unique<StateControl>(static_cast<int>(i) + 1, c.kinds[i]);
            fresh.AddControl(control);
        }
        fresh.RecomputeState(0);
        const ViewSummarizedInfo summary = fresh.GetSummary();
        EXPECT_EQ(summary.state, c.state) << testing::PrintToString(c.kinds);
        EXPECT_EQ(summary.tag, c.tag) << testing::PrintToString(c.kinds);
        EXPECT_EQ(fresh.GetState(), c.state);
        // The view id is checked only when a state was found.
        if (c.state != 0) {
            EXPECT_EQ(summary.viewId, 12u);
        }
    }
}

TEST_F(ViewSummary, OnlyAChangedStateIsTold)
{
    const std::vector<StateControl*> controls = Add({2, 4});
    // The state goes from none to 4, the worse of 2 and 4, which gives the first notice for view
    // 12.
    view.RecomputeState(1);
    EXPECT_EQ(model.stateNotices, std::vector<int>{12});
    view.RecomputeState(2);
    EXPECT_EQ(model.stateNotices, std::vector<int>{12}) << "the state did not change";
    // Both controls are now at 2, so the view's state falls from 4 to 2; an improvement is told
    // just like a worsening.
    controls[1]->SetStateKind(2);
    view.RecomputeState(2);
    EXPECT_EQ(model.stateNotices, (std::vector<int>{12, 12}));
    EXPECT_EQ(view.GetState(), 2);
    // With both kinds outside 1 to 5 the state goes from 2 to 0, and this return to none is the
    // third notice.
    controls[0]->SetStateKind(6);
    controls[1]->SetStateKind(6);
    view.RecomputeState(1);
    EXPECT_EQ(view.GetState(), 0);
    EXPECT_EQ(model.stateNotices.size(), 3u);
    // The state is still 0, so the count stays at three.
    view.RecomputeState(1);
    EXPECT_EQ(model.stateNotices.size(), 3u);
}

}  // namespace
}  // namespace uiviewstest
