// What the area tests share: a shown frame window for an area, the control library's icons by
// number, a controller with an edit model that records the events and help requests reaching
// it, and the check that an area leaves no window, GDI object or widget behind.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/shell/FakeControlDtm.h"
#include "ui/edit/EditModelBase.h"
#include "ui/shell/ResourceLibrary.h"
#include "ui/shell/TextProvider.h"
#include "ui/shell/UIController.h"
#include "ui/shell/UIEvents.h"

namespace uiareastest {

class RecordingModel : public CEditModelBase2 {
public:
    void Init() override {}
    bool OnAction(CActionEvent& event) override
    {
        actions.emplace_back(event.GetActionId(), event.GetButtonState());
        return true;
    }
    bool OnStatusAreaEvent(CStatusAreaEvent& event) override
    {
        statusEvents.emplace_back(event.GetItemId(), event.GetItemValue());
        return true;
    }
    void ShowHelp(int viewId, unsigned long helpContextId) override { helps.emplace_back(viewId, helpContextId); }

    std::vector<std::pair<int, int>> actions;
    std::vector<std::pair<int, int>> statusEvents;
    std::vector<std::pair<int, unsigned long>> helps;
};

// The icons of the online library, from the source tree.
inline ResourceSet OnlineIcons()
{
    ResourceSet set{uishelltest::SourceResourceLibrary(), {}};
    for (int id = 1; id <= 45; ++id) set.icons.push_back({id, id, 16});
    set.icons.push_back({46, 201, 32});
    return set;
}

class AreaTest : public quillon::test::CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        MoveWindow(parent, 0, 0, 600, 400, TRUE);
        AddRefResources(OnlineIcons());
        controller.SetEditModel(&model);
        model.SetContext(&controller, nullptr, nullptr, L"", L"");
    }
    void TearDown() override
    {
        DestroyWindow(parent);
        quillon::test::PumpPending();
        ReleaseResources();
        CountedControls::TearDown();
    }

    CUIController controller;
    RecordingModel model;
    CTextProvider texts;
};

}  // namespace uiareastest
