// The real online control against the real Quillon DTM and the simulated device: every menu of
// the control's menu tree becomes a navigation entry, every view is built when its entry is
// selected, and each view shows its controls with the DTM's labels and units. The table is the
// DTM's own layout description, so it covers every menu and every control kind (the kinds not
// built yet stand as the factories' placeholders, and the same table checks them once built). A
// picture of each view is written into the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <set>
#include <vector>

#include "dtm/interfaces/IParameterAccess.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Guid.h"
#include "platform/com/OleInPlace.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Scrolling.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/UserInterface.h"
#include "platform/xml/Xml.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/shell/ControlDriving.h"
#include "tests/ui/shell/RealDtmControlFixture.h"

namespace uiviewsendtoend {
namespace {

using namespace realdtmcontrol;

using controldriving::Attribute;
using controldriving::Collect;
using controldriving::Item;
using controldriving::ItemText;
using controldriving::ShownView;
using controldriving::WindowText;

// The texts of the view's child windows.
std::multiset<std::wstring> Texts(HWND view)
{
    std::multiset<std::wstring> texts;
    for (HWND child = GetWindow(view, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        texts.insert(WindowText(child));
    return texts;
}

// The labels of the tree's items and of the layout's entries, depth first.
void TreeLabels(HWND tree, HTREEITEM parent, std::vector<std::wstring>& labels, std::vector<HTREEITEM>& items)
{
    for (HTREEITEM item = parent ? Item(tree, TVGN_CHILD, parent) : Item(tree, TVGN_ROOT); item;
         item = Item(tree, TVGN_NEXT, item)) {
        labels.push_back(ItemText(tree, item));
        items.push_back(item);
        TreeLabels(tree, item, labels, items);
    }
}

void EntryLabels(const XmlNode& parent, std::vector<std::wstring>& labels, std::vector<int>& views)
{
    const XmlNodeList entries = parent.selectNodes(L"./Entry");
    for (long i = 0; i < entries.length(); ++i) {
        const XmlNode entry = entries.item(i);
        labels.push_back(
            entry.getAttribute(L"label").vt == VT_BSTR ? std::wstring(_bstr_t(entry.getAttribute(L"label"))) : L"");
        views.push_back(std::stoi(std::wstring(_bstr_t(entry.getAttribute(L"assignedApplicationViewId")))));
        EntryLabels(entry, labels, views);
    }
}

class ViewsEndToEnd : public RealDtmControlFixture {
protected:
    void ReleaseControl() override { CloseControl(control); }
    bool ChecksUserObjects() const override { return false; }
    // What a frame does: the function's control through the registry, placed and initialised.
    HWND OpenControl()
    {
        OpenOnlineControl(control);
        if (!control) return nullptr;
        Pump();
        return WindowOf(control);
    }

    // The control opened and online, its values read; the tree's items beside the layout's
    // entries, the labels of both and the view of each entry.
    struct Menus {
        HWND controlWindow = nullptr;
        HWND tree = nullptr;
        std::vector<std::wstring> expected;
        std::vector<std::wstring> shown;
        std::vector<int> viewIds;
        std::vector<HTREEITEM> items;
    };
    void OpenMenus(Menus& menus)
    {
        menus.controlWindow = OpenControl();
        ASSERT_TRUE(IsWindow(menus.controlWindow));
        // Registered, the control's DTM goes online to the simulated device; the views are the
        // user's once the control has read the device's values.
        GoOnline();
        ASSERT_TRUE(WaitForValuesRead(menus.controlWindow)) << LogText();
        Pump();
        const XmlDocument layout = Layout();
        ASSERT_TRUE(layout);
        std::vector<HWND> trees;
        Collect(menus.controlWindow, WC_TREEVIEWW, trees);
        ASSERT_EQ(trees.size(), 1u);
        menus.tree = trees.front();
        EntryLabels(layout.selectSingleNode(L"//NavigationArea"), menus.expected, menus.viewIds);
        TreeLabels(menus.tree, nullptr, menus.shown, menus.items);
        ASSERT_FALSE(menus.expected.empty());
        ASSERT_EQ(menus.items.size(), menus.viewIds.size());
    }
    // The DTM's own layout element of the view (kept alive in `own`).
    XmlNode ViewElement(int viewId, XmlDocument& own)
    {
        own = Layout(viewId);
        const XmlNodeList views = own.selectNodes(L"//ApplicationArea/GenericView");
        for (long v = 0; v < views.length(); ++v)
            if (Attribute(views.item(v), L"viewId") == std::to_wstring(viewId)) return views.item(v);
        return XmlNode();
    }

    ComPtr<IOleObject> control;
};

TEST_F(ViewsEndToEnd, EveryMenuBuildsItsEntryAndViewWithTheDtmsLabelsAndUnits)
{
    Menus menus;
    OpenMenus(menus);
    if (HasFatalFailure()) return;
    const HWND tree = menus.tree;
    const std::vector<std::wstring>& expected = menus.expected;
    EXPECT_EQ(menus.shown, expected);

    std::size_t checked = 0;
    for (std::size_t i = 0; i < menus.items.size(); ++i) {
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(menus.items[i]));
        Pump();
        // The DTM's own layout of the menu's view is the row of the table.
        XmlDocument own;
        const XmlNode element = ViewElement(menus.viewIds[i], own);
        ASSERT_TRUE(element) << "menu " << WideToUtf8(expected[i]);
        HWND view = ShownView(tree);
        ASSERT_TRUE(view) << "menu " << WideToUtf8(expected[i]);
        const std::multiset<std::wstring> texts = Texts(view);
        for (XmlNode child = element.firstChild(); child; child = child.nextSibling()) {
            if (child.nodeType() != NODE_ELEMENT) continue;
            const std::wstring label = Attribute(child, L"label");
            const std::wstring unit = Attribute(child, L"unit");
            const std::string where = WideToUtf8(expected[i] + L" / " + child.nodeName() + L" " + label);
            if (!label.empty()) {
                EXPECT_TRUE(texts.contains(label)) << where;
            }
            if (!unit.empty()) {
                EXPECT_TRUE(texts.contains(unit)) << where << " unit " << WideToUtf8(unit);
            }
            ++checked;
        }
        quillon::ui::SaveWindowImage(
            menus.controlWindow, QUILLON_UI_PICTURE_DIR "/online-view-" + std::to_string(menus.viewIds[i]) + ".png");
    }
    EXPECT_GT(checked, 0u);
}

// The kinds whose label windows are sized to the label's text.
bool HasLamps(const XmlNode& view)
{
    for (XmlNode child = view.firstChild(); child; child = child.nextSibling()) {
        const std::wstring name = child.nodeName();
        if (name == L"FdtLEDControl" || name == L"FdtLEDControl2" || name == L"FdtBitControl") return true;
    }
    return false;
}

// Every text of the views with lamps (the Status view among them) is drawn whole in its window:
// a label sized by its measured text must not wrap onto a line that its window cuts off.
TEST_F(ViewsEndToEnd, EveryLabelOfTheLampViewsFitsItsDrawnText)
{
    Menus menus;
    OpenMenus(menus);
    if (HasFatalFailure()) return;
    const HWND tree = menus.tree;
    const std::vector<std::wstring>& labels = menus.expected;

    std::size_t lampViews = 0;
    std::size_t checked = 0;
    for (std::size_t i = 0; i < menus.items.size(); ++i) {
        XmlDocument own;
        const XmlNode element = ViewElement(menus.viewIds[i], own);
        if (!element || !HasLamps(element)) continue;
        ++lampViews;
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(menus.items[i]));
        Pump();
        HWND view = ShownView(tree);
        ASSERT_TRUE(view) << WideToUtf8(labels[i]);
        for (HWND child = GetWindow(view, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            const std::wstring text = WindowText(child);
            if (controldriving::ClassOf(child) != L"static" || text.empty()) continue;
            // A text that does not fit its window's width wraps onto a line the window cuts off.
            for (const quillon::ui::ShownText& shown : quillon::ui::ShownTexts(child))
                EXPECT_TRUE(shown.Whole())
                    << WideToUtf8(labels[i] + L" / " + text) << " needs " << shown.needed.cx << " by "
                    << shown.needed.cy << " of " << shown.room.cx << " by " << shown.room.cy;
            ++checked;
        }
        quillon::ui::SaveWindowImage(menus.controlWindow,
                                     QUILLON_UI_PICTURE_DIR "/lamp-view-" + std::to_string(menus.viewIds[i]) + ".png");
    }
    EXPECT_GT(lampViews, 0u);
    EXPECT_GT(checked, 0u);
}

// How many pixels of the shown picture differ from the picture file: the file's top-left colour
// shows as the view's background, every other pixel in its own colour. The first few are named.
int PixelsShownWrongly(const quillon::test::Pixels& shown, const quillon::test::Pixels& file, const std::string& where)
{
    const COLORREF key = file.At(0, 0);
    const COLORREF background = GetSysColor(COLOR_BTNFACE);
    int wrong = 0;
    for (int y = 0; y < file.height; ++y)
        for (int x = 0; x < file.width; ++x) {
            const COLORREF want = file.At(x, y) == key ? background : file.At(x, y);
            if (shown.At(x, y) != want && ++wrong <= 3)
                ADD_FAILURE() << where << " at " << x << "," << y << ": " << std::hex << shown.At(x, y) << " for "
                              << want;
        }
    return wrong;
}

// A menu without parameters of its own ("Device setup", "Output", ...) shows the large picture
// of the device that the DTM's branding data names, at the picture's own size, and around the
// device the view's background, with no rim where the picture's edges meet its key colour.
TEST_F(ViewsEndToEnd, AViewWithoutParametersShowsTheLargeDevicePicture)
{
    const std::string path = QUILLON_UI_PICTURE_DIR "/XML/images/quillon-large.bmp";
    const std::wstring file(path.begin(), path.end());
    auto loaded = static_cast<HBITMAP>(LoadImageW(nullptr, file.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    ASSERT_TRUE(loaded) << path;
    const quillon::test::Pixels original = quillon::test::PixelsOf(loaded);
    DeleteObject(loaded);

    Menus menus;
    OpenMenus(menus);
    if (HasFatalFailure()) return;
    const HWND tree = menus.tree;
    const std::vector<std::wstring>& labels = menus.shown;
    const std::vector<HTREEITEM>& items = menus.items;
    for (const wchar_t* menu : {L"Device setup", L"Output", L"Detailed setup"}) {
        const auto found = std::find(labels.begin(), labels.end(), std::wstring(menu));
        ASSERT_NE(found, labels.end()) << WideToUtf8(menu);
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET,
                     reinterpret_cast<LPARAM>(items[static_cast<std::size_t>(found - labels.begin())]));
        Pump();
        HWND view = ShownView(tree);
        ASSERT_TRUE(view) << WideToUtf8(menu);
        HBITMAP picture = nullptr;
        HWND pictureWindow = nullptr;
        for (HWND child = GetWindow(view, GW_CHILD); child && !picture; child = GetWindow(child, GW_HWNDNEXT)) {
            picture = reinterpret_cast<HBITMAP>(SendMessageW(child, STM_GETIMAGE, IMAGE_BITMAP, 0));
            pictureWindow = child;
        }
        ASSERT_TRUE(picture) << WideToUtf8(menu) << ": the view shows no picture";
        BITMAP size{};
        ASSERT_NE(GetObjectW(picture, sizeof(size), &size), 0);
        EXPECT_EQ(size.bmWidth, 180) << WideToUtf8(menu);
        EXPECT_EQ(size.bmHeight, 240) << WideToUtf8(menu);
        const quillon::test::Pixels shown =
            quillon::test::ShownPixels(pictureWindow, QUILLON_UI_PICTURE_DIR "/large-device-picture.png");
        ASSERT_GE(shown.width, original.width) << WideToUtf8(menu);
        ASSERT_GE(shown.height, original.height) << WideToUtf8(menu);
        EXPECT_EQ(PixelsShownWrongly(shown, original, WideToUtf8(menu)), 0) << WideToUtf8(menu);
    }
    quillon::ui::SaveWindowImage(menus.controlWindow, QUILLON_UI_PICTURE_DIR "/online-caption-only-view.png");
}

// The frame makes the control as small as a person may make the frame's window: the navigation
// tree no longer shows all its items. Its bar comes, the wheel over it scrolls it through the
// layer's input, and its last item comes into sight.
TEST_F(ViewsEndToEnd, TheNavigationTreeThatDoesNotFitScrollsByItsBarAndTheWheel)
{
    Menus menus;
    OpenMenus(menus);
    if (HasFatalFailure()) return;
    const HWND tree = menus.tree;
    const HTREEITEM last = menus.items.back();
    const auto lastInSight = [&] {
        RECT client{};
        GetClientRect(tree, &client);
        RECT row{};
        std::memcpy(static_cast<void*>(&row), &last, sizeof last);
        return SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&row)) && row.top >= 0 &&
               row.bottom <= client.bottom;
    };
    ComPtr<IOleInPlaceObject> inPlace;
    ASSERT_EQ(control.As(inPlace), S_OK);
    const RECT small{0, 0, 540, 400};
    ASSERT_EQ(inPlace->SetObjectRects(&small, &small), S_OK);
    Pump();
    ASSERT_TRUE(GetWindowLongPtrW(tree, GWL_STYLE) & WS_VSCROLL);
    SCROLLINFO bar;
    bar.fMask = SIF_ALL;
    ASSERT_TRUE(GetScrollInfo(tree, SB_VERT, &bar));
    EXPECT_EQ(bar.nMax + 1, static_cast<int>(menus.items.size())) << "every item is a row: the tree is open";
    EXPECT_LT(static_cast<int>(bar.nPage), bar.nMax + 1);
    EXPECT_FALSE(lastInSight());

    RECT client{};
    GetClientRect(tree, &client);
    // The person's input is served as the frame's loop serves it.
    ASSERT_TRUE(quillon::test::GiveUntil(
        [&] { return quillon::ui::SimulateWheel(tree, POINT{client.right / 2, client.bottom / 2}, -10 * WHEEL_DELTA); },
        lastInSight));
    EXPECT_EQ(GetScrollPos(tree, SB_VERT), bar.nMax + 1 - static_cast<int>(bar.nPage));
    EXPECT_NE(controldriving::Item(tree, TVGN_FIRSTVISIBLE), controldriving::Item(tree, TVGN_ROOT));
}

}  // namespace
}  // namespace uiviewsendtoend
