// A program of its own, so that the automatic ids start where a freshly loaded library starts.
#include <gtest/gtest.h>

#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/controls/ControlsTestDoubles.h"
#include "ui/controls/FdtControlFactory.h"
#include "ui/shell/UIController.h"

namespace uicontrolidtest {
namespace {

class AutomaticControlId : public quillon::test::CountedControls {};

TEST_F(AutomaticControlId, CountsFrom20000InAFreshLibrary)
{
    uicontrolstest::RecordingView view(parent);
    CUIController controller;
    auto make = [&](const wchar_t* xml) {
        return CFdtControlFactory::Instance().CreateControl(uicontrolstest::Element(xml), &view, &controller, nullptr);
    };
    const auto first = make(L"<FdtTextControl/>");
    const auto given = make(L"<FdtTextControl controlId='77'/>");
    const auto second = make(L"<FdtCaptionControl controlId='0'/>");
    EXPECT_EQ(first->GetControlId(), 20000);
    EXPECT_EQ(given->GetControlId(), 77);
    EXPECT_EQ(second->GetControlId(), 20001);
}

}  // namespace
}  // namespace uicontrolidtest
