// The content's views that hold the enumeration, bit and button kinds, end to end: the real
// online control on the real Quillon DTM against the simulated device. The table names the kinds
// and the windows each shows its value in; every view of the menu tree is walked, and each
// control of a kind in the table shows the device's value, and a choice made in the view reaches
// the device, where the simulator holds it. The rows found are written as a table into the build
// folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <fstream>
#include <optional>
#include <vector>

#include "dtm/interfaces/IParameterAccess.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "platform/com/Guid.h"
#include "platform/com/OleInPlace.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Gdi.h"
#include "platform/ui/TreeView.h"
#include "platform/xml/Xml.h"
#include "sim/DeviceParameters.h"
#include "tests/ui/shell/ControlDriving.h"
#include "tests/ui/shell/RealDtmControlFixture.h"

namespace parameterviewsendtoend {
namespace {

using namespace realdtmcontrol;

// How a kind shows its value: the class of its value windows, and whether a choice made in it
// is a value the test writes (a button starts a method instead).
struct Kind {
    const wchar_t* name;
    const wchar_t* windowClass;
    bool changes;
};
// The parameters whose choice the test changes, each in the first view that shows it, one after
// another: the swap delay, the alert option and the calibration signal in the same view (a later
// choice must reach the device as the first did), the gas table, and the loop current mode.
const LONG kChanged[] = {49, 53, 48, 26, 97};

const Kind kKinds[] = {
    {L"FdtCustomComboBoxControl", L"ComboBox", true},
    {L"FdtComboBoxControl", L"ComboBox", true},
    {L"FdtOptionControl", L"Button", true},
    {L"FdtBitEnumeratedControl", L"Button", true},
    {L"FdtIPAddressControl", L"SysIPAddress32", true},
    {L"FdtButtonControl", L"Button", false},
};

using controldriving::AllItems;
using controldriving::Attribute;
using controldriving::Collect;
using controldriving::EntryViews;
using controldriving::IsClass;
using controldriving::Item;
using controldriving::ShownView;
using controldriving::WindowText;

// The value windows of the control whose label window has the text: the windows of the class
// on the label's row, to its right, from left to right.
std::vector<HWND> ValueWindows(HWND view, const std::wstring& label, const std::wstring& windowClass)
{
    HWND labelWindow = nullptr;
    for (HWND child = GetWindow(view, GW_CHILD); child && !labelWindow; child = GetWindow(child, GW_HWNDNEXT))
        if (IsClass(child, L"Static") && WindowText(child) == label) labelWindow = child;
    std::vector<std::pair<LONG, HWND>> found;
    if (!labelWindow) return {};
    RECT row{};
    GetWindowRect(labelWindow, &row);
    for (HWND child = GetWindow(view, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT rect{};
        GetWindowRect(child, &rect);
        if (IsClass(child, windowClass) && rect.left > row.left && rect.top >= row.top && rect.top < row.top + 16)
            found.emplace_back(rect.left, child);
    }
    std::sort(found.begin(), found.end());
    std::vector<HWND> windows;
    for (const auto& [left, window] : found) windows.push_back(window);
    return windows;
}

class ParameterViewsEndToEnd : public RealDtmControlFixture {
protected:
    void ReleaseControl() override
    {
        CloseControl(control);
    }
    bool ChecksUserObjects() const override { return false; }
    HWND OpenControl()
    {
        OpenOnlineControl(control);
        if (!control) return nullptr;
        Pump();
        return WindowOf(control);
    }
    XmlDocument Parse(BSTR text)
    {
        const _bstr_t owned(text, false);
        return GetXMLLoader()->LoadFromString(owned, false, GetNullNamespaceManager());
    }
    XmlNode ControlData(LONG id)
    {
        LONG type = 0;
        BSTR text = nullptr;
        EXPECT_EQ(As<IParameterAccess>()->GetParameterDescription(kOnlineKind, id, &type, &text), S_OK);
        documents.push_back(Parse(text));
        return documents.back() ? documents.back().selectSingleNode(L"//ControlData") : XmlNode();
    }
    std::wstring DtmValue(LONG id) { return Attribute(ControlData(id), L"value"); }
    // The device's value as the DTM writes it, for the one-byte values these kinds show.
    std::wstring DeviceValue(LONG id)
    {
        const sim::Bytes bytes = device->Value(static_cast<sim::ParameterId>(id));
        return bytes.size() == 1 ? std::to_wstring(bytes[0]) : L"?";
    }

    ComPtr<IOleObject> control;
    std::vector<XmlDocument> documents;
};

// A choice other than the shown one: the next choice's value and its index.
std::pair<std::wstring, int> OtherChoice(const XmlNode& data, const std::wstring& value)
{
    const XmlNodeList choices = data.selectNodes(L".//Choice");
    for (long i = 0; i < choices.length(); ++i)
        if (Attribute(choices.item(i), L"tag") == value && choices.length() > 1) {
            const long next = (i + 1) % choices.length();
            return {Attribute(choices.item(next), L"tag"), static_cast<int>(next)};
        }
    return {Attribute(choices.item(0), L"tag"), 0};
}

std::wstring Caption(const XmlNode& data, const std::wstring& value)
{
    return Attribute(data.selectSingleNode(L".//Choice[@tag='" + value + L"']"), L"caption");
}

std::wstring SelectedText(HWND combo)
{
    const LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (index < 0) return L"";
    std::wstring text(static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0)) + 1,
                      L'\0');
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(text.find(L'\0'));
    return text;
}

// A combo box the user may change shows its field in the window colour, a locked one in the
// button colour (its window stays enabled).
bool Editable(HWND combo)
{
    const HDC dc = GetDC(combo);
    const LRESULT brush = SendMessageW(combo, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), 0);
    ReleaseDC(combo, dc);
    return brush == reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
}

int ChoiceIndex(const XmlNode& data, const std::wstring& value)
{
    const XmlNodeList choices = data.selectNodes(L".//Choice");
    for (long i = 0; i < choices.length(); ++i)
        if (Attribute(choices.item(i), L"tag") == value) return static_cast<int>(i);
    return -1;
}

TEST_F(ParameterViewsEndToEnd, ViewsShowTheDevicesValuesAndChangesReachIt)
{
    HWND controlWindow = OpenControl();
    ASSERT_TRUE(IsWindow(controlWindow));
    // The views are the user's once the control has read the device's values: a view picked while
    // the upload runs is not shown, and the upload's end picks one of its own.
    GoOnline();
    ASSERT_TRUE(WaitForValuesRead(controlWindow)) << LogText();
    Pump();
    std::vector<HWND> trees;
    Collect(controlWindow, WC_TREEVIEWW, trees);
    ASSERT_EQ(trees.size(), 1u);
    const HWND tree = trees.front();
    std::vector<HTREEITEM> items;
    AllItems(tree, nullptr, items);
    ASSERT_FALSE(items.empty());
    const XmlDocument whole = Layout();
    ASSERT_TRUE(whole);
    std::vector<LONG> viewIds;
    EntryViews(whole.selectSingleNode(L"//NavigationArea"), viewIds);
    ASSERT_EQ(viewIds.size(), items.size());

    std::wstring table =
        L"| view | kind | parameter | device | shown | chosen | device after |\n|---|---|---|---|---|---|---|\n";
    std::vector<LONG> changed;  // each parameter is changed once, in the first view that shows it
    int rows = 0;
    for (std::size_t v = 0; v < items.size(); ++v) {
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(items[v]));
        Pump();
        const LONG viewId = viewIds[v];
        const HWND view = ShownView(tree);
        if (!view) continue;
        const XmlDocument layout = Layout(viewId);
        if (!layout) continue;
        for (const Kind& kind : kKinds) {
            const XmlNodeList elements = layout.selectNodes(L"//ApplicationArea/GenericView[@viewId='" +
                                                            std::to_wstring(viewId) + L"']/" + kind.name);
            for (long e = 0; e < elements.length(); ++e) {
                const XmlNode element = elements.item(e);
                const std::wstring tag = Attribute(element, L"tag");
                const bool button = std::wstring(kind.name) == L"FdtButtonControl";
                // A parameter's label is the DTM's, in the user's language; a button's tag names
                // its method.
                const std::wstring label =
                    button ? Attribute(element, L"label") : Attribute(ControlData(std::stol(tag)), L"label");
                const std::wstring where = std::to_wstring(viewId) + L" / " + kind.name + L" " + label;
                SCOPED_TRACE(WideToUtf8(where));
                const std::vector<HWND> windows = ValueWindows(view, label, kind.windowClass);
                if (button) {
                    // A method's button: it shows the method's label, and a click would start it.
                    ++rows;
                    table += L"| " + std::to_wstring(viewId) + L" | " + kind.name + L" | " + label +
                             L" | - | button | - | - |\n";
                    continue;
                }
                ASSERT_FALSE(windows.empty());
                const LONG id = std::stol(tag);
                // The DTM reads the view's values when the view is shown.
                EXPECT_TRUE(WaitUntil([&] { return DtmValue(id) == DeviceValue(id); }))
                    << "device " << WideToUtf8(DeviceValue(id)) << ", DTM " << WideToUtf8(DtmValue(id));
                Pump();
                const XmlNode data = ControlData(id);
                const std::wstring value = Attribute(data, L"value");
                std::wstring shown;
                std::wstring chosen = L"-";
                std::wstring target;
                if (IsClass(windows[0], L"ComboBox")) {
                    // The view follows the DTM's notice of the value read.
                    EXPECT_TRUE(WaitUntil([&] { return SelectedText(windows[0]) == Caption(data, value); }))
                        << WideToUtf8(SelectedText(windows[0]) + L" / " + Caption(data, value));
                    shown = SelectedText(windows[0]);
                } else if (std::wstring(kind.name) == L"FdtOptionControl") {
                    for (std::size_t i = 0; i < windows.size(); ++i)
                        if (SendMessageW(windows[i], BM_GETCHECK, 0, 0) == BST_CHECKED) {
                            EXPECT_EQ(static_cast<int>(i), ChoiceIndex(data, value));
                            shown = WindowText(windows[i]);
                        }
                } else {
                    const std::uint32_t bits = std::stoul(value.empty() ? L"0" : value);
                    const XmlNodeList entries = data.selectNodes(L".//BitEnumerator");
                    for (long i = 0; i < entries.length() && i < static_cast<long>(windows.size()); ++i) {
                        const std::uint32_t mask = std::stoul(Attribute(entries.item(i), L"value"));
                        EXPECT_EQ(SendMessageW(windows[static_cast<std::size_t>(i)], BM_GETCHECK, 0, 0) == BST_CHECKED,
                                  (bits & mask) != 0);
                    }
                    shown = L"bits " + value;
                }
                const bool enabled = IsWindowEnabled(windows[0]) != FALSE;
                const bool inTable = std::find(std::begin(kChanged), std::end(kChanged), id) != std::end(kChanged);
                if (kind.changes && inTable && std::find(changed.begin(), changed.end(), id) == changed.end()) {
                    changed.push_back(id);
                    EXPECT_TRUE(enabled);
                    // The view's reads are done before the user's choice.
                    EXPECT_TRUE(WaitUntil(
                        [&] { return Device().GetWorkerQueueSize() == 0 && !Device().IsOnlineRequestPending(); }));
                    Pump();
                    const int control = GetDlgCtrlID(windows[0]);
                    if (IsClass(windows[0], L"ComboBox")) {
                        const auto [other, index] = OtherChoice(data, value);
                        target = other;
                        EXPECT_TRUE(WaitUntil([&] { return Editable(windows[0]); }));
                        SetFocus(windows[0]);
                        SendMessageW(windows[0], CB_SETCURSEL, static_cast<WPARAM>(index), 0);
                        SendMessageW(view, WM_COMMAND, MAKEWPARAM(control, CBN_SELCHANGE),
                                     reinterpret_cast<LPARAM>(windows[0]));
                        SendMessageW(view, WM_COMMAND, MAKEWPARAM(control, CBN_CLOSEUP),
                                     reinterpret_cast<LPARAM>(windows[0]));
                    } else if (std::wstring(kind.name) == L"FdtOptionControl") {
                        const auto [other, index] = OtherChoice(data, value);
                        target = other;
                        SendMessageW(windows[static_cast<std::size_t>(index)], BM_CLICK, 0, 0);
                    } else {
                        const std::uint32_t mask =
                            std::stoul(Attribute(data.selectSingleNode(L".//BitEnumerator"), L"value"));
                        target = std::to_wstring(std::stoul(value.empty() ? L"0" : value) ^ mask);
                        SendMessageW(windows[0], BM_CLICK, 0, 0);
                    }
                    Pump();
                    EXPECT_TRUE(WaitUntil([&] { return DeviceValue(id) == target; }))
                        << "sent " << WideToUtf8(target) << ", device holds " << WideToUtf8(DeviceValue(id)) << ", DTM "
                        << WideToUtf8(DtmValue(id));
                    chosen = target;
                }
                ++rows;
                table += L"| " + std::to_wstring(viewId) + L" | " + kind.name + L" | " + label + L" (" +
                         std::to_wstring(id) + L") | " + value + L" | " + shown + L" | " + chosen + L" | " +
                         DeviceValue(id) + L" |\n";
            }
        }
    }
    std::wofstream(QUILLON_UI_PICTURE_DIR "/parameter-views-end-to-end.md") << table;
    std::cout << WideToUtf8(table);
    EXPECT_GT(rows, 0);
    std::sort(changed.begin(), changed.end());
    std::vector<LONG> wanted(std::begin(kChanged), std::end(kChanged));
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(changed, wanted) << "each parameter of the table is shown in a view";
}

}  // namespace
}  // namespace parameterviewsendtoend
