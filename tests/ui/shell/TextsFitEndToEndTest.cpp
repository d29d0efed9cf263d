// Every text of the controls is shown whole in the frame's window at its first size, in English
// and in German: each view of the online control and of the offline control, the areas around
// them, and every text the status bar shows. A text is cut when it is wider (or, broken into
// lines, higher) than the room its window draws it in, or when a window that does not scroll
// cuts off the window that draws it; a view shows its two columns without a sideways bar. The
// navigation tree keeps its chosen entry in sight, sideways too, and after the window shrinks.
// A picture of each view is written into the build folder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/FdtDocuments.h"
#include "frame/gui/GuiFrame.h"
#include "platform/ui/Scrolling.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/UserInterface.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/shell/ControlDriving.h"
#include "tests/ui/shell/RealDtmControlFixture.h"

namespace uitextsfit {
namespace {

using namespace realdtmcontrol;
using controldriving::ItemText;
using controldriving::WindowText;

constexpr wchar_t kTag[] = L"QUILLON-1";
constexpr long kOfflineFunction = 2;
constexpr long kOnlineFunction = 3;
constexpr int kFreeTextPane = 9;

struct Language {
    const char* code;
    LONG lcid;
};

std::string NameOf(const testing::TestParamInfo<Language>& info) { return info.param.code; }

RECT ClientOnScreen(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return client;
}

bool Shown(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return IsWindowVisible(window) && r.right > r.left && r.bottom > r.top;
}

// What of the window's texts is not shown whole, below `top`: each line names the window's text
// and what it needs against the room it has.
void CollectCut(HWND window, HWND top, const std::wstring& where, std::vector<std::string>& cut)
{
    for (const quillon::ui::ShownText& shown : quillon::ui::ShownTexts(window))
        if (!shown.Whole())
            cut.push_back(WideToUtf8(where + L": \"" + shown.text + L"\" needs ") + std::to_string(shown.needed.cx) +
                          " by " + std::to_string(shown.needed.cy) + " pixels, has " + std::to_string(shown.room.cx) +
                          " by " + std::to_string(shown.room.cy));
    RECT own{};
    GetWindowRect(window, &own);
    // A window that scrolls down shows what lies below its bottom when it is scrolled; the windows
    // around it then cut nothing off below either.
    bool downwards = true;
    if (!quillon::ui::ShownTexts(window).empty())
        for (HWND outer = GetParent(window); outer && outer != GetParent(top); outer = GetParent(outer)) {
            const RECT room = ClientOnScreen(outer);
            downwards = downwards && !(GetWindowLongPtrW(outer, GWL_STYLE) & WS_VSCROLL);
            if (own.left < room.left || own.right > room.right || (downwards && own.bottom > room.bottom)) {
                cut.push_back(WideToUtf8(where + L": \"" + WindowText(window) + L"\" reaches past the edge of its " +
                                         controldriving::ClassOf(outer) + L" window"));
                break;
            }
        }
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (Shown(child)) CollectCut(child, top, where, cut);
}

class TextsFit : public RealDtmControlFixture, public testing::WithParamInterface<Language> {
protected:
    void SetUp() override
    {
        RealDtmControlFixture::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_EQ(RegisterOffline(), S_OK);
        ASSERT_TRUE(Call([&](VARIANT_BOOL* r) { return dtm->SetLanguage(GetParam().lcid, r); }));
    }
    void ReleaseControl() override
    {
        if (!gui) return;
        frameObject->dialogAnswer = L"<FDT resultMessage='buttonNo'/>";
        EXPECT_TRUE(gui->CloseControl()) << WideToUtf8(gui->Status());
        gui.reset();
        Pump();
    }
    bool ChecksUserObjects() const override { return false; }

    // The frame's window at its first size, with the function's control open in it.
    HWND Open(long function)
    {
        BSTR functions = nullptr;
        EXPECT_EQ(dtm->GetFunctions(_bstr_t(frame::OperationPhaseDocument(L"engineering").c_str()), &functions), S_OK);
        gui = std::make_unique<frame::GuiFrame>(dtm, kTag, Text(_bstr_t(functions, false)), GetParam().code);
        EXPECT_TRUE(gui->Open(function)) << WideToUtf8(gui->Status());
        gui->Settle();
        Pump();
        HWND control = gui->Control() ? gui->Control()->Window() : nullptr;
        EXPECT_NE(control, nullptr);
        return control;
    }
    HWND OpenOnline()
    {
        // Registered, the control hears the DTM go online, and reads the device.
        HWND control = Open(kOnlineFunction);
        GoOnline();
        EXPECT_TRUE(control && WaitForValuesRead(control)) << WideToUtf8(controldriving::StatusText(control));
        return control;
    }

    std::wstring DtmText(const std::wstring& key)
    {
        BSTR text = nullptr;
        As<IDTMBaseServices>()->GetText(_bstr_t(key.c_str()), &text);
        return Text(_bstr_t(text, false));
    }

    // Each entry of the control's tree chosen in turn: every text of the control whole, its view
    // without a sideways bar. Answers the views walked.
    std::size_t WalkViews(HWND control, const std::string& name)
    {
        const HWND tree = controldriving::FindFirst(control, WC_TREEVIEWW);
        EXPECT_NE(tree, nullptr);
        if (!tree) return 0;
        std::vector<HTREEITEM> items;
        controldriving::AllItems(tree, nullptr, items);
        int walked = 0;
        for (HTREEITEM item : items) {
            SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
            Pump();
            const HWND view = controldriving::ShownView(tree);
            const std::wstring label = ItemText(tree, item);
            EXPECT_NE(view, nullptr) << WideToUtf8(label);
            if (view) {
                EXPECT_FALSE(GetWindowLongPtrW(view, GWL_STYLE) & WS_HSCROLL)
                    << WideToUtf8(label) << ": the view's columns need a sideways bar";
            }
            std::vector<std::string> cut;
            CollectCut(control, control, label, cut);
            for (const std::string& line : cut) ADD_FAILURE() << line;
            const std::string picture =
                "/fit-" + std::string(GetParam().code) + "-" + name + "-" + std::to_string(++walked) + ".png";
            quillon::ui::SaveWindowImage(gui->Window(), QUILLON_UI_PICTURE_DIR + picture);
        }
        return items.size();
    }

    std::unique_ptr<frame::GuiFrame> gui;
};

TEST_P(TextsFit, EveryViewOfTheOnlineControlShowsItsTextsWhole)
{
    const HWND control = OpenOnline();
    ASSERT_NE(control, nullptr);
    EXPECT_GT(WalkViews(control, "online"), 20u);
}

TEST_P(TextsFit, EveryViewOfTheOfflineControlShowsItsTextsWhole)
{
    const HWND control = Open(kOfflineFunction);
    ASSERT_NE(control, nullptr);
    EXPECT_GE(WalkViews(control, "offline"), 1u);
}

// Each text a pane of the status bar can show, in its pane as the bar is wide in the window.
TEST_P(TextsFit, EveryTextOfTheStatusBarFitsItsPane)
{
    const HWND control = OpenOnline();
    ASSERT_NE(control, nullptr);
    const HWND bar = controldriving::FindFirst(control, STATUSCLASSNAMEW);
    ASSERT_NE(bar, nullptr);
    struct Pane {
        int index;
        std::vector<std::wstring> keys;
    };
    std::vector<Pane> panes{
        {0, {L"UI_TEXT_0", L"UI_TEXT_1", L"UI_TEXT_41", L"UI_TEXT_42", L"UI_TEXT_43", L"UI_TEXT_44"}},
        {2, {L"UI_TEXT_8", L"UI_TEXT_9", L"UI_TEXT_10", L"UI_TEXT_11", L"UI_TEXT_33", L"UI_TEXT_34"}},
        {7, {L"UI_TEXT_45", L"UI_TEXT_46", L"UI_TEXT_47", L"UI_TEXT_48", L"UI_TEXT_49", L"UI_TEXT_50"}},
        {kFreeTextPane,
         {L"ONLINE_CHECKING_IDENTITY_START", L"ONLINE_CHECKING_IDENTITY_END", L"ONLINE_CONSISTENCY_LOADING",
          L"ONLINE_CONSISTENCY_START", L"ONLINE_CONSISTENCY_INPROGRESS", L"ONLINE_CONSISTENCY_SUCCESS",
          L"ONLINE_CONSISTENCY_FAILURE", L"ONLINE_CONSISTENCY_PARTIAL"}},
    };
    std::size_t checked = 0;
    for (const Pane& pane : panes)
        for (const std::wstring& key : pane.keys) {
            const std::wstring text = DtmText(key);
            ASSERT_FALSE(text.empty()) << WideToUtf8(key);
            SendMessageW(bar, SB_SETTEXTW, static_cast<WPARAM>(pane.index), reinterpret_cast<LPARAM>(text.c_str()));
            for (const quillon::ui::ShownText& shown : quillon::ui::ShownTexts(bar)) {
                if (shown.text != text) continue;
                ++checked;
                EXPECT_TRUE(shown.Whole()) << WideToUtf8(key + L" \"" + text) << "\" needs " << shown.needed.cx
                                           << " pixels of its pane's " << shown.room.cx;
            }
        }
    EXPECT_GE(checked, 25u);
}

// In a window made smaller than its first size the tree does not fit its pane: each entry the keys
// choose comes into sight whole, sideways too, and stays in sight when the window shrinks again;
// the square between the tree's two bars shows the bars' colour.
TEST_P(TextsFit, TheTreeKeepsTheChosenEntryInSight)
{
    const HWND control = OpenOnline();
    ASSERT_NE(control, nullptr);
    const HWND tree = controldriving::FindFirst(control, WC_TREEVIEWW);
    ASSERT_NE(tree, nullptr);
    RECT frame{};
    GetWindowRect(gui->Window(), &frame);
    MoveWindow(gui->Window(), frame.left, frame.top, 800, 520, TRUE);
    Pump();
    const auto inSight = [&](HTREEITEM item) {
        RECT client{};
        GetClientRect(tree, &client);
        RECT label{};
        std::memcpy(static_cast<void*>(&label), &item, sizeof item);  // the item goes in where its place comes out
        return SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)) && label.left >= 0 &&
               label.right <= client.right && label.top >= 0 && label.bottom <= client.bottom;
    };
    std::vector<HTREEITEM> items;
    controldriving::AllItems(tree, nullptr, items);
    ASSERT_FALSE(items.empty());
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(items.front()));
    SetFocus(tree);
    Pump();
    for (std::size_t i = 1; i < items.size(); ++i) {
        // Served as a frame's loop serves it: through the control's keyboard hook.
        ASSERT_TRUE(quillon::test::PressUntil(tree, VK_DOWN, [&] {
            return controldriving::Item(tree, TVGN_CARET) == items[i];
        })) << "the caret stays on \"" << WideToUtf8(ItemText(tree, controldriving::Item(tree, TVGN_CARET)))
            << "\", short of \"" << WideToUtf8(ItemText(tree, items[i])) << "\"";
        EXPECT_TRUE(inSight(items[i])) << WideToUtf8(ItemText(tree, items[i])) << " is cut";
    }
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(tree, GWL_STYLE));
    ASSERT_EQ(style & (WS_VSCROLL | WS_HSCROLL), static_cast<DWORD>(WS_VSCROLL | WS_HSCROLL))
        << "the tree does not fit its pane";

    MoveWindow(gui->Window(), frame.left, frame.top, 760, 440, TRUE);
    Pump();
    EXPECT_TRUE(inSight(items.back())) << "the chosen entry after the window shrank";

    const std::string picture = "/fit-" + std::string(GetParam().code) + "-tree.png";
    const quillon::test::Pixels shown = quillon::test::ShownPixels(tree, QUILLON_UI_PICTURE_DIR + picture);
    ASSERT_GT(shown.width, 0);
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    int other = 0;
    for (int y = shown.height - bar; y < shown.height; ++y)
        for (int x = shown.width - bar; x < shown.width; ++x) other += shown.At(x, y) != GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(other, 0) << "pixels of the square between the bars in another colour";
}

INSTANTIATE_TEST_SUITE_P(Languages, TextsFit, testing::Values(Language{"en", 1033}, Language{"de", 1031}), NameOf);

}  // namespace
}  // namespace uitextsfit
