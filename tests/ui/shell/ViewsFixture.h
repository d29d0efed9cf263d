// A control's window tree as the views see it, without the control object: a host window that
// reflects its children's notifications, the splitter with the navigation tree, and the
// controller wired to them and to an edit model that may refuse a change of view.
#pragma once

#include <gtest/gtest.h>

#include "platform/atl/WindowImpl.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/shell/FakeControlDtm.h"
#include "tests/ui/shell/ShellTestDoubles.h"
#include "ui/shell/FdtSplitterWindow.h"
#include "ui/shell/NavigationArea.h"
#include "ui/shell/ResourceLibrary.h"
#include "ui/shell/UIController.h"

namespace uiviewstest {

class Host : public CWindowImpl<Host> {
public:
    BEGIN_MSG_MAP(Host)
    REFLECT_NOTIFICATIONS()
    END_MSG_MAP()
};

class ViewsEditModel : public uishelltest::RecordingEditModel {
public:
    bool OnViewChanging(CViewChangingEvent& event) override
    {
        changes.emplace_back(event.GetOldViewId(), event.GetNewViewId());
        if (refuse) event.SetAllowed(false);
        return true;
    }
    bool refuse = false;
    std::vector<std::pair<int, int>> changes;
};

class ViewsFixture : public quillon::test::CountedControls {
protected:
    // The icons the views and the tree show, from the source tree's resource library.
    static ResourceSet Icons()
    {
        ResourceSet set{uishelltest::SourceResourceLibrary(), {}};
        for (int id = 1; id <= 45; ++id) set.icons.push_back({id, id, 16});
        return set;
    }
    void SetUp() override
    {
        AddRefResources(Icons());
        CountedControls::SetUp();
        MoveWindow(parent, 0, 0, 600, 400, TRUE);
        RECT all{0, 0, 600, 400};
        host.Create(parent, all, nullptr, WS_CHILD | WS_VISIBLE);
        splitter.Create(host.m_hWnd, all, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT);
        navigation.Create(
            splitter.m_hWnd,
            WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
            0);
        splitter.SetSplitterPane(SPLIT_PANE_LEFT, navigation.GetWindow());
        splitter.SetSplitterPos(150);
        controller.SetSplitter(&splitter);
        controller.SetNavigationArea(&navigation);
        controller.SetEditModel(&model);
        navigation.SetController(&controller);
    }
    void TearDown() override
    {
        controller.DetachAll();
        controller.SetNavigationArea(nullptr);
        navigationArea.reset();
        CountedControls::TearDown();
        ReleaseResources();
    }
    HWND Tree() const { return navigation.GetWindow(); }
    HTREEITEM Selected() const
    {
        return reinterpret_cast<HTREEITEM>(SendMessageW(Tree(), TVM_GETNEXTITEM, TVGN_CARET, 0));
    }
    void Select(HTREEITEM item) { SendMessageW(Tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item)); }

    Host host;
    CFdtSplitterWindow splitter;
    // Gone before the counts are compared: the tree's image list goes with the area.
    std::unique_ptr<CNavigationArea> navigationArea = std::make_unique<CNavigationArea>();
    CNavigationArea& navigation = *navigationArea;
    CUIController controller;
    ViewsEditModel model;
};

}  // namespace uiviewstest
