// The set-up the online edit model's tests share: the areas the model drives, created in the
// control's order and wired to the controller, a fake DTM whose texts the text provider asks
// for, and the online edit model bound to both. Kept in one place so that the tests start the
// model the same way the control does.
#pragma once

#include <gtest/gtest.h>

#include "tests/ui/shell/AreaTestSupport.h"
#include "ui/edit/EditModel.h"
#include "ui/shell/ActionArea.h"
#include "ui/shell/StatusArea.h"
#include "ui/shell/ToolbarArea.h"

namespace uiareastest {

template <class Fake = uishelltest::FakeControlDtm>
class OnlineModelAreaTest : public AreaTest {
protected:
    // Creates the status area (when `withStatus`), the action area and the toolbar, in that order.
    void CreateAreas(bool withStatus)
    {
        controller.SetEditModel(nullptr);
        if (withStatus) {
            status.SetTextProvider(&texts);
            ASSERT_NE(status.Create(parent), nullptr);
        }
        ASSERT_NE(actions.Create(parent), nullptr);
        toolbar.SetTextProvider(&texts);
        ASSERT_NE(toolbar.Create(parent), nullptr);
    }
    void WireAreas(bool withStatus)
    {
        actions.SetController(&controller);
        if (withStatus) controller.SetStatusArea(&status);
        controller.SetActionArea(&actions);
        controller.SetToolbarArea(&toolbar);
    }
    // The DTM the model talks to; its base services give the texts.
    void UseDtm(ComPtr<Fake> made)
    {
        fake = std::move(made);
        fake.As(dtm);
        ComPtr<IDTMBaseServices> services;
        dtm.As(services);
        texts.BindBaseServices(services.get());
    }
    void BindModel()
    {
        model.SetContext(&controller, &texts, dtm.get(), L"online-1", L"QuillonOnline.UICtrl");
        controller.SetEditModel(&model);
    }
    void TearDown() override
    {
        model.Detach();
        controller.DetachAll();
        AreaTest::TearDown();
    }

    CStatusArea status;
    CActionArea actions;
    CToolbarArea toolbar;
    ComPtr<IDtm> dtm;
    ComPtr<Fake> fake;
    CEditModel model;
};

}  // namespace uiareastest
