// The real online control against the real Quillon DTM and the simulated device: every menu of
// the control's menu tree becomes a navigation entry, every view is built when its entry is
// selected, and each view shows its controls with the DTM's labels and units. The table is the
// DTM's own layout description, so it covers every menu and every control kind (the kinds not
// built yet stand as the factories' placeholders, and the same table checks them once built). A
// picture of each view is written into the build folder.
#include <gtest/gtest.h>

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
#include "platform/ui/TreeView.h"
#include "platform/xml/Xml.h"
#include "tests/ui/shell/ControlDriving.h"
#include "tests/ui/shell/RealDtmControlFixture.h"

namespace uiviewsendtoend {
namespace {

using namespace realdtmcontrol;

std::wstring Text(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

std::wstring ClassOf(HWND window)
{
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// Every window below `root` whose class is `name`, depth first.
void Collect(HWND root, const std::wstring& name, std::vector<HWND>& found)
{
    for (HWND child = GetWindow(root, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassOf(child) == name) found.push_back(child);
        Collect(child, name, found);
    }
}

// The texts of the view's child windows.
std::multiset<std::wstring> Texts(HWND view)
{
    std::multiset<std::wstring> texts;
    for (HWND child = GetWindow(view, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        texts.insert(Text(child));
    return texts;
}

class ViewsEndToEnd : public RealDtmControlFixture {
protected:
    void ReleaseControl() override
    {
        if (control) {
            ComPtr<IDtmActiveXControl> fdt;
            control.As(fdt);
            VARIANT_BOOL released = VARIANT_FALSE;
            if (fdt) fdt->PrepareToRelease(&released);
            control->Close(OLECLOSE_NOSAVE);
            control = nullptr;
        }
    }
    bool ChecksUserObjects() const override { return false; }
    // What a frame does: the function's control through the registry, placed and initialised.
    HWND OpenControl()
    {
        BSTR classId = nullptr;
        ComPtr<IDtmActiveXInformation> information;
        EXPECT_EQ(dtm.As(information), S_OK);
        EXPECT_EQ(information->GetActiveXGuid(_bstr_t(kOnlineFunction), &classId), S_OK);
        CLSID clsid{};
        const _bstr_t id(classId, false);
        EXPECT_TRUE(GuidFromString(id.str(), clsid));
        EXPECT_EQ(CoCreateInstance(clsid, control), S_OK);
        if (!control) return nullptr;
        const RECT position{0, 0, 900, 700};
        EXPECT_EQ(control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, window, &position), S_OK);
        ComPtr<IDtmActiveXControl> fdt;
        EXPECT_EQ(control.As(fdt), S_OK);
        VARIANT_BOOL initialised = VARIANT_FALSE;
        EXPECT_EQ(fdt->Init(_bstr_t(L"online-1"), _bstr_t(kOnlineFunction), dtm.get(), &initialised), S_OK);
        Pump();
        HWND controlWindow = nullptr;
        ComPtr<IOleInPlaceObject> inPlace;
        EXPECT_EQ(control.As(inPlace), S_OK);
        EXPECT_EQ(inPlace->GetWindow(&controlWindow), S_OK);
        return controlWindow;
    }
    // The whole layout, or the layout of one view.
    XmlDocument Layout(std::optional<LONG> viewId = std::nullopt)
    {
        ComPtr<IParameterAccess> access;
        EXPECT_EQ(dtm.As(access), S_OK);
        BSTR text = nullptr;
        if (viewId)
            EXPECT_EQ(access->GetControlLayoutDescription(_bstr_t(kOnline), kOnlineKind, *viewId, &text), S_OK);
        else
            EXPECT_EQ(access->GetLayoutDescription(_bstr_t(kOnline), kOnlineKind, &text), S_OK);
        const _bstr_t layout(text, false);
        return GetXMLLoader()->LoadFromString(layout, false, GetNullNamespaceManager());
    }

    ComPtr<IOleObject> control;
};

HTREEITEM Item(HWND tree, WPARAM relation, HTREEITEM from = nullptr)
{
    return reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, relation, reinterpret_cast<LPARAM>(from)));
}

std::wstring ItemText(HWND tree, HTREEITEM item)
{
    wchar_t text[128] = {};
    TVITEMW record;
    record.mask = TVIF_HANDLE | TVIF_TEXT;
    record.hItem = item;
    record.pszText = text;
    record.cchTextMax = 128;
    SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&record));
    return text;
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

std::wstring Attribute(const XmlNode& node, const wchar_t* name)
{
    const _variant_t value = node.getAttribute(name);
    return value.vt == VT_BSTR ? std::wstring(_bstr_t(value)) : L"";
}

// The view on show: the splitter's visible dialog.
HWND ShownView(HWND tree)
{
    for (HWND child = GetWindow(GetParent(tree), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        if (child != tree && IsWindowVisible(child) && ClassOf(child) == L"#32770") return child;
    return nullptr;
}

TEST_F(ViewsEndToEnd, EveryMenuBuildsItsEntryAndViewWithTheDtmsLabelsAndUnits)
{
    HWND controlWindow = OpenControl();
    ASSERT_TRUE(IsWindow(controlWindow));
    // Registered, the control's DTM goes online to the simulated device; the views are the
    // user's once the control has read the device's values.
    GoOnline();
    ASSERT_TRUE(WaitUntil([&] {
        return controldriving::StatusText(controlWindow) == GetLanguageText(L"ONLINE_CONSISTENCY_SUCCESS").str();
    })) << LogText();
    Pump();
    const XmlDocument layout = Layout();
    ASSERT_TRUE(layout);
    std::vector<HWND> trees;
    Collect(controlWindow, WC_TREEVIEWW, trees);
    ASSERT_EQ(trees.size(), 1u);
    HWND tree = trees.front();

    std::vector<std::wstring> expected;
    std::vector<int> viewIds;
    EntryLabels(layout.selectSingleNode(L"//NavigationArea"), expected, viewIds);
    std::vector<std::wstring> shown;
    std::vector<HTREEITEM> items;
    TreeLabels(tree, nullptr, shown, items);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(shown, expected);
    ASSERT_EQ(items.size(), viewIds.size());

    std::size_t checked = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(items[i]));
        Pump();
        // The DTM's own layout of the menu's view is the row of the table.
        const XmlDocument own = Layout(viewIds[i]);
        const XmlNodeList views = own.selectNodes(L"//ApplicationArea/GenericView");
        XmlNode element;
        for (long v = 0; v < views.length() && !element; ++v)
            if (Attribute(views.item(v), L"viewId") == std::to_wstring(viewIds[i])) element = views.item(v);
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
        quillon::ui::SaveWindowImage(controlWindow,
                                     QUILLON_UI_PICTURE_DIR "/online-view-" + std::to_string(viewIds[i]) + ".png");
    }
    EXPECT_GT(checked, 0u);
}

}  // namespace
}  // namespace uiviewsendtoend
