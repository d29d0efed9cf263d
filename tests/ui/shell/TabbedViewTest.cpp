// The tabbed view as the areas' neighbour sees it: a tab change deactivates the old page before
// it activates the new one and announces the new page; two rows of tabs push the page down.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/TabControl.h"
#include "tests/ui/shell/AreaTestSupport.h"
#include "tests/ui/shell/ShellTestDoubles.h"
#include "ui/shell/TabbedApplicationView.h"

namespace uiareastest {
namespace {

// Collects one log from the pages and the model, so that the order of calls on different objects
// can be compared as a single sequence. It outlives the single test, and the fixture therefore
// empties it in SetUp. The fixture builds a real tabbed view, adds pages with windows of their own
// and imitates a user's tab change. The layout test measures the tabs at run time and derives the
// page's expected place from them.
std::vector<std::string> steps;

// A page with a window of its own that writes down when it is activated and deactivated.
class RecordingPage : public uishelltest::CountingView {
public:
    RecordingPage(unsigned long id, HWND window) : CountingView(id, 0, window) {}
    void Activate() override
    {
        steps.push_back("activate " + std::to_string(GetViewId()));
        CountingView::Activate();
    }
    void Deactivate() override
    {
        steps.push_back("deactivate " + std::to_string(GetViewId()));
        CountingView::Deactivate();
    }
};

class AnnouncedModel : public RecordingModel {
public:
    bool OnViewActivated(CViewActivatedEvent& event) override
    {
        steps.push_back("announced " + std::to_string(event.GetViewId()));
        return true;
    }
};

class TabbedViewTest : public AreaTest {
protected:
    void SetUp() override
    {
        AreaTest::SetUp();
        steps.clear();
        controller.SetEditModel(&announced);
        ASSERT_NE(view.Create(parent), nullptr);
        view.SetController(&controller);
        MoveWindow(view.m_hWnd, 0, 0, 400, 300, TRUE);
    }
    void AddPages(int count, const std::wstring& caption)
    {
        for (int i = 1; i <= count; ++i) {
            HWND window = CreateWindowExW(0, WC_STATIC, L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, view.m_hWnd, nullptr,
                                          nullptr, nullptr);
            // The ids start at 1 in each call, so page id n sits at tab index n - 1 after the
            // first call, and a second call repeats ids already in use.
            view.AddPage(caption + std::to_wstring(i), std::make_unique<RecordingPage>(i, window));
        }
    }
    void PickTab(int index)
    {
        HWND tabs = view.GetTabControl().m_hWnd;
        // TCM_SETCURSEL moves the selection without sending TCN_SELCHANGE, so the notification is
        // sent to the view by hand; without it the view would not learn of the change.
        SendMessageW(tabs, TCM_SETCURSEL, static_cast<WPARAM>(index), 0);
        NMHDR change{tabs, 0, TCN_SELCHANGE};
        SendMessageW(view.m_hWnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&change));
    }

    void TearDown() override
    {
        controller.SetEditModel(nullptr);
        // The view and its pages go before the base fixture is torn down, and only after the
        // controller has let go of the announcing model. The reference `view` must not be used
        // from here on.
        owned.reset();
        AreaTest::TearDown();
    }

    AnnouncedModel announced;
    std::unique_ptr<CGenericTabbedApplicationView> owned = std::make_unique<CGenericTabbedApplicationView>();
    // Initialised from `owned`, so it has to be declared after it.
    CGenericTabbedApplicationView& view = *owned;
};

TEST_F(TabbedViewTest, TabChangeDeactivatesTheOldPageBeforeActivatingTheNew)
{
    AddPages(3, L"Page ");
    view.Activate();
    EXPECT_EQ(steps.front(), "activate 1");
    steps.clear();
    PickTab(2);
    EXPECT_EQ(steps, (std::vector<std::string>{"deactivate 1", "activate 3", "announced 3"}));
    const auto& pages = view.GetTabControl().GetPages();
    // The style bit is read because IsWindowVisible would also depend on the parent windows being
    // visible.
    EXPECT_EQ(GetWindowLongPtrW(pages[0]->GetWindow(), GWL_STYLE) & WS_VISIBLE, 0);
    EXPECT_EQ(GetWindowLongPtrW(pages[2]->GetWindow(), GWL_STYLE) & WS_VISIBLE, WS_VISIBLE);
    steps.clear();
    view.Deactivate();
    EXPECT_EQ(steps, (std::vector<std::string>{"deactivate 3"}));
}

TEST_F(TabbedViewTest, TwoRowsOfTabsPushThePageDown)
{
    HWND tabs = view.GetTabControl().m_hWnd;
    SetWindowLongPtrW(tabs, GWL_STYLE, GetWindowLongPtrW(tabs, GWL_STYLE) | TCS_MULTILINE);
    AddPages(1, L"Sensor trim ");
    MoveWindow(view.m_hWnd, 0, 0, 400, 300, TRUE);
    RECT tab{};
    SendMessageW(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tab));
    const LONG h = tab.bottom - tab.top;
    ASSERT_EQ(SendMessageW(tabs, TCM_GETROWCOUNT, 0, 0), 1);
    RECT page{};
    HWND first = view.GetTabControl().GetPages()[0]->GetWindow();
    GetWindowRect(first, &page);
    MapWindowPoints(nullptr, tabs, reinterpret_cast<POINT*>(&page), 2);
    // The page starts 5 pixels below the tab row: with tabs 20 high its top would be at 25.
    EXPECT_EQ(page.top, 5 + h);
    EXPECT_EQ(page.left, 3);

    AddPages(4, L"Sensor trim ");
    // One pixel wider than before, because a move to an unchanged size brings no WM_SIZE and so no
    // new layout.
    MoveWindow(view.m_hWnd, 0, 0, 401, 300, TRUE);
    ASSERT_EQ(SendMessageW(tabs, TCM_GETROWCOUNT, 0, 0), 2) << "the captions wrap into a second row";
    SendMessageW(tabs, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&tab));
    const LONG rowHeight = tab.bottom - tab.top;
    GetWindowRect(first, &page);
    MapWindowPoints(nullptr, tabs, reinterpret_cast<POINT*>(&page), 2);
    // Only the top moves with the second row, to 45 for rows 20 high; the bottom keeps its margin
    // of 3, so the page gets shorter.
    EXPECT_EQ(page.top, 5 + 2 * rowHeight);
    EXPECT_EQ(page.bottom, 300 - 3);
}

}  // namespace
}  // namespace uiareastest
