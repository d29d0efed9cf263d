// The text kinds in the real online control, bound to the real Quillon DTM online to the
// simulated device: a descriptor typed into its field and committed with Enter is written to the
// device (the DTM announces the change with notice 100), and a number the DTM refuses shows the
// DTM's message at its field while the typed text stays, never taken as accepted.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "dtm/interfaces/IParameterAccess.h"
#include "dtm/interfaces/IUpdateUI.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Guid.h"
#include "platform/com/OleInPlace.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Tooltip.h"
#include "platform/ui/TreeView.h"
#include "platform/xml/Xml.h"
#include "sim/DeviceParameters.h"
#include "sim/HartCoding.h"
#include "tests/ui/shell/ControlDriving.h"
#include "tests/ui/shell/ControlObserver.h"
#include "tests/ui/shell/RealDtmControlFixture.h"

namespace uitextcontrolsdtm {
namespace {

using namespace realdtmcontrol;
using servicetest::Make;

// Registered under the control's ProgID before the control, it is the first the DTM tells of the
// ProgID's changes: it records each notice and hands it on to the control.
class Observer : public ControlObserver<Observer> {
public:
    HRESULT UpdateUI(LONG id, VARIANT data) override
    {
        notices.push_back({id, data.vt == VT_BSTR && data.bstrVal ? std::wstring(data.bstrVal) : std::wstring()});
        return control ? control->UpdateUI(id, data) : S_OK;
    }
    struct Notice {
        LONG id;
        std::wstring text;
    };
    std::vector<Notice> notices;
};

using controldriving::AllItems;
using controldriving::Attribute;
using controldriving::ClassOf;
using controldriving::Collect;
using controldriving::EntryViews;
using controldriving::Item;
using controldriving::TipOf;
using controldriving::WindowText;

RECT ScreenRect(HWND window)
{
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

// Editable: the view's first values are shown stale (read-only) until the device's arrive.
bool Editable(HWND edit) { return IsWindow(edit) && !(GetWindowLongW(edit, GWL_STYLE) & ES_READONLY); }

std::wstring WithoutBlanks(std::wstring text)
{
    const auto first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) return L"";
    return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

std::wstring Trimmed(std::string text)
{
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return Utf8ToWide(text);
}

class TextControlsWithDtm : public RealDtmControlFixture {
protected:
    void ReleaseControl() override
    {
        observer->control = nullptr;
        CloseControl(control);
    }
    bool ChecksUserObjects() const override { return false; }

    HWND OpenControl()
    {
        OpenOnlineControl(control, [&] { EXPECT_EQ(control.As(observer->control), S_OK); });
        if (!control) return nullptr;
        Pump();
        return WindowOf(control);
    }
    XmlDocument ControlData(LONG id)
    {
        LONG kind = 0;
        BSTR text = nullptr;
        EXPECT_EQ(As<IParameterAccess>()->GetParameterDescription(kOnlineKind, id, &kind, &text), S_OK);
        const _bstr_t data(text, false);
        return GetXMLLoader()->LoadFromString(data, false, GetNullNamespaceManager());
    }
    // Shows the first view whose element passes the test; the element, or null.
    template <class Test>
    XmlNode ShowViewWith(HWND controlWindow, Test test)
    {
        std::vector<HWND> trees;
        Collect(controlWindow, WC_TREEVIEWW, trees);
        if (trees.size() != 1) return XmlNode();
        tree = trees.front();
        std::vector<LONG> views;
        EntryViews(Layout().selectSingleNode(L"//NavigationArea"), views);
        std::vector<HTREEITEM> items;
        AllItems(tree, nullptr, items);
        for (std::size_t i = 0; i < views.size() && i < items.size(); ++i) {
            layouts.push_back(Layout(views[i]));
            const XmlNodeList elements = layouts.back().selectNodes(L"//GenericView/*");
            for (long e = 0; e < elements.length(); ++e) {
                if (!test(elements.item(e))) continue;
                SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(items[i]));
                Pump();
                return elements.item(e);
            }
        }
        return XmlNode();
    }
    // The visible view on show.
    HWND ShownView() const
    {
        for (HWND child = GetWindow(GetParent(tree), GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (child != tree && IsWindowVisible(child) && ClassOf(child) == L"#32770") return child;
        return nullptr;
    }
    // The parameter's label as the DTM's view data gives it.
    std::wstring LabelOf(LONG id)
    {
        const XmlDocument data = ControlData(id);
        return data ? Attribute(data.selectSingleNode(L"//ControlData"), L"label") : L"";
    }
    // The edit field nearest right of the label in its row, and the state icon between them.
    HWND FieldOf(const std::wstring& label, HWND* icon = nullptr) const
    {
        if (label.empty()) return nullptr;
        std::vector<HWND> statics;
        std::vector<HWND> edits;
        Collect(ShownView(), L"Static", statics);
        Collect(ShownView(), L"Edit", edits);
        for (HWND text : statics) {
            if (WindowText(text) != label) continue;
            const RECT row = ScreenRect(text);
            HWND nearest = nullptr;
            for (HWND edit : edits) {
                const RECT field = ScreenRect(edit);
                if (field.top != row.top || field.left < row.right) continue;
                if (!nearest || field.left < ScreenRect(nearest).left) nearest = edit;
            }
            if (!nearest) continue;
            for (HWND candidate : statics) {
                const RECT r = ScreenRect(candidate);
                if (icon && r.top == row.top && r.left >= row.right && r.right <= ScreenRect(nearest).left)
                    *icon = candidate;
            }
            return nearest;
        }
        return nullptr;
    }
    static void Type(HWND edit, const std::wstring& text)
    {
        SetFocus(edit);
        SendMessageW(edit, EM_SETSEL, 0, -1);
        for (wchar_t c : text) SendMessageW(edit, WM_CHAR, c, 0);
        SendMessageW(edit, WM_KEYUP, VK_RETURN, 0);
    }
    bool Noticed(LONG id, const std::wstring& text, std::size_t from) const
    {
        return std::any_of(observer->notices.begin() + static_cast<std::ptrdiff_t>(from), observer->notices.end(),
                           [&](const Observer::Notice& n) { return n.id == id && n.text == text; });
    }

    ComPtr<IOleObject> control;
    ComPtr<Observer> observer = Make<Observer>();
    HWND tree = nullptr;
    std::vector<XmlDocument> layouts;
};

TEST_F(TextControlsWithDtm, ADescriptorTypedAndCommittedWithEnterIsWrittenToTheDevice)
{
    ASSERT_TRUE(RegisterObserver(observer.get()));
    HWND controlWindow = OpenControl();
    ASSERT_TRUE(IsWindow(controlWindow));
    GoOnline();
    Pump();
    const XmlNode element = ShowViewWith(
        controlWindow, [](const XmlNode& e) { return Attribute(e, L"tag") == std::to_wstring(sim::id::descriptor); });
    ASSERT_TRUE(element);
    EXPECT_EQ(element.nodeName(), L"FdtPackedAsciiControl");
    // The online start may still be under way and choose the view it returns to as it ends: the
    // field is looked for until its view is on show.
    HWND field = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (field = FieldOf(LabelOf(sim::id::descriptor))) != nullptr; }));
    const std::wstring before = Trimmed(sim::UnpackAscii(device->Value(sim::id::descriptor)));
    ASSERT_TRUE(WaitUntil([&] { return Editable(field) && WithoutBlanks(WindowText(field)) == before; }))
        << "[" << WideToUtf8(WindowText(field)) << "] [" << WideToUtf8(before) << "]";

    const std::size_t mark = observer->notices.size();
    Type(field, L"gas det {7}");  // the braces are no packed ASCII; the letters go as capitals
    EXPECT_EQ(WindowText(field), L"GAS DET 7");
    EXPECT_TRUE(WaitUntil([&] {
        return Trimmed(sim::UnpackAscii(device->Value(sim::id::descriptor))) == L"GAS DET 7";
    })) << LogText();
    EXPECT_TRUE(WaitUntil([&] { return Noticed(100, std::to_wstring(sim::id::descriptor), mark); }));
    SetFocus(window);
    EXPECT_TRUE(WaitUntil([&] { return WindowText(field) == L"GAS DET 7"; }));
    quillon::ui::SaveWindowImage(controlWindow, QUILLON_UI_PICTURE_DIR "/text-controls-descriptor.png");
    EXPECT_TRUE(UnregisterObserver());
}

TEST_F(TextControlsWithDtm, ANumberTheDtmRefusesShowsItsMessageAndStaysUnaccepted)
{
    HWND controlWindow = OpenControl();
    ASSERT_TRUE(IsWindow(controlWindow));
    GoOnline();
    Pump();
    // A whole number the user may set, with the DTM's upper bound.
    std::wstring maximum;
    LONG id = -1;
    const XmlNode element = ShowViewWith(controlWindow, [&](const XmlNode& e) {
        if (e.nodeName() != L"FdtNumericControl") return false;
        const XmlDocument data = ControlData(std::stol(Attribute(e, L"tag")));
        const XmlNode node = data ? data.selectSingleNode(L"//ControlData") : XmlNode();
        if (!node || Attribute(node, L"enabled") == L"0" || Attribute(node, L"max").empty()) return false;
        const std::wstring type = Attribute(node, L"valueType");
        if (type != L"EUInt8" && type != L"EUInt16") return false;
        maximum = Attribute(node, L"max");
        id = std::stol(Attribute(e, L"tag"));
        return true;
    });
    ASSERT_TRUE(element) << "no settable whole number with a bound in the online views";
    HWND icon = nullptr;
    HWND field = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (field = FieldOf(LabelOf(id), &icon)) != nullptr; }));
    ASSERT_TRUE(WaitUntil([&] { return Editable(field) && !WindowText(field).empty(); }));
    const std::wstring shown = WindowText(field);
    std::cout << "field " << WideToUtf8(LabelOf(id)) << " shows " << WideToUtf8(shown) << "\n";
    const std::wstring beyond = std::to_wstring(std::stoul(maximum) + 1);
    Type(field, beyond);
    Pump();
    EXPECT_EQ(WindowText(field), beyond) << "the refused text stays for the user to correct";
    const XmlDocument after = ControlData(id);
    EXPECT_EQ(WithoutBlanks(Attribute(after.selectSingleNode(L"//ControlData"), L"value")), shown)
        << "the DTM kept its value";
    // The state icon carries the DTM's message.
    ASSERT_TRUE(icon);
    const std::wstring message = TipOf(icon);
    EXPECT_FALSE(message.empty());
    std::cout << "refused " << WideToUtf8(beyond) << " (maximum " << WideToUtf8(maximum) << "): " << WideToUtf8(message)
              << "\n";
    SetFocus(window);
    Pump();
    quillon::ui::SaveWindowImage(controlWindow, QUILLON_UI_PICTURE_DIR "/text-controls-refused.png");
}

}  // namespace
}  // namespace uitextcontrolsdtm
