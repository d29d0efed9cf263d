// The tree view: the item messages' answers, the selection the parent hears of (and may
// refuse), the person's clicks and keys, and that it leaves nothing behind.
#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/Scrolling.h"
#include "platform/ui/TreeView.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

// Sends a tree view the messages of a program and the simulated input of a person, and checks its
// answers against the notifications its parent receives. ParentProc stores every WM_NOTIFY in the
// order of arrival and answers the question before a selection change with the refuse flag, so a
// test can veto a change. Both live at file level because a window procedure cannot reach the
// fixture, and SetUp resets them before each test. The handles Add returns feed the other helpers.
// Results of sent messages are mostly checked at once, while simulated input needs the message
// loop pumped until its effect shows.
struct Heard {
    UINT code;
    HTREEITEM oldItem;
    HTREEITEM newItem;
    UINT action;
};
// Tests clear it midway, so that the sizes and indexes they check count from the action under test
// and not from the setup.
std::vector<Heard> heard;
bool refuse = false;

LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_NOTIFY) return DefWindowProcW(hwnd, message, wParam, lParam);
    const auto* hdr = reinterpret_cast<const NMHDR*>(lParam);
    // These two codes come with an NMTREEVIEWW, whose first member is the header; the larger
    // record is read only after the code is known.
    if (hdr->code == TVN_SELCHANGINGW || hdr->code == TVN_SELCHANGEDW) {
        const auto* change = reinterpret_cast<const NMTREEVIEWW*>(lParam);
        heard.push_back({hdr->code, change->itemOld.hItem, change->itemNew.hItem, change->action});
        // A nonzero answer to TVN_SELCHANGINGW forbids the change. The report afterwards gets zero
        // whatever refuse says, since the change is already made.
        return hdr->code == TVN_SELCHANGINGW && refuse;
    }
    // Clicks and Enter carry no items here, so the handles stay null. Zero lets the tree go on
    // with its own handling.
    heard.push_back({hdr->code, nullptr, nullptr, 0});
    return 0;
}

class TreeView : public CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        heard.clear();
        refuse = false;
        SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ParentProc));
        // The tests' numbers rest on this size: with rows of 18 pixels, 100 pixels hold five whole
        // rows.
        tree = Make(WC_TREEVIEWW, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_TABSTOP,
                    RECT{0, 0, 200, 100});
    }
    // Returns null when the tree refuses the parent item. The tree keeps its own copy of the text,
    // so a caller may pass a temporary string.
    HTREEITEM Add(const wchar_t* text, LPARAM value, HTREEITEM under = TVI_ROOT, HTREEITEM after = TVI_LAST)
    {
        TVINSERTSTRUCTW insert;
        insert.hParent = under;
        insert.hInsertAfter = after;
        insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
        insert.item.pszText = const_cast<LPWSTR>(text);
        insert.item.iImage = 1;
        // Differs from iImage so that a mix-up of the two members would show when they are read
        // back.
        insert.item.iSelectedImage = 2;
        insert.item.lParam = value;
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
    }
    // The root, the selection and the first visible row are found without a starting item, hence
    // the null default.
    HTREEITEM Next(WPARAM code, HTREEITEM item = nullptr)
    {
        return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
    }
    // The answer is nonzero also when the item is already selected, and zero when the parent
    // refuses or the handle is unknown.
    LRESULT Select(HTREEITEM item)
    {
        return SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    }
    // A failed read gives "(none)", so an unknown or deleted handle is told apart from an item
    // with an empty label.
    std::wstring Text(HTREEITEM item)
    {
        wchar_t buffer[64] = {};
        TVITEMW get;
        get.mask = TVIF_TEXT;
        get.hItem = item;
        get.pszText = buffer;
        get.cchTextMax = 64;
        return SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&get)) ? buffer : L"(none)";
    }
    // TRUE asks for the label alone instead of the whole row. The rectangle is in client
    // coordinates, so its centre serves both for a simulated click and for a hit test.
    POINT LabelCentre(HTREEITEM item)
    {
        RECT r{};
        std::memcpy(static_cast<void*>(&r), &item, sizeof item);  // the item goes in where the rectangle comes out
        EXPECT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    HWND tree = nullptr;
};

TEST_F(TreeView, ItemMessagesAnswerAsTheCallersExpect)
{
    ASSERT_NE(tree, nullptr);
    HTREEITEM device = Add(L"Device", 10);
    HTREEITEM settings = Add(L"Settings", 20, device);
    HTREEITEM alarms = Add(L"Alarms", 30, device);
    // Inserted last but placed first, so Device's children run Overview, Settings, Alarms; the
    // sibling rows of the table depend on it.
    HTREEITEM first = Add(L"Overview", 40, device, TVI_FIRST);
    HTREEITEM service = Add(L"Service", 50);
    ASSERT_TRUE(device && settings && alarms && first && service);
    struct Case {
        const char* what;
        WPARAM code;
        HTREEITEM from;
        HTREEITEM expected;
    };
    // Runs before anything is opened or selected. Device is still closed, which is why the visible
    // row after it is Service and not its first child.
    for (const Case& c : std::vector<Case>{{"root", TVGN_ROOT, nullptr, device},
                                           {"first child", TVGN_CHILD, device, first},
                                           {"next sibling", TVGN_NEXT, first, settings},
                                           {"after the last", TVGN_NEXT, alarms, nullptr},
                                           {"previous root", TVGN_PREVIOUS, service, device},
                                           {"parent", TVGN_PARENT, alarms, device},
                                           {"a root item has none", TVGN_PARENT, device, nullptr},
                                           {"nothing selected", TVGN_CARET, nullptr, nullptr},
                                           {"a closed item's child is not shown", TVGN_NEXTVISIBLE, device, service}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Next(c.code, c.from), c.expected);
    }
    // Items in a closed branch count too: two roots and three children.
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 5);
    EXPECT_EQ(Text(alarms), L"Alarms");
    TVITEMW item;
    item.mask = TVIF_PARAM | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
    item.hItem = device;
    ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(item.lParam, 10);
    EXPECT_EQ(item.iImage, 1);
    EXPECT_EQ(item.iSelectedImage, 2);
    // A yes-or-no flag and not a count: Device has three children.
    EXPECT_EQ(item.cChildren, 1);
    // Only the members named in the mask are written, so the item's value survives although the
    // record is used again.
    item.mask = TVIF_TEXT | TVIF_IMAGE;
    item.pszText = const_cast<LPWSTR>(L"Gas detector");
    item.iImage = 4;
    EXPECT_TRUE(SendMessageW(tree, TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&item)));
    EXPECT_EQ(Text(device), L"Gas detector");

    // Selecting an item in a closed branch opens the branch.
    EXPECT_TRUE(Select(settings));
    EXPECT_EQ(Next(TVGN_CARET), settings);
    // The answer holds just the state bits asked for, so it can be compared with the one flag.
    EXPECT_EQ(SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(device), TVIS_EXPANDED), TVIS_EXPANDED);
    EXPECT_EQ(SendMessageW(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(settings), TVIS_SELECTED), TVIS_SELECTED);
    // The same question gave Service while the branch was closed.
    EXPECT_EQ(Next(TVGN_NEXTVISIBLE, device), first);
    EXPECT_TRUE(SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(alarms)));
    EXPECT_FALSE(SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(service)));  // no children

    // A handle the tree did not give out, or one of a deleted item, is refused.
    auto stranger = reinterpret_cast<HTREEITEM>(static_cast<UINT_PTR>(0x1234));
    // The tree has to tell a foreign value from its own handles before reading through it.
    EXPECT_EQ(Text(stranger), L"(none)");
    EXPECT_FALSE(Select(stranger));
    EXPECT_EQ(Add(L"Orphan", 0, stranger), nullptr);
    // The three children go with Device, which leaves Service alone out of five.
    EXPECT_TRUE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(device)));
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(Next(TVGN_CARET), nullptr);  // the selected item went with its parent
    EXPECT_EQ(Text(settings), L"(none)");
    EXPECT_FALSE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(settings)));
    // TVI_ROOT stands for the whole tree, not for a single item.
    EXPECT_TRUE(SendMessageW(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT)));
    EXPECT_EQ(SendMessageW(tree, TVM_GETCOUNT, 0, 0), 0);
    EXPECT_TRUE(heard.size() >= 2);  // the selection above was heard; the deletions were not
    EXPECT_EQ(heard.back().code, TVN_SELCHANGEDW);
}

TEST_F(TreeView, TheParentHearsOfASelectionBeforeAndAfterAndMayRefuseIt)
{
    HTREEITEM device = Add(L"Device", 10);
    HTREEITEM settings = Add(L"Settings", 20, device);
    HTREEITEM service = Add(L"Service", 50);
    EXPECT_TRUE(Select(device));
    heard.clear();
    refuse = true;
    EXPECT_FALSE(Select(service));
    EXPECT_EQ(Next(TVGN_CARET), device);  // refused: nothing changed
    // A refusal ends the exchange after the question; no report follows.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].code, TVN_SELCHANGINGW);
    EXPECT_EQ(heard[0].oldItem, device);
    EXPECT_EQ(heard[0].newItem, service);
    refuse = false;
    heard.clear();
    EXPECT_TRUE(Select(settings));
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].code, TVN_SELCHANGINGW);
    EXPECT_EQ(heard[1].code, TVN_SELCHANGEDW);
    // The old item is still Device, because the refused change before this one left the selection
    // alone.
    EXPECT_EQ(heard[1].oldItem, device);
    EXPECT_EQ(heard[1].newItem, settings);
    heard.clear();
    EXPECT_TRUE(Select(settings));  // already selected: nothing to hear
    EXPECT_TRUE(heard.empty());
    // Closing the branch that holds the selection selects the branch's item.
    EXPECT_TRUE(SendMessageW(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(device)));
    EXPECT_EQ(Next(TVGN_CARET), device);
    // The list was empty just before, so these two are the question and the report of the move
    // from Settings to Device.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[1].newItem, device);
}

TEST_F(TreeView, ThePersonsClicksAndKeysReachTheParentInOrder)
{
    HTREEITEM device = Add(L"Device", 10);
    HTREEITEM settings = Add(L"Settings", 20, device);
    HTREEITEM service = Add(L"Service", 50);
    PumpPending();
    ASSERT_TRUE(ui::SimulateClick(tree, LabelCentre(service)));
    // Waits for at least three, and the exact count after it catches an extra one. The click
    // itself is told last, after the selection has changed.
    ASSERT_TRUE(PumpUntil([] { return heard.size() >= 3; }));
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].code, TVN_SELCHANGINGW);
    EXPECT_EQ(heard[0].action, TVC_BYMOUSE);
    EXPECT_EQ(heard[1].code, TVN_SELCHANGEDW);
    EXPECT_EQ(heard[1].newItem, service);
    EXPECT_EQ(heard[2].code, NM_CLICK);
    EXPECT_EQ(GetFocus(), tree);

    heard.clear();
    // Device is closed, so the row above Service is Device itself and not its child Settings.
    ASSERT_TRUE(ui::SimulateKey(tree, VK_UP));
    ASSERT_TRUE(PumpUntil([] { return heard.size() >= 2; }));
    EXPECT_EQ(heard[0].action, TVC_BYKEYBOARD);
    EXPECT_EQ(Next(TVGN_CARET), device);
    ASSERT_TRUE(ui::SimulateKey(tree, VK_RIGHT));  // opens
    ASSERT_TRUE(ui::SimulateKey(tree, VK_RIGHT));  // goes to the first child
    ASSERT_TRUE(PumpUntil([&] { return Next(TVGN_CARET) == settings; }));

    // A refused click leaves the selection; a right click is the parent's to handle.
    refuse = true;
    heard.clear();
    ASSERT_TRUE(ui::SimulateClick(tree, LabelCentre(service)));
    // The refusal stops the selection, not the click: the report drops out and NM_CLICK follows
    // the question directly.
    ASSERT_TRUE(PumpUntil([] { return heard.size() >= 2; }));
    EXPECT_EQ(heard[0].code, TVN_SELCHANGINGW);
    EXPECT_EQ(heard[1].code, NM_CLICK);
    EXPECT_EQ(Next(TVGN_CARET), settings);
    heard.clear();
    ASSERT_TRUE(ui::SimulateClick(tree, LabelCentre(service), true));
    ASSERT_TRUE(PumpUntil([] { return !heard.empty(); }));
    EXPECT_EQ(heard[0].code, NM_RCLICK);
    TVHITTESTINFO hit;
    hit.pt = LabelCentre(service);
    // The right click's notification names no item, so a parent can find the one under the mouse
    // this way.
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))), service);
    EXPECT_TRUE(hit.flags & TVHT_ONITEMLABEL);
}

// The tree is 200 by 100 pixels: five rows of 18 show, and a long label reaches past its edge.
TEST_F(TreeView, RowsThatDoNotFitAreReachedWithTheBarsTheWheelAndTheKeys)
{
    std::vector<HTREEITEM> rows;
    for (int i = 0; i < 12; ++i) rows.push_back(Add((L"Row " + std::to_wstring(i)).c_str(), i));
    PumpPending();
    // Read afresh at each call, because the tree adds the bar styles to itself as its contents
    // outgrow the window.
    const auto style = [&] { return static_cast<DWORD>(GetWindowLongPtrW(tree, GWL_STYLE)); };
    SCROLLINFO bar;
    bar.fMask = SIF_ALL;
    ASSERT_TRUE(style() & WS_VSCROLL);
    EXPECT_FALSE(style() & WS_HSCROLL) << "every label fits";
    ASSERT_TRUE(GetScrollInfo(tree, SB_VERT, &bar));
    // The bar counts rows and not pixels: 11 is the index of the last of twelve, and a page is the
    // five whole rows that fit.
    EXPECT_EQ(bar.nMax, 11);
    EXPECT_EQ(bar.nPage, 5u);

    // Two notches down scroll six rows; the bar follows.
    ASSERT_TRUE(ui::SimulateWheel(tree, POINT{40, 40}, -2 * WHEEL_DELTA));
    // Each notch moves three rows, so two give row 6, still short of the last possible position,
    // 7.
    ASSERT_TRUE(PumpUntil([&] { return Next(TVGN_FIRSTVISIBLE) == rows[6]; }));
    EXPECT_EQ(GetScrollPos(tree, SB_VERT), 6);
    TVHITTESTINFO hit;
    // A point in the topmost row shown; the hit test has to add the scroll position to find row 6
    // and not row 0.
    hit.pt = POINT{40, 5};
    EXPECT_EQ(reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))), rows[6]);
    // The bar's own moves stop at the last page.
    SendMessageW(tree, WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), 0);
    EXPECT_EQ(Next(TVGN_FIRSTVISIBLE), rows[5]);
    SendMessageW(tree, WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    // Twelve rows less the five shown leave 7 as the furthest first row, so that no empty space
    // opens below the last one.
    EXPECT_EQ(Next(TVGN_FIRSTVISIBLE), rows[7]);
    EXPECT_EQ(GetScrollPos(tree, SB_VERT), 7);
    // The key Home selects the first row and brings it into sight; Enter is the parent's.
    SetFocus(tree);
    ASSERT_TRUE(ui::SimulateKey(tree, VK_HOME));
    ASSERT_TRUE(PumpUntil([&] { return Next(TVGN_FIRSTVISIBLE) == rows[0]; }));
    // Drops what the key Home caused, so that Enter's notification is the first entry.
    heard.clear();
    ASSERT_TRUE(ui::SimulateKey(tree, VK_RETURN));
    ASSERT_TRUE(PumpUntil([] { return !heard.empty(); }));
    EXPECT_EQ(heard[0].code, NM_RETURN);

    // A label wider than the tree brings the sideways bar; moving it moves the labels.
    const HTREEITEM wide = Add(L"A label far wider than the tree that shows it", 99, rows[0]);
    // The new item lies under a closed row; bringing it into sight opens that row and also scrolls
    // sideways.
    ASSERT_TRUE(SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(wide)));
    PumpPending();
    ASSERT_TRUE(style() & WS_HSCROLL);
    RECT client{};
    GetClientRect(tree, &client);
    RECT label{};
    std::memcpy(static_cast<void*>(&label), &wide, sizeof wide);
    ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)));
    // A label wider than the window cannot show both ends, and its start is the one to keep.
    EXPECT_GE(label.left, 0) << "the label's start in sight";
    const int shifted = GetScrollPos(tree, SB_HORZ);
    EXPECT_GT(shifted, 0);
    // SB_TOP has the same value as SB_LEFT, so this goes to the far left.
    SendMessageW(tree, WM_HSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    RECT moved{};
    std::memcpy(static_cast<void*>(&moved), &wide, sizeof wide);
    ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&moved)));
    // The sideways bar counts pixels: had it stood at 30 with the label at 2, the label would now
    // be at 32.
    EXPECT_EQ(moved.left, label.left + shifted);
    EXPECT_EQ(GetScrollPos(tree, SB_HORZ), 0);
}

// Keys that move the selection bring the chosen label into sight sideways too, and back.
TEST_F(TreeView, KeysKeepTheChosenLabelInSightSideways)
{
    HTREEITEM item = Add(L"Device", 0);
    const HTREEITEM top = item;
    // Each item goes under the one before it, so every label is indented one step further than the
    // last.
    for (const wchar_t* text : {L"Setup", L"Detailed setup", L"Gas sensor", L"Sensor trim", L"Output"})
        item = Add(text, 0, item);
    const HTREEITEM deep = Add(L"Trim points", 1, item);
    // Opens every branch on the way down, without which the key Down could not reach the deepest
    // item. The sideways scroll it causes is then undone, so that the keys have to bring it about.
    ASSERT_TRUE(SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(deep)));
    SendMessageW(tree, WM_HSCROLL, MAKEWPARAM(SB_TOP, 0), 0);
    Select(top);
    PumpPending();
    const auto label = [&](HTREEITEM of) {
        RECT r{};
        std::memcpy(static_cast<void*>(&r), &of, sizeof of);  // the item goes in where the rectangle comes out
        EXPECT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&r)));
        return r;
    };
    RECT client{};
    GetClientRect(tree, &client);
    // If this label already fitted, the checks after the keys would prove nothing.
    ASSERT_GT(label(deep).right, client.right) << "the deepest label starts cut at the right";

    SetFocus(tree);
    // Seven items, each the only child of the one above, are six steps from top to bottom.
    for (int step = 0; step < 6; ++step) ASSERT_TRUE(ui::SimulateKey(tree, VK_DOWN));
    ASSERT_TRUE(PumpUntil([&] { return Next(TVGN_CARET) == deep; }));
    EXPECT_LE(label(deep).right, client.right) << "the chosen label's end in sight";
    EXPECT_GE(label(deep).left, 0);
    EXPECT_GT(GetScrollPos(tree, SB_HORZ), 0);
    ASSERT_TRUE(ui::SimulateKey(tree, VK_HOME));
    ASSERT_TRUE(PumpUntil([&] { return Next(TVGN_CARET) == top; }));
    EXPECT_GE(label(top).left, 0) << "the chosen label in sight again";
    EXPECT_LE(label(top).right, client.right);
}

// A window that shrinks keeps the chosen row in sight; one the person scrolled away stays away.
TEST_F(TreeView, TheChosenRowStaysInSightWhenTheWindowShrinks)
{
    std::vector<HTREEITEM> rows;
    for (int i = 0; i < 12; ++i) rows.push_back(Add((L"Row " + std::to_wstring(i)).c_str(), i));
    Select(rows[4]);
    PumpPending();
    ASSERT_EQ(Next(TVGN_FIRSTVISIBLE), rows[0]) << "the chosen row is the fifth of the five shown";
    // Row 4 lies at 72 to 90 pixels, and a height of 40 holds two whole rows, so the rows have to
    // move up to keep it in sight.
    MoveWindow(tree, 0, 0, 200, 40, TRUE);
    PumpPending();
    RECT client{};
    GetClientRect(tree, &client);
    RECT row{};
    std::memcpy(static_cast<void*>(&row), &rows[4], sizeof rows[4]);
    ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&row)));
    EXPECT_GE(row.top, 0);
    EXPECT_LE(row.bottom, client.bottom) << "the chosen row in sight after the window shrank";

    // Scrolls the chosen row 4 out at the top, as a person would with the bar.
    SendMessageW(tree, WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), 0);
    const HTREEITEM first = Next(TVGN_FIRSTVISIBLE);
    // Two rows of 18 still fit into 37 pixels, so the new size alone gives no reason to move the
    // rows.
    MoveWindow(tree, 0, 0, 200, 37, TRUE);
    PumpPending();
    EXPECT_EQ(Next(TVGN_FIRSTVISIBLE), first) << "a chosen row out of sight does not pull the rows back";
}

// The square where the two bars meet shows the bars' colour, not what the tree drew there before
// its bars came.
TEST_F(TreeView, TheSquareBetweenItsBarsShowsTheBarsColour)
{
    for (int i = 0; i < 4; ++i) Add((L"Row " + std::to_wstring(i)).c_str(), i);
    // Its text reaches into the corner while the tree has no bars.
    const HTREEITEM wide = Add(L"Range values of the gas sensor", 4);
    PumpPending();
    const auto style = [&] { return static_cast<DWORD>(GetWindowLongPtrW(tree, GWL_STYLE)); };
    ASSERT_FALSE(style() & (WS_VSCROLL | WS_HSCROLL));
    RECT label{};
    std::memcpy(static_cast<void*>(&label), &wide, sizeof wide);
    ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)));
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    // The label has to reach into the corner both ways, or there would be no old drawing to find
    // there later. With bars of 17 pixels the corner starts at x 183 and y 83, and the fifth row
    // ends at 90.
    ASSERT_GT(label.right, 200 - bar);
    ASSERT_GT(label.bottom, 100 - bar);
    // Taking the picture makes sure the tree has drawn itself without bars before they come.
    ASSERT_FALSE(ShownPixels(tree, QUILLON_UI_PICTURE_DIR "/tree-without-bars.png").colours.empty());

    // The sixth row brings the upright bar, which takes width from the rows; the wide label then
    // no longer fits, and that brings the sideways bar.
    Add(L"Row 5", 5);  // one row more than fits: both bars come
    PumpPending();
    ASSERT_EQ(style() & (WS_VSCROLL | WS_HSCROLL), static_cast<DWORD>(WS_VSCROLL | WS_HSCROLL));
    const Pixels shown = ShownPixels(tree, QUILLON_UI_PICTURE_DIR "/tree-with-bars.png");
    // With the full width in the picture, its coordinates are those of the window, which the
    // corner loop relies on.
    ASSERT_EQ(shown.width, 200);
    int stale = 0;
    for (int y = 100 - bar; y < 100; ++y)
        for (int x = 200 - bar; x < 200; ++x) stale += shown.At(x, y) != GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(stale, 0) << "pixels of the corner in another colour";
}

TEST_F(TreeView, ShowsTheImagesOfItsListWhichStaysTheCallers)
{
    HIMAGELIST images = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 5, 2);
    ASSERT_NE(images, nullptr);
    // Three images of 16 by 16 side by side, enough for the indexes 1 and 2 that Add gives its
    // items.
    HBITMAP strip = CreateCompatibleBitmap(nullptr, 48, 16);
    // The answer is the index of the first image added, 0 in an empty list.
    EXPECT_EQ(ImageList_AddMasked(images, strip, RGB(0, 0, 0)), 0);
    EXPECT_EQ(ImageList_GetImageCount(images), 3);
    // The list holds its own copy of the pixels, so the strip can go at once.
    DeleteObject(strip);
    // The answer is the list set before, and there was none.
    EXPECT_EQ(SendMessageW(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images)), 0);
    EXPECT_EQ(reinterpret_cast<HIMAGELIST>(SendMessageW(tree, TVM_GETIMAGELIST, TVSIL_NORMAL, 0)), images);
    HTREEITEM device = Add(L"Device", 10);
    Add(L"Settings", 20, device);
    Select(device);
    PumpPending();
    EXPECT_TRUE(ui::SaveWindowImage(parent, QUILLON_UI_PICTURE_DIR "/tree-view.png"));
    // The tree goes first, while the list is still in use by the test, so the count after it shows
    // who owns the list.
    DestroyWindow(tree);
    EXPECT_EQ(ImageList_GetImageCount(images), 3);  // the tree did not free it
    EXPECT_TRUE(ImageList_Destroy(images));
    // The second call fails because the first one really freed the list.
    EXPECT_FALSE(ImageList_Destroy(images));
}

}  // namespace
}  // namespace quillon::test
