// The online edit model with its areas, on a DTM that runs device methods, counts the layouts it
// is asked for and needs no upload: the user interface is built at once, and a method button
// starts a method.
#pragma once

#include <algorithm>
#include <string>

#include "tests/ui/edit/OnlineModelAreaTest.h"
#include "ui/edit/EditModel.h"
#include "ui/shell/ActionArea.h"
#include "ui/shell/UIEvents.h"

namespace methodsmodeltest {

using uishelltest::LayoutCountingDtm;

inline const std::wstring kCloseText = L"##ONLINEUI_CANNOT_CLOSE_UI";

class EditModelMethodsTest : public uiareastest::OnlineModelAreaTest<LayoutCountingDtm> {
protected:
    void SetUp() override
    {
        AreaTest::SetUp();
        CreateAreas(false);
        WireAreas(false);
        auto made = ComPtr<LayoutCountingDtm>(new LayoutCountingDtm());
        // A device that needs no upload: the user interface is built at once.
        made->items = {{L"IsIdentityCheckNeeded", L"0"}, {L"IsConsistencyUploadNeeded", L"0"}};
        UseDtm(made);
        BindModel();
        model.Init();
        controller.SetUserLevel(L"observer");
    }
    bool Press(int actionId, const std::wstring& text = L"")
    {
        CActionEventImpl press(actionId);
        press.SetActionText(text);
        return controller.DispatchEvent(press);
    }
    std::size_t Count(const std::wstring& call) const
    {
        return std::count(fake->calls.begin(), fake->calls.end(), call);
    }
    bool CloseEnabled() { return IsWindowEnabled(actions.GetActionWindow(400)) != FALSE; }
};

}  // namespace methodsmodeltest
