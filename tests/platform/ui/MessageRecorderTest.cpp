// The message-sequence recorder over a check box: the table of inputs with the notices the parent
// hears, a mismatch reported as the whole table, and the parent's own procedure kept and restored.
#include <gtest/gtest-spi.h>

#include "tests/platform/ui/MessageRecorder.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

// A window procedure is a plain function without an object, so its count lives outside the fixture
// and SetUp clears it for each test.
int parentCalls = 0;

LRESULT CountingParent(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) ++parentCalls;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class MessageRecorderTest : public CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        // Goes in before any recorder is made, so this is the procedure a recorder keeps, calls
        // and later puts back.
        SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(CountingParent));
        parentCalls = 0;
        box = Make(WC_BUTTON, BS_AUTOCHECKBOX, RECT{10, 10, 160, 30});
        SetWindowTextW(box, L"Alarm latched");
        PumpPending();
    }
    Step Click(const char* input, std::vector<Heard> heard)
    {
        return {input, [this] { return ui::SimulateClick(box, POINT{8, 10}) != FALSE; }, std::move(heard)};
    }
    Step SetCheck(const char* input)
    {
        // The comma drops the message's result, so the step always counts as given. Setting the
        // check by message sends the parent no BN_CLICKED.
        return {input, [this] { return SendMessageW(box, BM_SETCHECK, BST_CHECKED, 0), true; }, {}};
    }

    HWND box = nullptr;
};

TEST_F(MessageRecorderTest, EachInputMeetsTheNoticesExpectedOfIt)
{
    {
        // The inner block ends the recorder's life before the procedure is read back below.
        MessageRecorder recorder(parent);
        ExpectSequence(recorder, {Click("click", {Command(BN_CLICKED, 5)}), SetCheck("set the check"),
                                  Click("click again", {Command(BN_CLICKED, 5)})});
        // The two clicks send one WM_COMMAND each and the set check none, which makes 2.
        EXPECT_EQ(parentCalls, 2) << "the parent's own procedure hears every message";
    }
    EXPECT_EQ(GetWindowLongPtrW(parent, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(CountingParent))
        << "the recorder gives the procedure back";
}

TEST_F(MessageRecorderTest, AMismatchFailsWithTheWholeTable)
{
    MessageRecorder recorder(parent);
    // The click expects nothing but hears BN_CLICKED, which is 0. The macro wants exactly one
    // failure, which the single comparison of all rows gives.
    EXPECT_NONFATAL_FAILURE(ExpectSequence(recorder, {Click("click", {}), SetCheck("set the check")}),
                            "click: [WM_COMMAND code 0 id 5]");
}

}  // namespace
}  // namespace quillon::test
