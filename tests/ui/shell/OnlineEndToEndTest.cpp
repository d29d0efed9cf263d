// The real online control against the real Quillon DTM and the simulated device: opening it runs
// the DTM's identity check and consistency upload with their progress and status texts, the
// refreshing parameters are read again on each cyclic tick, the print button asks the frame to
// print, views beyond the limit are let go, and a picture of the control with live data is
// written into the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "dtm/interfaces/IDTMBaseServices.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Guid.h"
#include "platform/com/OleInPlace.h"
#include "platform/ui/ProgressBar.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TreeView.h"
#include "tests/ui/shell/ControlDriving.h"
#include "tests/ui/shell/RealDtmControlFixture.h"

namespace uionlineendtoend {
namespace {

using namespace realdtmcontrol;

constexpr int kFreeTextPane = 9;
constexpr WPARAM kStatusTextTimer = 11;
constexpr WPARAM kCyclicTimer = 10;
constexpr int kPrintAction = 11;

using controldriving::AllItems;
using controldriving::ClassOf;
using controldriving::Item;
using controldriving::FindFirst;

class OnlineEndToEnd : public RealDtmControlFixture {
protected:
    void ReleaseControl() override
    {
        CloseControl(control);
    }
    bool ChecksUserObjects() const override { return false; }

    // What a frame does: the function's control through the registry, placed and initialised.
    void OpenControl()
    {
        ASSERT_EQ(OpenOnlineControl(control), VARIANT_TRUE);
        ASSERT_FALSE(HasFailure());
        controlWindow = WindowOf(control);
        ASSERT_NE(controlWindow, nullptr);
        status = FindFirst(controlWindow, STATUSCLASSNAMEW);
        tree = FindFirst(controlWindow, WC_TREEVIEWW);
        timerView = FindFirst(controlWindow, L"QuillonTimerView");
        ASSERT_TRUE(status && tree && timerView);
        Note();
        // Each text as the control sets it: notices that arrive together are served in one
        // message, and a look between messages would miss the texts they pass through.
        noting = this;
        statusProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(status, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&NoteStatusText)));
    }
    void TearDown() override
    {
        if (status && statusProc) SetWindowLongPtrW(status, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(statusProc));
        noting = nullptr;
        RealDtmControlFixture::TearDown();
    }
    static LRESULT NoteStatusText(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        const LRESULT result = CallWindowProcW(noting->statusProc, hwnd, message, wParam, lParam);
        if (message == SB_SETTEXTW && (wParam & 0xFF) == kFreeTextPane) noting->Note();
        return result;
    }
    // Online as the fixture goes, noting the status texts meanwhile.
    void GoOnlineNoting()
    {
        frame::HartChannel::Settings settings;
        ComPtr<IFdtCommunication> created;
        ASSERT_EQ(frame::HartChannel::CreateInstance(&created, device, settings), S_OK);
        channel = ComPtr<frame::HartChannel>(static_cast<frame::HartChannel*>(created.get()));
        ASSERT_TRUE(Call([&](VARIANT_BOOL* r) { return dtm->SetCommunication(channel.get(), r); }));
        ASSERT_TRUE(PumpNoting([&] {
            return Device().GetState() == DTMState::Online && !Device().IsOnlineRequestPending() &&
                   std::find(texts.begin(), texts.end(), DtmText(L"ONLINE_CONSISTENCY_SUCCESS")) != texts.end();
        })) << LogText();
    }
    std::wstring StatusText() const
    {
        wchar_t text[256] = {};
        SendMessageW(status, SB_GETTEXTW, kFreeTextPane, reinterpret_cast<LPARAM>(text));
        return text;
    }
    bool ProgressShown() const
    {
        HWND bar = FindFirst(controlWindow, PROGRESS_CLASSW);
        return bar && IsWindowVisible(bar);
    }
    void Note()
    {
        const std::wstring text = StatusText();
        if (texts.empty() || texts.back() != text) texts.push_back(text);
        progressSeen = progressSeen || ProgressShown();
        treeDisabledSeen = treeDisabledSeen || !IsWindowEnabled(tree);
    }
    bool PumpNoting(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBound);
        while (!done() && std::chrono::steady_clock::now() < end) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, 0xFF);
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
                Note();
            }
            Note();
        }
        return done();
    }
    std::wstring DtmText(const wchar_t* key)
    {
        BSTR text = nullptr;
        As<IDTMBaseServices>()->GetText(_bstr_t(key), &text);
        return Text(_bstr_t(text, false));
    }
    // The views the splitter holds: its dialogs with controls.
    std::size_t ViewCount() const
    {
        std::size_t count = 0;
        for (HWND child = GetWindow(GetParent(tree), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            count += ClassOf(child) == L"#32770" && GetWindow(child, GW_CHILD) ? 1 : 0;
        return count;
    }
    unsigned Transactions() const { return channel->GetStatistics().transactions; }
    // Lets the device reads the control asked for run through.
    void Settle()
    {
        unsigned before = Transactions();
        for (int round = 0; round < 100; ++round) {
            Pump();
            const unsigned now = Transactions();
            if (now == before) return;
            before = now;
        }
    }

    static inline OnlineEndToEnd* noting = nullptr;
    WNDPROC statusProc = nullptr;
    ComPtr<IOleObject> control;
    HWND controlWindow = nullptr;
    HWND status = nullptr;
    HWND tree = nullptr;
    HWND timerView = nullptr;
    std::vector<std::wstring> texts;
    bool progressSeen = false;
    bool treeDisabledSeen = false;
};

TEST_F(OnlineEndToEnd, OpeningRunsTheIdentityCheckAndConsistencyUploadWithTheirTexts)
{
    OpenControl();
    GoOnlineNoting();
    // The texts in the order shown (the upload's start and progress share one text).
    const std::vector<std::wstring> expected{
        DtmText(L"ONLINE_CHECKING_IDENTITY_START"), DtmText(L"ONLINE_CHECKING_IDENTITY_END"),
        DtmText(L"ONLINE_CONSISTENCY_INPROGRESS"), DtmText(L"ONLINE_CONSISTENCY_SUCCESS")};
    auto at = texts.begin();
    for (const std::wstring& text : expected) {
        at = std::find(at, texts.end(), text);
        ASSERT_NE(at, texts.end()) << WideToUtf8(text) << " not shown in order";
    }
    EXPECT_EQ(texts.front(), DtmText(L"ONLINE_CONSISTENCY_LOADING"));
    EXPECT_TRUE(progressSeen);
    EXPECT_TRUE(treeDisabledSeen);
    // Over: the bar is gone, the tree and the toolbar are back, a view is shown.
    EXPECT_FALSE(ProgressShown());
    EXPECT_TRUE(IsWindowEnabled(tree));
    EXPECT_TRUE(IsWindowVisible(FindFirst(controlWindow, L"ToolbarWindow32")));
    EXPECT_NE(Item(tree, TVGN_CARET), nullptr);
    // The one-shot timer clears the text once the view's own reads have ended: until then the line
    // says they are under way, and the timer ticks on.
    EXPECT_TRUE(WaitForValuesRead(controlWindow));
    EXPECT_TRUE(WaitUntil([&] {
        SendMessageW(timerView, WM_TIMER, kStatusTextTimer, 0);
        return StatusText().empty();
    })) << WideToUtf8(StatusText());
}

TEST_F(OnlineEndToEnd, RefreshingParametersAreReadOnEachTick)
{
    OpenControl();
    GoOnlineNoting();
    Settle();
    const unsigned before = Transactions();
    SendMessageW(timerView, WM_TIMER, kCyclicTimer, 0);
    EXPECT_TRUE(WaitUntil([&] { return Transactions() > before; })) << "the tick reads the device";
    Settle();
    const unsigned second = Transactions();
    SendMessageW(timerView, WM_TIMER, kCyclicTimer, 0);
    EXPECT_TRUE(WaitUntil([&] { return Transactions() > second; })) << "and again on the next";
}

// The print button posts the control's print request, which sets the DTM's "PrintRequest" item;
// the DTM asks the frame to print.
TEST_F(OnlineEndToEnd, PrintButtonAsksTheFrameToPrint)
{
    OpenControl();
    GoOnlineNoting();
    HWND toolbar = FindFirst(controlWindow, L"ToolbarWindow32");
    ASSERT_NE(toolbar, nullptr);
    SendMessageW(GetParent(toolbar), WM_COMMAND, MAKEWPARAM(kPrintAction, BN_CLICKED),
                 reinterpret_cast<LPARAM>(toolbar));
    EXPECT_TRUE(WaitUntil([&] { return !frameObject->CallsOf(L"OnPrint").empty(); })) << LogText();
}

// Past twenty views shown only the five shown last are kept.
TEST_F(OnlineEndToEnd, ViewsBeyondTheLimitAreLetGo)
{
    OpenControl();
    GoOnlineNoting();
    std::vector<HTREEITEM> items;
    AllItems(tree, nullptr, items);
    ASSERT_GE(items.size(), 20u);
    const auto show = [&](std::size_t i) {
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(items[i]));
        Pump();
    };
    for (std::size_t i = 0; i < 19; ++i) show(i);
    EXPECT_EQ(ViewCount(), 19u) << "kept while fewer than twenty were shown";
    show(19);
    EXPECT_EQ(ViewCount(), 5u);
}

// The control as a user sees it once the device's data has arrived.
TEST_F(OnlineEndToEnd, PictureWithLiveData)
{
    OpenControl();
    GoOnlineNoting();
    SendMessageW(timerView, WM_TIMER, kStatusTextTimer, 0);
    Settle();
    // The status bar's communication icon goes once the last read has been answered.
    EXPECT_TRUE(WaitUntil([&] { return SendMessageW(status, SB_GETICON, 1, 0) == 0; }));
    EXPECT_TRUE(quillon::ui::SaveWindowImage(window, QUILLON_UI_PICTURE_DIR "/online-control.png"));
}

}  // namespace
}  // namespace uionlineendtoend
