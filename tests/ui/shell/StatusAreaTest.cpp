// The status area: each code's icon and text or tooltip in its pane, the DTM's status notices,
// the communication icon blinking and clearing after the end, and the diagnostic pane's click.
#include <string>

#include "platform/ui/ProgressBar.h"
#include "platform/ui/StatusBar.h"
#include "tests/ui/shell/AreaTestSupport.h"
#include "ui/shell/StatusArea.h"
#include "ui/shell/UIUtilities.h"

namespace uiareastest {
namespace {

// Puts a status area into a test window, drives it by direct calls and by DTM notices, and reads
// the result back from the status bar control itself, so the checks cover what the window holds
// and not what the area remembers. SetUp links the area to the text provider and the controller
// and then creates its window. Clicks take the opposite way: from the control's notification
// through the area and the controller to the model, which records the events. The order of steps
// matters, as the panes keep their state within a test.
class StatusAreaTest : public AreaTest {
protected:
    void SetUp() override
    {
        AreaTest::SetUp();
        area.SetTextProvider(&texts);
        area.SetController(&controller);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests use the
        // window without checking it again.
        ASSERT_NE(area.Create(parent), nullptr);
    }
    HICON Icon(int pane) { return reinterpret_cast<HICON>(SendMessageW(area.GetWindow(), SB_GETICON, pane, 0)); }
    std::wstring Text(int pane)
    {
        // SB_GETTEXTW is given no buffer size, so a pane's text must fit 256 characters with its
        // terminating null.
        wchar_t text[256] = {};
        SendMessageW(area.GetWindow(), SB_GETTEXTW, pane, reinterpret_cast<LPARAM>(text));
        return text;
    }
    std::wstring Tip(int pane)
    {
        wchar_t text[256] = {};
        SendMessageW(area.GetWindow(), SB_GETTIPTEXTW, MAKEWPARAM(pane, 256), reinterpret_cast<LPARAM>(text));
        return text;
    }
    // The pane shows the icon of that number (0: none), the text and the tooltip.
    void ExpectPane(int pane, int icon, const std::wstring& text, const std::wstring& tip)
    {
        // The handles themselves are compared, so this holds only while GetResourceIcon answers
        // the same handle whenever it is asked for the same number.
        EXPECT_EQ(Icon(pane), icon ? GetResourceIcon(icon) : nullptr);
        EXPECT_EQ(Text(pane), text);
        EXPECT_EQ(Tip(pane), tip);
    }
    void Click(int pane)
    {
        NMMOUSE mouse;
        mouse.hdr.hwndFrom = area.GetWindow();
        mouse.hdr.code = NM_CLICK;
        // A status bar reports the index of the clicked pane in dwItemSpec, which lets the area
        // tell its diagnostic pane from the neighbours.
        mouse.dwItemSpec = static_cast<DWORD_PTR>(pane);
        // As the control reflects its children's notifications back to them.
        SendMessageW(area.GetWindow(), OCM_NOTIFY, 0, reinterpret_cast<LPARAM>(&mouse));
    }
    void Notice(const std::wstring& attributes) { area.OnUpdateUI(1, L"<DTMInfo " + attributes + L"/>"); }

    CStatusArea area;
};

TEST_F(StatusAreaTest, TenPanesWithTheirWidths)
{
    int edges[16] = {};
    ASSERT_EQ(SendMessageW(area.GetWindow(), SB_GETPARTS, 16, reinterpret_cast<LPARAM>(edges)), 10);
    // Each value is a right edge, so a width is the edge less the previous edge and the gap: pane
    // 1 is 146 - 120 - 2 = 24, pane 2 is 284 - 146 - 2 = 136. The -1 lets the last pane run to the
    // end of the bar.
    const int expected[] = {120, 146, 284, 310, 336, 362, 388, 530, 632, -1};  // gaps of 2
    for (int i = 0; i < 10; ++i) EXPECT_EQ(edges[i], expected[i]) << i;
    EXPECT_EQ(GetWindowLongPtrW(area.GetWindow(), GWL_STYLE) & SBARS_TOOLTIPS, SBARS_TOOLTIPS);
    EXPECT_EQ(GetParent(area.GetProgressBar()), area.GetWindow());
    EXPECT_FALSE(IsWindowVisible(area.GetProgressBar()));
    area.ShowProgress(true);
    EXPECT_TRUE(IsWindowVisible(area.GetProgressBar()));
    area.SetProgressRange(0, 50);
    area.SetProgressPos(10);
    // The offset call answers the position before the step: from 10 by 5 it returns 10, and the
    // bar itself then stands at 15, within its range of 0 to 50.
    EXPECT_EQ(area.OffsetProgressPos(5), 10);
    EXPECT_EQ(SendMessageW(area.GetProgressBar(), PBM_GETPOS, 0, 0), 15);
}

// A bar narrower than its panes and the free text together: the free text keeps the room it needs,
// taken from the hidden progress bar's pane and the text panes before it, each of which keeps an
// icon's room; with room enough the panes keep their widths.
TEST_F(StatusAreaTest, TheFreeTextKeepsTheRoomItNeedsInANarrowBar)
{
    const std::wstring text = L"Some values could not be read from the device (marked ?).";
    const int height = area.GetHeight();
    // At their full widths the panes before the free text end at 632, which would leave it about
    // 66 pixels of a bar 700 wide and about 166 of one 800 wide; at 2000 nothing has to shrink.
    for (const int width : {700, 800, 2000}) {
        MoveWindow(parent, 0, 0, width, 8 * height, TRUE);
        area.Move(0, 0, width, height, true);
        area.SetFreeText(text);
        RECT pane{};
        SendMessageW(area.GetWindow(), SB_GETRECT, CStatusArea::kFreeTextPane, reinterpret_cast<LPARAM>(&pane));
        EXPECT_GE(pane.right - pane.left, MeasureTextWidth(area.GetWindow(), text)) << width;
        int edges[16] = {};
        SendMessageW(area.GetWindow(), SB_GETPARTS, 16, reinterpret_cast<LPARAM>(edges));
        // The connection pane starts at the bar's left end, so its right edge is also its width;
        // 24 is the width the icon panes have in a wide bar.
        EXPECT_GE(edges[CStatusArea::kConnectionPane], 24) << width;
        if (width == 2000) {
            EXPECT_EQ(edges[CStatusArea::kProgressPane], 632);
        }
    }
}

// The rows share one area and run in order, so an empty pane expected after a filled one proves
// that the old content is taken away: data target 6 follows 5 and must clear icon 40 and its text.
// Unlisted codes end differently by pane: connection 9 falls back to Disconnected, data set state
// 7 still shows the warning icon, and diagnostic 6 leaves the pane empty.
TEST_F(StatusAreaTest, EachCodeShowsItsIconAndText)
{
    using P = CStatusArea;
    struct Case {
        void (CStatusArea::*set)(int);
        int code;
        int pane;
        int icon;
        const wchar_t* text;
        const wchar_t* tip;
    };
    const Case cases[] = {
        {&P::SetConnectionState, 0, P::kConnectionPane, 5, L"Connected", L""},
        {&P::SetConnectionState, 1, P::kConnectionPane, 2, L"Disconnected", L""},
        {&P::SetConnectionState, 2, P::kConnectionPane, 4, L"Connecting", L""},
        {&P::SetConnectionState, 3, P::kConnectionPane, 3, L"Disconnecting", L""},
        {&P::SetConnectionState, 4, P::kConnectionPane, 38, L"Stand by", L""},
        {&P::SetConnectionState, 5, P::kConnectionPane, 1, L"Disturbed", L""},
        {&P::SetConnectionState, 9, P::kConnectionPane, 2, L"Disconnected", L""},
        {&P::SetDataTarget, 0, P::kDataTargetPane, 6, L"Data set", L""},
        {&P::SetDataTarget, 1, P::kDataTargetPane, 7, L"Data set locked", L""},
        {&P::SetDataTarget, 2, P::kDataTargetPane, 8, L"Device", L""},
        {&P::SetDataTarget, 3, P::kDataTargetPane, 9, L"Device locked", L""},
        {&P::SetDataTarget, 4, P::kDataTargetPane, 39, L"Device/Data set", L""},
        {&P::SetDataTarget, 5, P::kDataTargetPane, 40, L"Device/Data set locked", L""},
        {&P::SetDataTarget, 6, P::kDataTargetPane, 0, L"", L""},
        {&P::SetDataSetState, 0, P::kDataSetStatePane, 0, L"", L""},
        {&P::SetDataSetState, 1, P::kDataSetStatePane, 41, L"", L"Instance data set not equal device data set"},
        {&P::SetDataSetState, 2, P::kDataSetStatePane, 41, L"", L"Instance data set not equal device data set"},
        {&P::SetDataSetState, 3, P::kDataSetStatePane, 0, L"", L""},
        {&P::SetDataSetState, 7, P::kDataSetStatePane, 41, L"", L"Instance data set not equal device data set"},
        {&P::SetValueState, 0, P::kValueStatePane, 29, L"", L"Insecure value"},
        {&P::SetValueState, 1, P::kValueStatePane, 30, L"", L"Invalid modified"},
        {&P::SetValueState, 2, P::kValueStatePane, 31, L"", L"Modified"},
        {&P::SetValueState, 3, P::kValueStatePane, 0, L"", L""},
        {&P::SetDiagnosticStatus, 0, P::kDiagnosticPane, 42, L"", L"Diagnosis deactivated"},
        {&P::SetDiagnosticStatus, 1, P::kDiagnosticPane, 12, L"", L"Failure"},
        {&P::SetDiagnosticStatus, 2, P::kDiagnosticPane, 13, L"", L"Functional check"},
        {&P::SetDiagnosticStatus, 3, P::kDiagnosticPane, 35, L"", L"Off specification"},
        {&P::SetDiagnosticStatus, 4, P::kDiagnosticPane, 11, L"", L"Maintenance required"},
        {&P::SetDiagnosticStatus, 5, P::kDiagnosticPane, 36, L"", L"OK"},
        {&P::SetDiagnosticStatus, 6, P::kDiagnosticPane, 0, L"", L""},
        {&P::SetUserLevel, 0, P::kUserLevelPane, 0, L"Observer", L""},
        {&P::SetUserLevel, 2, P::kUserLevelPane, 0, L"Maintenance personnel", L""},
        {&P::SetUserLevel, 5, P::kUserLevelPane, 0, L"OEM Service", L""},
        {&P::SetUserLevel, 6, P::kUserLevelPane, 0, L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pane " << c.pane << " code " << c.code);
        (area.*c.set)(c.code);
        ExpectPane(c.pane, c.icon, c.text, c.tip);
    }
    area.SetDirectMode(true);
    ExpectPane(P::kDirectModePane, 15, L"", L"Direct mode");
    area.SetDirectMode(false);
    ExpectPane(P::kDirectModePane, 0, L"", L"");
    // Here the level comes by name. The pane is filled first so that the unknown name in the next
    // step must clear it, not just leave an empty pane empty.
    area.SetUserLevelText(L"planningEngineer");
    EXPECT_EQ(Text(P::kUserLevelPane), L"Planning Engineer");
    area.SetUserLevelText(L"Administrator");  // names are exact
    EXPECT_EQ(Text(P::kUserLevelPane), L"");
    area.SetFreeText(L"Reading 12 of 40");
    EXPECT_EQ(Text(P::kFreeTextPane), L"Reading 12 of 40");
}

TEST_F(StatusAreaTest, StatusNoticesKeepConnectionAndDataSetCurrent)
{
    Notice(L"state='Online' isCommunicating='1' dataSetState='validModified'");
    ExpectPane(CStatusArea::kConnectionPane, 5, L"Connected", L"");
    ExpectPane(CStatusArea::kCommunicationPane, 16, L"", L"Communication with device is in progress");
    ExpectPane(CStatusArea::kDataSetStatePane, 41, L"", L"Instance data set not equal device data set");
    Notice(L"state='Offline' dataSetState='allDataLoaded'");
    ExpectPane(CStatusArea::kConnectionPane, 2, L"Disconnected", L"");
    ExpectPane(CStatusArea::kDataSetStatePane, 0, L"", L"");
    area.HideDataSetState();
    Notice(L"dataSetState='invalidModified'");
    ExpectPane(CStatusArea::kDataSetStatePane, 0, L"", L"");
    // Both of these calls say Online while the pane shows Disconnected, so either one taking
    // effect would turn it to Connected and fail the check below.
    area.OnUpdateUI(1, L"<DTMInfo state='Online'");      // not a document: nothing changes
    area.OnUpdateUI(550, L"<DTMInfo state='Online'/>");  // not a status notice
    ExpectPane(CStatusArea::kConnectionPane, 2, L"Disconnected", L"");
}

TEST_F(StatusAreaTest, CommunicationIconBlinksAndClearsAfterTheEnd)
{
    const int pane = CStatusArea::kCommunicationPane;
    Notice(L"isCommunicating='1'");
    EXPECT_EQ(Icon(pane), GetResourceIcon(16));
    // The blink is paced by the notices and not by a timer: each further notice of running
    // communication swaps the icon, 16, 44, 16.
    Notice(L"isCommunicating='1'");
    EXPECT_EQ(Icon(pane), GetResourceIcon(44));
    Notice(L"isCommunicating='1'");
    EXPECT_EQ(Icon(pane), GetResourceIcon(16));
    Notice(L"isCommunicating='0'");
    EXPECT_EQ(Icon(pane), GetResourceIcon(16));  // it stays a moment
    EXPECT_EQ(Tip(pane), L"");
    Notice(L"isCommunicating='1'");  // within the moment: the timer stops, the icon turns
    EXPECT_EQ(Icon(pane), GetResourceIcon(44));
    Notice(L"isCommunicating='0'");
    // Sending WM_TIMER by hand runs the clearing at once, without waiting for the delay; until
    // then icon 44 is still standing.
    SendMessageW(area.GetWindow(), WM_TIMER, CStatusArea::kCommunicationTimer, 0);
    ExpectPane(pane, 0, L"", L"");
    // The real timer clears it as well.
    Notice(L"isCommunicating='1'");
    Notice(L"isCommunicating='0'");
    // A real WM_TIMER reaches the window only through a message loop, so the test has to pump
    // messages while it waits; a plain sleep would never see the icon go.
    EXPECT_TRUE(quillon::test::PumpUntil([&] { return Icon(pane) == nullptr; }));
}

TEST_F(StatusAreaTest, DiagnosticPaneClickRaisesItsEventOnlyWhenEnabled)
{
    struct Case {
        int status;
        bool enabled;
        int pane;
        bool raised;
    };
    // Each row that expects nothing breaks one condition of the first row: status 6 or 9 in place
    // of 1, the click not enabled, or pane 5 or 7 in place of 6.
    const Case cases[] = {
        {1, true, 6, true},   {4, true, 6, true},  {6, true, 6, false}, {9, true, 6, false},
        {1, false, 6, false}, {1, true, 5, false}, {1, true, 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.status << " " << c.enabled << " " << c.pane);
        model.statusEvents.clear();
        area.SetDiagnosticStatus(c.status);
        area.EnableDiagnosticClick(c.enabled);
        Click(c.pane);
        if (c.raised) {
            ASSERT_EQ(model.statusEvents.size(), 1u);
            EXPECT_EQ(model.statusEvents[0], std::make_pair(6, c.status));
        } else {
            EXPECT_TRUE(model.statusEvents.empty());
        }
    }
    // A real click on the pane comes the same way through the control's reflection; without a
    // controller nothing is raised.
    area.SetController(nullptr);
    model.statusEvents.clear();
    // These are the steps of the first row, which did raise its event, so the missing controller
    // is the only difference.
    area.SetDiagnosticStatus(1);
    area.EnableDiagnosticClick(true);
    Click(6);
    EXPECT_TRUE(model.statusEvents.empty());
}

}  // namespace
}  // namespace uiareastest
