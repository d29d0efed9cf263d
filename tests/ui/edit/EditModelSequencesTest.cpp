// The online control's Close button around a device method, as the action area hears it: while
// the method runs the area is locked and a click reaches nobody (no question, no close); the
// method's end gives the button back, and its click reaches the area as the button's command and
// asks the frame to close.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/ui/UserInterface.h"
#include "tests/platform/ui/MessageRecorder.h"
#include "tests/ui/edit/MethodsModelFixture.h"

namespace editmodelsequencestest {
namespace {

using quillon::test::Command;
using quillon::test::ExpectSequence;
using quillon::test::MessageRecorder;

class CloseSequence : public methodsmodeltest::EditModelMethodsTest {
protected:
    bool ClickClose() { return quillon::test::ClickMiddle(actions.GetActionWindow(400)); }
};

TEST_F(CloseSequence, TheLockedCloseButtonTakesNoClickUntilTheMethodsEnd)
{
    ASSERT_TRUE(Press(20008, L"resetSensor"));
    ASSERT_TRUE(model.IsMethodRunning());
    MessageRecorder area(actions.GetWindow());
    // The command of the Close button, whatever control id the area gave it.
    const auto close = static_cast<UINT_PTR>(GetDlgCtrlID(actions.GetActionWindow(400)));
    ExpectSequence(area, {
                             {"click Close while the method runs", [&] { return ClickClose(); }, {}},
                             {"the method's page",
                              [&] {
                                  model.OnUpdateUI(5000, L"<MethodPage><Response/></MethodPage>");
                                  return model.IsMethodRunning();
                              },
                              {}},
                             {"click Close on the page", [&] { return ClickClose(); }, {}},
                             {"the method's end",
                              [&] {
                                  model.OnUpdateUI(5001, L"");
                                  return !model.IsMethodRunning() && CloseEnabled();
                              },
                              {}},
                             {"click Close", [&] { return ClickClose(); }, {Command(BN_CLICKED, close)}},
                             {"click the Close button it disabled", [&] { return ClickClose(); }, {}},
                         });
    EXPECT_TRUE(fake->questions.empty()) << "no click reached the model while the method ran";
    EXPECT_EQ(Count(L"CloseRequest"), 1u);
    EXPECT_TRUE(fake->responses.empty()) << "no click went to the method's page either";
}

}  // namespace
}  // namespace editmodelsequencestest
