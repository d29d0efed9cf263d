// The frame's own window job (quillon-frame --gui) as a person uses it, headless: the real DTM, its
// online control and the simulated device, with the frame's watch of the window's writes
// registered as the job registers it. Each view shows the device's values, a method runs through
// its page and the window then closes, an edit in an online field reaches the device and the
// window's account, the main view's picture shows every value read under a status line that says
// so, and the printout's values stand under their own headings.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "dtm/interfaces/ControlProgIds.h"
#include "dtm/interfaces/IParameterAccess.h"
#include "frame/CommandLine.h"
#include "frame/ControlWrites.h"
#include "frame/DeviceReport.h"
#include "frame/DtmControl.h"
#include "frame/FdtDocuments.h"
#include "frame/FrameHost.h"
#include "frame/MainJob.h"
#include "frame/MessagePump.h"
#include "frame/gui/GuiFrame.h"
#include "frame/gui/GuiJob.h"
#include "frame/gui/PrintedDocumentation.h"
#include "platform/base/Utf8.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Printing.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/UserInterface.h"
#include "platform/xml/XmlDocument.h"
#include "sim/DeviceCommands.h"
#include "sim/DeviceParameters.h"
#include "tests/frame/NameSwapper.h"
#include "tests/frame/SystemRights.h"
#include "tests/frame/TempFolder.h"
#include "tests/ui/shell/ControlDriving.h"

namespace windowjob {
namespace {

using namespace std::chrono_literals;
using controldriving::ClassOf;
using controldriving::WindowText;

constexpr auto kBound = 30000ms;
constexpr long kOnlineFunction = 3;
constexpr long kOnlineKind = 2;

class WindowJob : public testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        options.gui = true;
        options.registryFile = folder.File("classes.reg");
        options.registerLibraries = {QUILLON_LIBRARY_PATH, QUILLON_ONLINE_PATH, QUILLON_OFFLINE_PATH,
                                     QUILLON_ABOUT_PATH};
        options.projectFile = folder.File("window.qfp");
        options.schemaFolder = FRAME_SCHEMAS "/FDT1.2.1";
        options.timeout = 20000ms;
        options.language = "en";
    }
    int Run(const frame::WindowHand& hand) { return frame::RunGuiJob(options, out, errors, hand); }

    frametest::TempFolder folder;
    frame::FrameOptions options;
    std::ostringstream out;
    std::ostringstream errors;
};

// The windows of the shown view, as "class: text" lines (for a failure's message).
std::string Dump(HWND view)
{
    std::string text;
    for (HWND child = GetWindow(view, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT rect{};
        GetWindowRect(child, &rect);
        text += WideToUtf8(ClassOf(child)) + " [" + std::to_string(GetDlgCtrlID(child)) + "] (" +
                std::to_string(rect.left) + "," + std::to_string(rect.top) + "): " + WideToUtf8(WindowText(child)) +
                "\n";
    }
    return text;
}

HWND ControlWindow(frame::GuiFrame& window) { return window.Control() ? window.Control()->Window() : nullptr; }

bool Wait(const std::function<bool()>& done) { return frame::PumpUntil(done, kBound); }

// The DTM's text of the key in the language, as its text file holds it.
std::wstring DtmText(const std::wstring& key, const std::wstring& language = L"en")
{
    static const XmlDocument texts = [] {
        XmlDocument document = XmlDocument::Create();
        document.setValidateOnParse(false);
        document.load(QUILLON_NLS_FILE);
        return document;
    }();
    const XmlNode text = texts.selectSingleNode(L"//Text[@key='" + key + L"']/locale[@code='" + language + L"']");
    return text ? text.text() : L"";
}

XmlDocument Parsed(const std::wstring& text)
{
    XmlDocument document = XmlDocument::Create();
    document.setValidateOnParse(false);
    document.loadXML(text.c_str());
    return document;
}

std::wstring Taken(BSTR text)
{
    const _bstr_t owned(text, false);
    return owned.length() ? std::wstring(owned.str()) : std::wstring();
}

std::wstring AttributeOf(const XmlNode& node, const wchar_t* name)
{
    const XmlNode attribute = node ? node.getAttributeNode(name) : XmlNode();
    return attribute ? attribute.text() : L"";
}

std::wstring Trimmed(const std::wstring& text)
{
    const auto first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) return L"";
    return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

RECT ScreenRect(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// What the online control shows: its tree and views, and the DTM's own account of each value it
// shows (the descriptions the control's views are built from).
class OnlineControl {
public:
    OnlineControl(frame::GuiFrame& window, frame::FrameHost& host) : window_(window), host_(host)
    {
        window.Dtm()->QueryInterface(IParameterAccess::iid, reinterpret_cast<void**>(&access_));
    }
    HWND Window() const { return ControlWindow(window_); }
    HWND Tree() const { return controldriving::FindFirst(Window(), WC_TREEVIEWW); }
    HWND View() const { return Tree() ? controldriving::ShownView(Tree()) : nullptr; }
    std::wstring Status() const { return controldriving::StatusText(Window()); }

    // The navigation entries, depth first as the tree shows them: label and view id.
    std::vector<std::pair<std::wstring, long>> Entries() const
    {
        BSTR text = nullptr;
        access_->GetLayoutDescription(_bstr_t(ControlProgId::kOnline).GetBSTR(), kOnlineKind, &text);
        const XmlDocument layout = Parsed(Taken(text));
        std::vector<std::pair<std::wstring, long>> entries;
        const XmlNodeList all = layout.selectNodes(L"//NavigationArea//Entry");
        for (long i = 0; i < all.length(); ++i)
            entries.emplace_back(AttributeOf(all.item(i), L"label"),
                                 std::stol(AttributeOf(all.item(i), L"assignedApplicationViewId")));
        return entries;
    }
    // The parameters the view shows, in its layout's order.
    std::vector<long> Parameters(long viewId) const
    {
        BSTR text = nullptr;
        access_->GetControlLayoutDescription(_bstr_t(ControlProgId::kOnline).GetBSTR(), kOnlineKind, viewId, &text);
        const XmlDocument layout = Parsed(Taken(text));
        std::vector<long> ids;
        const XmlNodeList tags =
            layout.selectNodes(L"//GenericView[@viewId='" + std::to_wstring(viewId) + L"']/*/@tag");
        for (long i = 0; i < tags.length(); ++i) {
            const std::wstring tag = tags.item(i).text();
            if (!tag.empty() && tag.find_first_not_of(L"0123456789") == std::wstring::npos)
                ids.push_back(std::stol(tag));
        }
        return ids;
    }
    XmlNode Description(long id)
    {
        LONG type = 0;
        BSTR text = nullptr;
        access_->GetParameterDescription(kOnlineKind, id, &type, &text);
        descriptions_.push_back(Parsed(Taken(text)));
        return descriptions_.back().selectSingleNode(L"//ControlData");
    }
    // Picks the entry in the control's tree, as a click on it does.
    bool Show(const std::wstring& label)
    {
        const HTREEITEM item = controldriving::FindItem(Tree(), label);
        if (!item) return false;
        SendMessageW(Tree(), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
        return Wait([&] {
            const HWND view = View();
            return view && controldriving::FindByText(view, L"Static", label);
        });
    }
    // The window that shows the parameter's value in the view on show: the first window right of
    // its label, on the label's row, that is not a text of the view's own.
    HWND Field(const std::wstring& label)
    {
        const HWND view = View();
        if (label.empty() || !view) return nullptr;
        constexpr LONG kRowSlack = 4;
        constexpr LONG kReach = 250;
        for (HWND text = GetWindow(view, GW_CHILD); text; text = GetWindow(text, GW_HWNDNEXT)) {
            if (!controldriving::IsClass(text, L"Static") || controldriving::WindowText(text) != label) continue;
            const RECT row = ScreenRect(text);
            HWND nearest = nullptr;
            for (HWND field = GetWindow(view, GW_CHILD); field; field = GetWindow(field, GW_HWNDNEXT)) {
                const RECT rect = ScreenRect(field);
                if (controldriving::IsClass(field, L"Static") || rect.top < row.top - kRowSlack ||
                    rect.top > row.top + kRowSlack || rect.left < row.right || rect.left > row.right + kReach)
                    continue;
                if (!nearest || rect.left < ScreenRect(nearest).left) nearest = field;
            }
            if (nearest) return nearest;
        }
        return nullptr;
    }

private:
    frame::GuiFrame& window_;
    frame::FrameHost& host_;
    ComPtr<IParameterAccess> access_;
    std::vector<XmlDocument> descriptions_;
};

// The device's value of the parameter as the DTM writes it; empty for one the simulator lacks.
std::string DeviceValue(frame::FrameHost& host, long id)
{
    const sim::ParameterDefinition* definition = sim::FindParameter(static_cast<sim::ParameterId>(id));
    return definition ? frame::DeviceValueText(host.Device(), *definition) : std::string();
}

// The values the simulator changes on its own as time goes on: the DTM holds what its last read
// brought.
bool Live(long id)
{
    using namespace sim::id;
    for (const long live : {snsrValue, minValue, maxValue, avgValue, snsrPDQ, snsrLS, percentRange, loopCurrent, hours,
                            minutes, device_specific_status_0, device_specific_status_2, extended_fld_device_status})
        if (id == live) return true;
    return false;
}

// The text a value's window shows: an edit field's or a gauge's text, a list's chosen line.
std::wstring FieldText(HWND field)
{
    if (!controldriving::IsClass(field, L"ComboBox")) return controldriving::WindowText(field);
    const LRESULT index = SendMessageW(field, CB_GETCURSEL, 0, 0);
    if (index < 0) return L"";
    std::wstring text(static_cast<std::size_t>(SendMessageW(field, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0)) + 1,
                      L'\0');
    SendMessageW(field, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(text.find(L'\0'));
    return text;
}

// What one view shows of one parameter beside what the device holds.
struct Shown {
    long id = 0;
    std::string label;
    std::string device;
    std::string dtm;       // the DTM's value; "(not read)" when it says the value is not current
    std::string expected;  // what the field is to show: the device's value, or its choice's caption
    std::string dtmShown;  // the DTM's value as the field is to show it
    bool hasField = false;
    std::string field;
    bool Same() const
    {
        if (dtm == "(not read)") return false;
        // A live value is the one the last read brought: the view shows what the DTM holds.
        if (Live(id)) return !hasField || field == dtmShown || frame::SameValue(field, dtmShown);
        return frame::SameValue(dtm, device) && (!hasField || field == expected || frame::SameValue(field, expected));
    }
};

// The parameters of the shown view whose values the simulated device holds, each as the DTM and
// the view's window of it show it.
std::vector<Shown> ShownValues(OnlineControl& control, frame::FrameHost& host, long viewId)
{
    std::vector<Shown> shown;
    for (const long id : control.Parameters(viewId)) {
        const std::string device = DeviceValue(host, id);
        if (device.empty()) continue;
        const XmlNode data = control.Description(id);
        const std::wstring label = AttributeOf(data, L"label");
        Shown value;
        value.id = id;
        value.label = WideToUtf8(label);
        value.device = device;
        value.dtm =
            AttributeOf(data, L"available") == L"0" ? "(not read)" : WideToUtf8(Trimmed(AttributeOf(data, L"value")));
        const XmlNode choice = data.selectSingleNode(L".//Choice[@tag='" + Utf8ToWide(device) + L"']");
        value.expected = choice ? WideToUtf8(AttributeOf(choice, L"caption")) : device;
        const XmlNode held = data.selectSingleNode(L".//Choice[@tag='" + Utf8ToWide(value.dtm) + L"']");
        value.dtmShown = held ? WideToUtf8(AttributeOf(held, L"caption")) : value.dtm;
        // A date's field shows it in the user's format: the DTM's value stands for it.
        const sim::ParameterDefinition* definition = sim::FindParameter(static_cast<sim::ParameterId>(id));
        const HWND field = control.Field(label);
        if (field && definition->type != sim::ValueType::Date &&
            (controldriving::IsClass(field, L"Edit") || controldriving::IsClass(field, L"ComboBox") ||
             controldriving::IsClass(field, L"QuillonAnalogGauge"))) {
            value.hasField = true;
            value.field = WideToUtf8(Trimmed(FieldText(field)));
        }
        shown.push_back(value);
    }
    return shown;
}

std::string Described(const std::vector<Shown>& values)
{
    std::string text;
    for (const Shown& v : values)
        text += "  " + v.label + " (" + std::to_string(v.id) + "): device " + v.device + ", DTM " + v.dtm +
                (v.hasField ? ", field [" + v.field + "] for [" + v.expected + "]" : ", no text field") +
                (v.Same() ? "" : "  <-- differs") + "\n";
    return text;
}

bool AllSame(const std::vector<Shown>& values)
{
    return std::all_of(values.begin(), values.end(), [](const Shown& v) { return v.Same(); });
}

// Each value of the view as it was last seen, once each has been seen as the device holds it (or
// the wait's bound has passed). Each value is judged on its own while its read is recent: the DTM
// counts a value read more than ten seconds ago as not read, and only the refreshing values are
// read again, so on a slow run, whose reads of a view span more than that, the view's values are
// never all current at one moment.
std::vector<Shown> EachValueShown(OnlineControl& control, frame::FrameHost& host, long viewId)
{
    std::vector<Shown> seen;
    Wait([&] {
        for (const Shown& value : ShownValues(control, host, viewId)) {
            const auto known = std::find_if(seen.begin(), seen.end(), [&](const Shown& v) { return v.id == value.id; });
            if (known == seen.end())
                seen.push_back(value);
            else if (!known->Same())
                *known = value;
        }
        return AllSame(seen);
    });
    return seen;
}

// The online control opened in the window, its start with the device done.
void OpenOnline(frame::GuiFrame& window, OnlineControl& control, const std::wstring& language = L"en")
{
    ASSERT_TRUE(window.Open(kOnlineFunction));
    ASSERT_TRUE(control.Window());
    ASSERT_TRUE(Wait([&] { return control.Status() == DtmText(L"ONLINE_CONSISTENCY_SUCCESS", language); }))
        << WideToUtf8(control.Status());
}

TEST_F(WindowJob, EveryViewShowsTheDevicesValues)
{
    std::size_t compared = 0;
    std::size_t views = 0;
    const int code = Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        OnlineControl control(window, host);
        OpenOnline(window, control);
        for (const auto& [label, viewId] : control.Entries()) {
            SCOPED_TRACE(WideToUtf8(label));
            ASSERT_TRUE(control.Show(label));
            const std::vector<Shown> values = EachValueShown(control, host, viewId);
            EXPECT_TRUE(AllSame(values)) << Described(values) << Dump(control.View());
            compared += values.size();
            ++views;
        }
    });
    EXPECT_EQ(code, 0) << errors.str();
    // Every view of the online tree, and the values of all that show any.
    EXPECT_GE(views, 20u);
    EXPECT_GE(compared, 80u);
}

// A slow device, whose answers to the reads of "Device information" take longer together than the
// refresh interval: the refresh tick, ten seconds after the view was shown, meets the view's later
// reads still waiting in the DTM's queue. The tick's reads do not replace them: the values no
// earlier read brought (the tag, the message, the final assembly number) still arrive. Late
// answers to the commands that read the upper trim point and the last calibration date (neither
// reads a value of the main view, so only the view's own reads meet them), or every answer late.
struct SlowRow {
    const char* name;
    std::vector<sim::Fault> faults;
};

class WindowSlowDevice : public WindowJob, public testing::WithParamInterface<SlowRow> {};

TEST_P(WindowSlowDevice, StillShowsEachValueOfAViewWhoseReadsOutlastTheRefreshTick)
{
    std::vector<Shown> values;
    const int code = Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        OnlineControl control(window, host);
        OpenOnline(window, control);
        const std::wstring label = DtmText(L"device_information");
        const auto entries = control.Entries();
        const auto entry =
            std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == label; });
        ASSERT_NE(entry, entries.end());
        for (const sim::Fault& fault : GetParam().faults) host.Device().InjectFault(fault);
        ASSERT_TRUE(control.Show(label));
        values = EachValueShown(control, host, entry->second);
        host.Device().ClearFaults();
    });
    EXPECT_EQ(code, 0) << errors.str();
    EXPECT_TRUE(AllSame(values)) << Described(values);
}

constexpr std::uint8_t kReadTrimPoints = 80;
constexpr std::uint8_t kReadLastCalibration = 134;
const SlowRow kSlowRows[] = {
    {"TwoLateAnswers",
     {sim::Fault::Delayed(7s).ForCommand(kReadTrimPoints), sim::Fault::Delayed(5s).ForCommand(kReadLastCalibration)}},
    {"EveryAnswerASecondLate", {sim::Fault::Delayed(1s).Always()}},
};
INSTANTIATE_TEST_SUITE_P(Window, WindowSlowDevice, testing::ValuesIn(kSlowRows),
                         [](const testing::TestParamInfo<SlowRow>& info) { return std::string(info.param.name); });

// Clears the device's configuration-changed flag: one page the person acknowledges with OK.
TEST_F(WindowJob, AMethodRunsThroughItsPageAndTheWindowThenCloses)
{
    bool closed = false;
    unsigned sent = 0;
    const int code = Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        OnlineControl control(window, host);
        OpenOnline(window, control);
        const std::wstring returnView = DtmText(L"diagnostics_and_service");
        ASSERT_TRUE(control.Show(returnView));
        const HWND button = controldriving::FindButton(control.View(), DtmText(L"clear_config_chg_flag_Label"));
        ASSERT_TRUE(button) << Dump(control.View());
        SendMessageW(button, BM_CLICK, 0, 0);
        const std::wstring ok = DtmText(L"METHOD_LABEL_OK");
        const std::wstring acknowledged = DtmText(L"clear_config_chg_flag_1");
        bool pageShown = false;
        // The control is given back when the method ends: the tree and Close usable again, the
        // view the method started from on show.
        const auto givenBack = [&] {
            const HWND close = controldriving::FindButton(control.Window(), DtmText(L"BUTTON_LABEL_CLOSE"));
            const HWND view = control.View();
            return pageShown && IsWindowEnabled(control.Tree()) && close && IsWindowEnabled(close) && view &&
                   controldriving::FindByText(view, L"Static", returnView);
        };
        ASSERT_TRUE(Wait([&] {
            if (givenBack()) return true;
            const HWND page = control.View();
            const HWND press = page ? controldriving::FindButton(page, ok) : nullptr;
            if (!press || !IsWindowEnabled(press)) return false;
            pageShown = pageShown || controldriving::FindByText(page, L"Static", acknowledged) ||
                        !controldriving::Find(page, L"Static").empty();
            SendMessageW(press, BM_CLICK, 0, 0);
            return false;
        })) << Dump(control.View());
        const auto commands = host.Channel().GetStatistics().commands;
        sent = commands.count(38) ? commands.at(38) : 0;
        window.Close();
        closed = window.IsClosed();
    });
    EXPECT_EQ(code, 0) << errors.str();
    EXPECT_EQ(sent, 1u) << "the method sends command 38 (reset configuration changed) once";
    EXPECT_TRUE(closed) << "the window closes once the method has ended";
}

TEST_F(WindowJob, AnEditInAnOnlineFieldReachesTheDeviceAndTheWindowsAccount)
{
    std::string held;
    const int code = Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        OnlineControl control(window, host);
        OpenOnline(window, control);
        ASSERT_TRUE(control.Show(DtmText(L"device_information")));
        const std::wstring label = AttributeOf(control.Description(sim::id::descriptor), L"label");
        const HWND field = control.Field(label);
        ASSERT_TRUE(field && controldriving::IsClass(field, L"Edit")) << Dump(control.View());
        ASSERT_TRUE(Wait([&] {
            return !(GetWindowLongW(field, GWL_STYLE) & ES_READONLY) &&
                   Trimmed(controldriving::WindowText(field)) == L"GAS DETECTOR";
        })) << WideToUtf8(controldriving::WindowText(field));
        SetFocus(field);
        SendMessageW(field, EM_SETSEL, 0, -1);
        for (const wchar_t c : std::wstring(L"GAS DET 7")) SendMessageW(field, WM_CHAR, c, 0);
        SendMessageW(field, WM_KEYUP, VK_RETURN, 0);
        const sim::ParameterDefinition& descriptor = *sim::FindParameter(sim::id::descriptor);
        Wait([&] { return frame::DeviceValueText(host.Device(), descriptor) == "GAS DET 7"; });
        held = frame::DeviceValueText(host.Device(), descriptor);
    });
    EXPECT_EQ(code, 0) << errors.str();
    EXPECT_EQ(held, "GAS DET 7");
    EXPECT_NE(out.str().find("the window wrote to the device: descriptor = GAS DET 7"), std::string::npos) << out.str();
}

// The window's pictures, as --gui --screenshot takes them: the main view's line says its values
// were read when every value it shows was, and says some were not when the device refused the
// command that reads the range values (they show marked, not read).
struct PictureRow {
    const char* name;
    const char* language;
    std::vector<std::pair<int, int>> faults;
    const wchar_t* statusKey;
};

class WindowPicture : public WindowJob, public testing::WithParamInterface<PictureRow> {};

TEST_P(WindowPicture, TheMainViewsStatusLineSaysReadOnlyOfValuesRead)
{
    const PictureRow& row = GetParam();
    options.language = row.language;
    options.deviceFaults = row.faults;
    options.screenshotFolder = folder.File("shots");
    ASSERT_EQ(frame::RunGuiJob(options, out, errors), 0) << errors.str() << out.str();
    const std::wstring language = Utf8ToWide(row.language);
    const std::string line = WideToUtf8(DtmText(row.statusKey, language));
    const std::string output = out.str();
    const std::size_t picture = output.find("shots/function-3.png");
    ASSERT_NE(picture, std::string::npos) << output;
    const std::string said = output.substr(picture, output.find('\n', picture) - picture);
    EXPECT_NE(said.find(" | " + line), std::string::npos) << said;
    for (const wchar_t* other : {L"ONLINE_CONSISTENCY_SUCCESS", L"ONLINE_CONSISTENCY_PARTIAL"}) {
        if (std::wstring(other) == row.statusKey) continue;
        EXPECT_EQ(said.find(WideToUtf8(DtmText(other, language))), std::string::npos) << said;
    }
    std::ifstream png(folder.File("shots/function-3.png"), std::ios::binary | std::ios::ate);
    EXPECT_GT(static_cast<long>(png.tellg()), 0);
}

const PictureRow kPictureRows[] = {
    {"English", "en", {}, L"ONLINE_CONSISTENCY_SUCCESS"},
    {"German", "de", {}, L"ONLINE_CONSISTENCY_SUCCESS"},
    {"EnglishRangeNotRead", "en", {{15, 5}}, L"ONLINE_CONSISTENCY_PARTIAL"},
    {"GermanRangeNotRead", "de", {{15, 5}}, L"ONLINE_CONSISTENCY_PARTIAL"},
};
INSTANTIATE_TEST_SUITE_P(Window, WindowPicture, testing::ValuesIn(kPictureRows),
                         [](const testing::TestParamInfo<PictureRow>& info) { return std::string(info.param.name); });

// The pictures' folder is refused before the window registers, locks or reads anything, with what
// the path truly is: a link to no folder (the system makes no folder through a link), a folder
// reached through a link another user put in a sticky folder all may write.
struct PictureFolderRow {
    const char* name;
    std::function<std::string(const frametest::TempFolder&)> make;  // the folder named; "skip: " and why
    const char* refusal;                                            // "{}" stands for the test's folder
};

const PictureFolderRow kPictureFolders[] = {
    {"ADanglingLink",
     [](const frametest::TempFolder& f) {
         std::filesystem::create_symlink("gone", f.File("shots"));
         return f.File("shots");
     },
     "screenshot folder: cannot make the folder {}/shots: it is a symbolic link to {}/gone, which is not there (no "
     "folder is made through a link)"},
    {"AnotherUsersFolderLinkInAStickyFolder",
     [](const frametest::TempFolder& f) {
         if (::geteuid() != 0) return std::string("skip: giving a link to another user needs root");
         std::filesystem::create_directory(f.File("shared"));
         ::chmod(f.File("shared").c_str(), 01777);
         std::filesystem::create_directory(f.File("private"));
         ::chmod(f.File("private").c_str(), 0700);
         std::filesystem::create_directory_symlink("../private", f.File("shared/d"));
         ::lchown(f.File("shared/d").c_str(), 65534, 65534);
         return f.File("shared/d/shots");
     },
     "screenshot folder: cannot make the folder {}/shared/d/shots: the way to it goes through {}/shared/d, a "
     "symbolic link of user nobody (uid 65534) in {}/shared, a sticky folder that all may write"},
};

class PictureFolder : public WindowJob, public testing::WithParamInterface<PictureFolderRow> {};

TEST_P(PictureFolder, IsRefusedBeforeAnythingIsReadWithWhatItIs)
{
    const PictureFolderRow& row = GetParam();
    options.screenshotFolder = row.make(folder);
    if (options.screenshotFolder.starts_with("skip: ")) GTEST_SKIP() << options.screenshotFolder.substr(6);

    EXPECT_EQ(frame::RunGuiJob(options, out, errors), 1);
    EXPECT_NE(errors.str().find(frametest::InFolder(row.refusal, folder)), std::string::npos) << errors.str();
    EXPECT_EQ(out.str().find("project: "), std::string::npos) << out.str();
    EXPECT_FALSE(std::filesystem::exists(folder.File("classes.reg"))) << "nothing registered";
    EXPECT_FALSE(std::filesystem::exists(folder.File("window.qfp")));
    EXPECT_FALSE(std::filesystem::exists(folder.File("private/shots")));
}

INSTANTIATE_TEST_SUITE_P(Window, PictureFolder, testing::ValuesIn(kPictureFolders),
                         [](const testing::TestParamInfo<PictureFolderRow>& info) {
                             return std::string(info.param.name);
                         });

// A picture that cannot be written (a folder stands at its name) fails the job as the picture's
// write, not as the opening of its function.
TEST_F(WindowJob, AFailedPictureIsSaidAsThePicturesWrite)
{
    options.screenshotFolder = folder.File("shots");
    std::filesystem::create_directory(folder.File("shots"));
    for (int id = 0; id < 100; ++id)
        std::filesystem::create_directory(folder.File("shots/function-" + std::to_string(id) + ".png"));

    EXPECT_EQ(frame::RunGuiJob(options, out, errors), 1);
    const std::regex said("writing the picture of [^:\\n]+: cannot write " + folder.File("shots/function-") +
                          "[0-9]+\\.png: it is a folder");
    EXPECT_TRUE(std::regex_search(errors.str(), said)) << errors.str();
    EXPECT_EQ(errors.str().find(": opening "), std::string::npos) << errors.str();
}

// A picture whose name leads to the job's own project is refused under the pictures' step, before
// the window reaches the device, and the project stays whole.
TEST_F(WindowJob, APictureThatIsTheJobsProjectIsRefusedAsAPicture)
{
    options.screenshotFolder = folder.File("shots");
    std::filesystem::create_directory(folder.File("shots"));
    for (int id = 0; id < 100; ++id)
        std::filesystem::create_symlink(options.projectFile,
                                        folder.File("shots/function-" + std::to_string(id) + ".png"));

    EXPECT_EQ(frame::RunGuiJob(options, out, errors), 1);
    const std::regex said("pictures: the picture " + folder.File("shots/function-") +
                          "[0-9]+\\.png cannot be written: it is the job's project " + options.projectFile);
    EXPECT_TRUE(std::regex_search(errors.str(), said)) << errors.str();
    EXPECT_EQ(errors.str().find("creating the DTM:"), std::string::npos) << errors.str();
    EXPECT_FALSE(std::filesystem::exists(options.projectFile + ".lock")) << "the project's lock is let go";
}

// The main view in the window's own picture run: each of its values read and shown as the device
// holds it (what the picture shows), under the line that says so.
TEST_F(WindowJob, TheMainViewShowsEveryValueRead)
{
    const int code = Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        OnlineControl control(window, host);
        OpenOnline(window, control);
        const auto entries = control.Entries();
        ASSERT_FALSE(entries.empty());
        std::vector<Shown> values;
        Wait([&] {
            values = ShownValues(control, host, entries.front().second);
            return AllSame(values);
        });
        EXPECT_TRUE(AllSame(values)) << Described(values);
        EXPECT_EQ(values.size(), 7u) << Described(values);
        EXPECT_EQ(control.Status(), DtmText(L"ONLINE_CONSISTENCY_SUCCESS"));
        EXPECT_EQ(window.SaveImage(folder.File("main.png")), "");
    });
    EXPECT_EQ(code, 0) << errors.str();
}

// The printout the window makes of the online function: the main view's values under its own
// heading, before the first view below it; each view's values under its heading.
TEST_F(WindowJob, ThePrintoutsValuesStandUnderTheirOwnHeadings)
{
    std::wstring html;
    std::vector<std::wstring> mainLabels;
    std::vector<std::wstring> trimLabels;
    const int code = Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        OnlineControl control(window, host);
        OpenOnline(window, control);
        for (const long id : control.Parameters(control.Entries().front().second))
            mainLabels.push_back(AttributeOf(control.Description(id), L"label"));
        for (const long id : {sim::id::snsrLowerTrimPoint, sim::id::snsrUpperTrimPoint})
            trimLabels.push_back(AttributeOf(control.Description(id), L"label"));
        ComPtr<IDtmDocumentation> documentation;
        ASSERT_TRUE(
            SUCCEEDED(window.Dtm()->QueryInterface(IDtmDocumentation::iid, reinterpret_cast<void**>(&documentation))));
        BSTR text = nullptr;
        ASSERT_TRUE(SUCCEEDED(documentation->GetDocumentation(
            _bstr_t(frame::FunctionCallDocument(kOnlineFunction).c_str()).GetBSTR(), &text)));
        html = frame::PrintedDocumentation(Taken(text), L"Online parameterization of QUILLON-1");
    });
    ASSERT_EQ(code, 0) << errors.str();
    // The sections of the printout: each heading with the rows up to the next heading.
    std::vector<std::pair<std::wstring, std::wstring>> sections;
    for (std::size_t at = html.find(L"<h"); at != std::wstring::npos;) {
        const std::size_t close = html.find(L"</h", at);
        const std::wstring heading = html.substr(html.find(L'>', at) + 1, close - html.find(L'>', at) - 1);
        const std::size_t next = html.find(L"<h", close);
        sections.emplace_back(heading,
                              html.substr(close, next == std::wstring::npos ? std::wstring::npos : next - close));
        at = next;
    }
    const auto section = [&](const std::wstring& heading) {
        for (const auto& [name, rows] : sections)
            if (name == heading) return rows;
        return std::wstring();
    };
    const std::wstring main = section(DtmText(L"bus_devices"));
    for (const std::wstring& label : mainLabels)
        EXPECT_NE(main.find(L"<td>" + label + L"</td>"), std::wstring::npos) << WideToUtf8(label) << "\n"
                                                                             << WideToUtf8(html);
    const std::wstring trim = section(DtmText(L"menu_sensor_trim_points_Label"));
    for (const std::wstring& label : trimLabels)
        EXPECT_NE(trim.find(L"<td>" + label + L"</td>"), std::wstring::npos) << WideToUtf8(label);
    // The trim points' section holds its two values and no other.
    std::size_t rows = 0;
    for (std::size_t at = trim.find(L"<tr>"); at != std::wstring::npos; at = trim.find(L"<tr>", at + 1)) ++rows;
    EXPECT_EQ(rows, trimLabels.size()) << WideToUtf8(trim);
}

// ---- The window's account, its status line and its dialogs -------------------------------------

// The lines of the window's account the job printed.
std::vector<std::string> AccountLines(const std::string& output)
{
    std::vector<std::string> lines;
    std::istringstream in(output.substr(std::min(output.find("the window's account:\n"), output.size())));
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line) && line.rfind("  ", 0) == 0) lines.push_back(line.substr(2));
    return lines;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Types the text into the parameter's field in the view and sends it with Enter, as a person does;
// the field's window.
HWND TypeInto(OnlineControl& control, const std::wstring& viewKey, long id, const std::wstring& text,
              const std::wstring& language = L"en")
{
    EXPECT_TRUE(control.Show(DtmText(viewKey, language))) << WideToUtf8(viewKey);
    const HWND field = control.Field(AttributeOf(control.Description(id), L"label"));
    EXPECT_TRUE(field && controldriving::IsClass(field, L"Edit")) << Dump(control.View());
    if (!field) return nullptr;
    EXPECT_TRUE(Wait([&] { return !(GetWindowLongW(field, GWL_STYLE) & ES_READONLY); })) << Dump(control.View());
    SetFocus(field);
    SendMessageW(field, EM_SETSEL, 0, -1);
    for (const wchar_t c : text) SendMessageW(field, WM_CHAR, c, 0);
    SendMessageW(field, WM_KEYUP, VK_RETURN, 0);
    return field;
}

struct Typed {
    const wchar_t* viewKey;
    long id;
    const wchar_t* text;
};

struct WriteRow {
    const char* name;
    std::vector<std::pair<int, int>> faults;
    std::vector<Typed> typed;
    std::vector<std::string> said;  // lines of the account, each whole (a regular expression)
};

class WindowWrites : public WindowJob, public testing::WithParamInterface<WriteRow> {};

// Each write the window's fields made is in the account with its value and the device's answer,
// also when the later write is made in a view that does not show the earlier value; the field
// written last shows what the device holds (after a refusal, its own value, not the refused one).
TEST_P(WindowWrites, TheAccountSaysEveryWriteWithItsValueAndTheDevicesAnswer)
{
    const WriteRow& row = GetParam();
    options.deviceFaults = row.faults;
    std::string field;
    std::string device;
    const int code = Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        OnlineControl control(window, host);
        OpenOnline(window, control);
        HWND last = nullptr;
        for (const Typed& typed : row.typed) last = TypeInto(control, typed.viewKey, typed.id, typed.text);
        ASSERT_TRUE(last);
        const long id = row.typed.back().id;
        // The written value, or after a refusal the device's own, once the DTM has read it again.
        Wait([&] {
            field = WideToUtf8(Trimmed(controldriving::WindowText(last)));
            device = DeviceValue(host, id);
            return frame::SameValue(field, device) && AttributeOf(control.Description(id), L"available") == L"1";
        });
    });
    ASSERT_EQ(code, 0) << errors.str();
    EXPECT_TRUE(frame::SameValue(field, device)) << "the field shows " << field << ", the device holds " << device;
    const std::vector<std::string> account = AccountLines(out.str());
    for (const std::string& line : row.said)
        EXPECT_TRUE(std::any_of(account.begin(), account.end(),
                                [&](const std::string& said) { return std::regex_match(said, std::regex(line)); }))
            << line << "\n"
            << Joined(account);
}

const WriteRow kWriteRows[] = {
    {"TwoWritesInTwoViews",
     {},
     {{L"basic_setup", sim::id::longTag, L"KESSEL 7"}, {L"signal_condition", sim::id::upperRange_value, L"80"}},
     {"the window wrote to the device: longTag = KESSEL 7, upperRange_value = 80\\.000",
      "the device holds what the project does not keep: longTag = KESSEL 7 \\(the project keeps an empty value\\), "
      "upperRange_value = 80\\.000 \\(the project keeps 0\\.000\\)"}},
    {"AWriteTakenWithAWarning",
     {{35, 8}},
     {{L"signal_condition", sim::id::upperRange_value, L"80"}},
     {"the window wrote to the device: upperRange_value = 80\\.000 \\(the device took it with a warning \\(command "
      "35 answered with response code 8: Set to the nearest possible value\\)\\)"}},
    // The value refused, unless the view's read has brought the device's back by the time the
    // frame hears of the write's end.
    {"ARefusedWrite",
     {{35, 9}},
     {{L"signal_condition", sim::id::upperRange_value, L"80"}},
     {"the device does not hold the window's write of upperRange_value( = 80\\.000: (.*)|: (.*); the DTM shows the "
      "device's 100\\.000 again)",
      "the device does not hold the window's write of upperRange_value.*: the device refused it \\(command 35 "
      "answered with response code 9: Lower range value too high\\).*"}},
};
INSTANTIATE_TEST_SUITE_P(Window, WindowWrites, testing::ValuesIn(kWriteRows),
                         [](const testing::TestParamInfo<WriteRow>& info) { return std::string(info.param.name); });

// The method page waiting for its answer, with the keyboard on it: its OK; else null.
HWND PageOkNow(OnlineControl& control, const std::wstring& language = L"en")
{
    const HWND page = control.View();
    const HWND ok = page ? controldriving::FindButton(page, DtmText(L"METHOD_LABEL_OK", language)) : nullptr;
    return ok && IsWindowEnabled(ok) && GetFocus() && IsChild(page, GetFocus()) ? ok : nullptr;
}

HWND PageOk(OnlineControl& control, const std::wstring& language = L"en")
{
    Wait([&] { return PageOkNow(control, language) != nullptr; });
    return PageOkNow(control, language);
}

// The person answers the averaging interval's pages with the keyboard alone: Enter on the start
// page, the arrow keys and Enter in the choice list, Enter on the last page. The method's write is
// in the window's account with its command, and where the project differs.
TEST_F(WindowJob, AMethodsWriteIsInTheAccount)
{
    std::string held;
    unsigned sent = 0;
    const int code = Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        OnlineControl control(window, host);
        OpenOnline(window, control);
        ASSERT_TRUE(control.Show(DtmText(L"diagnostics_and_service")));
        const HWND button = controldriving::FindButton(control.View(), DtmText(L"selectAvgInterval_Label"));
        ASSERT_TRUE(button) << Dump(control.View());
        SendMessageW(button, BM_CLICK, 0, 0);
        ASSERT_EQ(GetFocus(), PageOk(control)) << "the start page has the keyboard on its OK";
        ASSERT_TRUE(quillon::ui::SimulateKey(GetFocus(), VK_RETURN));
        ASSERT_TRUE(Wait([&] { return !controldriving::Find(control.View(), L"ComboBox").empty(); }));
        PageOk(control);
        const HWND list = GetFocus();
        ASSERT_TRUE(controldriving::IsClass(list, L"ComboBox")) << "the choice list has the keyboard";
        const std::wstring wanted = L"24";
        for (int step = 0; step < 8 && FieldText(list).find(wanted) != 0; ++step) {
            ASSERT_TRUE(quillon::ui::SimulateKey(list, VK_DOWN));
            frame::PumpWaiting();
        }
        ASSERT_EQ(FieldText(list).find(wanted), 0u) << WideToUtf8(FieldText(list));
        ASSERT_TRUE(quillon::ui::SimulateKey(list, VK_RETURN));
        // Enter in the list answered the page: the method wrote, and its last page came.
        ASSERT_TRUE(
            Wait([&] { return controldriving::Find(control.View(), L"ComboBox").empty() && PageOkNow(control); }));
        ASSERT_TRUE(quillon::ui::SimulateKey(GetFocus(), VK_RETURN));
        ASSERT_TRUE(Wait([&] { return !controldriving::FindButton(control.View(), DtmText(L"METHOD_LABEL_OK")); }));
        held = DeviceValue(host, sim::id::avgInterval);
        const auto commands = host.Channel().GetStatistics().commands;
        sent = commands.count(176) ? commands.at(176) : 0;
    });
    ASSERT_EQ(code, 0) << errors.str();
    EXPECT_EQ(held, "24");
    EXPECT_EQ(sent, 1u) << "command 176 writes the averaging interval";
    const std::vector<std::string> account = AccountLines(out.str());
    for (const char* line :
         {"method selectAvgInterval wrote to the device with command 176 (avgInterval = 24): command 176 answered "
          "with response code 0",
          "the device holds what the project does not keep: avgInterval = 24 (the project keeps 0)"})
        EXPECT_NE(std::find(account.begin(), account.end(), line), account.end()) << line << "\n" << Joined(account);
}

// The DTM takes the device's tag as its own when its online view reads it: a project made with
// the DTM's tag TI-101 keeps the device's after the window, and the account says so.
TEST_F(WindowJob, TheDtmsTagRuleIsInTheAccount)
{
    frame::FrameOptions made = options;
    made.gui = false;
    made.changes = {{"tag", "TI-101"}};
    std::istringstream none;
    ASSERT_EQ(frame::RunMainJob(made, out, errors, none), 0) << errors.str();
    out.str("");
    const int code = Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        OnlineControl control(window, host);
        OpenOnline(window, control);
        ASSERT_TRUE(control.Show(DtmText(L"basic_setup")));
        // The view's values read: the DTM's online image holds the device's tag.
        long basicSetup = 0;
        for (const auto& [label, viewId] : control.Entries())
            if (label == DtmText(L"basic_setup")) basicSetup = viewId;
        ASSERT_TRUE(Wait([&] { return AllSame(ShownValues(control, host, basicSetup)); }));
    });
    ASSERT_EQ(code, 0) << errors.str();
    const std::vector<std::string> account = AccountLines(out.str());
    EXPECT_NE(std::find(account.begin(), account.end(),
                        "the DTM took the device's tag as its own: tag = QUILLON1 (it was TI-101)"),
              account.end())
        << Joined(account);
    EXPECT_NE(Joined(account).find(" keeps the DTM's offline data set as the window left it, its own tag = QUILLON1"),
              std::string::npos)
        << Joined(account);
}

// The DTM's own tag, as its parameter document says it.
std::wstring OwnTag(frame::GuiFrame& window)
{
    ComPtr<IDtmParameter> parameters;
    window.Dtm()->QueryInterface(IDtmParameter::iid, reinterpret_cast<void**>(&parameters));
    if (!parameters) return L"";
    _bstr_t text;
    parameters->GetParameters(_bstr_t(L""), text.GetAddress());
    return text.length() ? frame::TagOf(text.str()) : L"";
}

// The window's account says of the DTM's tag only what the saved project holds (a later window
// finds it so), and says the DTM took the device's tag only of a tag its online view read: not of
// the device's tag written in the window when the saved DTM holds another, nor of an offline edit
// of the tag parameter. (The tag the online view reads is TheDtmsTagRuleIsInTheAccount.) The DTM
// keeps the tag it took when its view read the device's, not the one the window wrote after.
struct TagRow {
    const char* name;
    std::function<void(frame::GuiFrame&, OnlineControl&)> change;
    std::vector<std::wstring> deviceTags;  // the device's tags the online view read
};

class WindowTag : public WindowJob, public testing::WithParamInterface<TagRow> {};

TEST_P(WindowTag, TheAccountSaysTheTagTheProjectKeeps)
{
    const TagRow& row = GetParam();
    frame::FrameOptions made = options;
    made.gui = false;
    made.changes = {{"tag", "TI-101"}};
    std::istringstream none;
    ASSERT_EQ(frame::RunMainJob(made, out, errors, none), 0) << errors.str();
    out.str("");
    const int code = Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        OnlineControl control(window, host);
        row.change(window, control);
    });
    ASSERT_EQ(code, 0) << errors.str();
    const std::vector<std::string> account = AccountLines(out.str());
    std::wstring kept;
    ASSERT_EQ(Run([&](frame::GuiFrame& window, frame::FrameHost&) { kept = OwnTag(window); }), 0) << errors.str();
    const std::string saved = WideToUtf8(kept);
    ASSERT_FALSE(saved.empty());
    const std::string text = Joined(account);
    if (saved == "TI-101")
        EXPECT_EQ(text.find("its own tag"), std::string::npos) << text;
    else
        EXPECT_NE(text.find(" keeps the DTM's offline data set as the window left it, its own tag = " + saved + "\n"),
                  std::string::npos)
            << text;
    const std::string rule = "the DTM took the device's tag as its own: tag = " + saved + " (it was TI-101)";
    const bool took = saved != "TI-101" && std::find(row.deviceTags.begin(), row.deviceTags.end(), Utf8ToWide(saved)) !=
                                               row.deviceTags.end();
    EXPECT_EQ(std::find(account.begin(), account.end(), rule) != account.end(), took) << text;
    if (!took) {
        EXPECT_EQ(text.find("the DTM took the device's tag"), std::string::npos) << text;
    }
}

const TagRow kTagRows[] = {
    {"TheDevicesTagWritten",
     [](frame::GuiFrame& window, OnlineControl& control) {
         OpenOnline(window, control);
         ASSERT_TRUE(TypeInto(control, L"basic_setup", sim::id::tag, L"NEWTAG"));
         ASSERT_TRUE(Wait([&] {
             const XmlNode data = control.Description(sim::id::tag);
             return Trimmed(AttributeOf(data, L"value")) == L"NEWTAG" && AttributeOf(data, L"available") == L"1";
         }));
     },
     {L"QUILLON1", L"NEWTAG"}},
    // The online view never opened: the tag parameter edited in the offline data set and applied,
    // as the offline control applies it.
    {"AnOfflineTagEdit",
     [](frame::GuiFrame& window, OnlineControl&) {
         ComPtr<IParameterAccess> access;
         window.Dtm()->QueryInterface(IParameterAccess::iid, reinterpret_cast<void**>(&access));
         ASSERT_TRUE(access);
         BSTR refusal = nullptr;
         ASSERT_EQ(access->SetEngineeringValue(1, sim::id::tag, _bstr_t(L"24").GetBSTR(), &refusal), S_OK);
         EXPECT_EQ(Taken(refusal), L"");
         VARIANT_BOOL answer = VARIANT_FALSE;
         constexpr LONG kApply = 2;
         ASSERT_EQ(access->ManageEditSession(1, kApply, _bstr_t(L"").GetBSTR(), &answer), S_OK);
         ASSERT_EQ(OwnTag(window), L"24");
     },
     {}},
};
INSTANTIATE_TEST_SUITE_P(Window, WindowTag, testing::ValuesIn(kTagRows),
                         [](const testing::TestParamInfo<TagRow>& info) { return std::string(info.param.name); });

// A device method's command that changes the device is in the window's account with what the
// device answered, also one that stores no value of a view (write protection, the configuration-
// changed flag's reset). The person answers each page with its OK; a choice list is moved down
// first as often as the row says.
struct MethodRow {
    const char* name;
    const wchar_t* buttonKey;
    int downs;
    unsigned command;
    const char* said;  // a line of the account (a regular expression)
};

class WindowMethodWrites : public WindowJob, public testing::WithParamInterface<MethodRow> {};

TEST_P(WindowMethodWrites, TheAccountNamesTheMethodsCommand)
{
    const MethodRow& row = GetParam();
    unsigned sent = 0;
    const int code = Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        OnlineControl control(window, host);
        OpenOnline(window, control);
        ASSERT_TRUE(control.Show(DtmText(L"diagnostics_and_service")));
        const HWND button = controldriving::FindButton(control.View(), DtmText(row.buttonKey));
        ASSERT_TRUE(button) << Dump(control.View());
        SendMessageW(button, BM_CLICK, 0, 0);
        const std::wstring returnView = DtmText(L"diagnostics_and_service");
        bool answered = false;
        std::vector<HWND> moved;
        // The control is given back when the method ends: the tree usable again, the view the
        // method started from on show.
        const auto givenBack = [&] {
            const HWND view = control.View();
            return answered && IsWindowEnabled(control.Tree()) && view &&
                   controldriving::FindByText(view, L"Static", returnView);
        };
        ASSERT_TRUE(Wait([&] {
            if (givenBack()) return true;
            const HWND page = control.View();
            const HWND ok = page ? controldriving::FindButton(page, DtmText(L"METHOD_LABEL_OK")) : nullptr;
            if (!ok || !IsWindowEnabled(ok)) return false;
            for (const HWND list : controldriving::Find(page, L"ComboBox")) {
                if (std::find(moved.begin(), moved.end(), list) != moved.end()) continue;
                moved.push_back(list);
                for (int step = 0; step < row.downs; ++step) quillon::ui::SimulateKey(list, VK_DOWN);
                frame::PumpWaiting();
            }
            SendMessageW(ok, BM_CLICK, 0, 0);
            answered = true;
            return false;
        })) << Dump(control.View());
        const auto commands = host.Channel().GetStatistics().commands;
        sent = commands.count(row.command) ? commands.at(row.command) : 0;
    });
    ASSERT_EQ(code, 0) << errors.str();
    EXPECT_EQ(sent, 1u) << "command " << row.command;
    const std::vector<std::string> account = AccountLines(out.str());
    EXPECT_TRUE(std::any_of(account.begin(), account.end(),
                            [&](const std::string& said) { return std::regex_match(said, std::regex(row.said)); }))
        << row.said << "\n"
        << Joined(account);
}

const MethodRow kMethodRows[] = {
    {"WriteProtection", L"configProtectMode_Label", 1, 186,
     "method configProtectMode wrote to the device with command 186 \\(protectMode = \\S+\\): command 186 answered "
     "with response code 0"},
    {"ClearConfigurationChanged", L"clear_config_chg_flag_Label", 0, 38,
     "method clear_config_chg_flag reset the device's configuration-changed flag with command 38: command 38 "
     "answered with response code 0"},
};
INSTANTIATE_TEST_SUITE_P(Window, WindowMethodWrites, testing::ValuesIn(kMethodRows),
                         [](const testing::TestParamInfo<MethodRow>& info) { return std::string(info.param.name); });

// The status line says values were not read only of reads that ended without a value: in a view
// opened once the line of the first read has gone (the device refuses the command that reads the
// range values), and no longer in a view without such values.
class WindowStatusLine : public WindowJob, public testing::WithParamInterface<const char*> {};

// The navigation entries whose views show a value the command reads, and those that show none.
std::pair<std::wstring, std::wstring> ViewsWithAndWithout(OnlineControl& control, std::uint8_t command)
{
    std::vector<long> read;
    for (const sim::Field& field : sim::FindCommand(command)->response)
        if (field.id != 0) read.push_back(field.id);
    std::pair<std::wstring, std::wstring> views;
    for (const auto& [label, viewId] : control.Entries()) {
        const std::vector<long> shown = control.Parameters(viewId);
        if (shown.empty()) continue;
        const bool reads = std::any_of(shown.begin(), shown.end(),
                                       [&](long id) { return std::find(read.begin(), read.end(), id) != read.end(); });
        std::wstring& chosen = reads ? views.first : views.second;
        if (chosen.empty()) chosen = label;
    }
    return views;
}

TEST_P(WindowStatusLine, SaysNotReadInALaterViewOfReadsThatEndedUnread)
{
    options.language = GetParam();
    options.deviceFaults = {{15, 6}};
    const std::wstring language = Utf8ToWide(GetParam());
    const std::wstring partial = DtmText(L"ONLINE_CONSISTENCY_PARTIAL", language);
    std::wstring later;
    std::wstring back;
    const int code = Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        OnlineControl control(window, host);
        ASSERT_TRUE(window.Open(kOnlineFunction));
        ASSERT_TRUE(Wait([&] { return control.Status() == partial; })) << WideToUtf8(control.Status());
        const auto [refused, read] = ViewsWithAndWithout(control, 15);
        ASSERT_FALSE(refused.empty() || read.empty());
        ASSERT_TRUE(control.Show(read));
        // The first read's line goes a while after its end.
        ASSERT_TRUE(Wait([&] { return control.Status().empty(); })) << WideToUtf8(control.Status());
        ASSERT_TRUE(control.Show(refused));
        Wait([&] { return control.Status() == partial; });
        later = control.Status();
        ASSERT_TRUE(control.Show(read));
        Wait([&] { return control.Status().empty(); });
        back = control.Status();
    });
    ASSERT_EQ(code, 0) << errors.str();
    EXPECT_EQ(later, partial);
    EXPECT_EQ(back, L"");
}

INSTANTIATE_TEST_SUITE_P(Window, WindowStatusLine, testing::Values("en", "de"));

// With the wire's own time the first read takes a while: until it has ended, the line never says
// that values could not be read.
TEST_F(WindowJob, TheStatusLineSaysNothingUnreadWhileTheFirstReadRuns)
{
    options.wireTime = true;
    std::vector<std::wstring> said;
    const int code = Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        OnlineControl control(window, host);
        ASSERT_TRUE(window.Open(kOnlineFunction));
        const long mainView = control.Entries().front().second;
        ASSERT_TRUE(Wait([&] {
            if (said.empty() || said.back() != control.Status()) said.push_back(control.Status());
            return AllSame(ShownValues(control, host, mainView)) &&
                   control.Status() == DtmText(L"ONLINE_CONSISTENCY_SUCCESS");
        })) << WideToUtf8(control.Status());
    });
    ASSERT_EQ(code, 0) << errors.str();
    std::string lines;
    for (const std::wstring& line : said) lines += WideToUtf8(line) + "\n";
    EXPECT_EQ(std::find(said.begin(), said.end(), DtmText(L"ONLINE_CONSISTENCY_PARTIAL")), said.end()) << lines;
}

// While the first read of a slow device runs, the status line never says the values were read
// while the view still marks one of them not read.
TEST_F(WindowJob, TheStatusLineSaysReadOnlyOnceNoValueIsMarkedUnread)
{
    options.wireTime = true;
    std::vector<std::string> early;
    const int code = Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        OnlineControl control(window, host);
        ASSERT_TRUE(window.Open(kOnlineFunction));
        const long mainView = control.Entries().front().second;
        ASSERT_TRUE(Wait([&] {
            const bool said = control.Status() == DtmText(L"ONLINE_CONSISTENCY_SUCCESS");
            const std::vector<Shown> values = ShownValues(control, host, mainView);
            const bool unread = std::any_of(values.begin(), values.end(), [](const Shown& v) {
                return v.dtm == "(not read)" || (v.hasField && v.field == "?");
            });
            if (said && unread) early.push_back(Described(values));
            return said && AllSame(values);
        })) << WideToUtf8(control.Status());
    });
    ASSERT_EQ(code, 0) << errors.str();
    EXPECT_TRUE(early.empty()) << "said read while marked unread:\n" << early.front();
}

// A print to a pipe is refused with the reason, in the window's language, without the pipe being
// opened (nothing reads from it: an open would hold the window). The window goes on: a method
// page opens with the keyboard on it, and Enter answers it.
class WindowPrint : public WindowJob, public testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(WindowPrint, APrintToAPipeIsRefusedAndTheWindowGoesOn)
{
    options.language = GetParam().first;
    const std::wstring language = Utf8ToWide(options.language);
    const std::string pipe = folder.File("printout.pdf");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::vector<frame::GuiFrame::Printout> printouts;
    bool answered = false;
    const int code = Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        OnlineControl control(window, host);
        OpenOnline(window, control, language);
        ASSERT_TRUE(control.Show(DtmText(L"diagnostics_and_service", language)));
        window.SetPrintObserver([&](const frame::GuiFrame::Printout& printout) { printouts.push_back(printout); });
        quillon::ui::SetUnattendedPrintFile(Utf8ToWide(pipe));
        ASSERT_TRUE(window.RequestPrint(Utf8ToWide(options.tag), frame::FunctionCallDocument(kOnlineFunction)));
        Wait([&] { return !printouts.empty(); });
        quillon::ui::SetUnattendedPrintFile(L"");
        ASSERT_EQ(printouts.size(), 1u) << "the window answered the print";
        const HWND button =
            controldriving::FindButton(control.View(), DtmText(L"clear_config_chg_flag_Label", language));
        ASSERT_TRUE(button) << Dump(control.View());
        SendMessageW(button, BM_CLICK, 0, 0);
        const HWND ok = PageOk(control, language);
        ASSERT_TRUE(ok);
        EXPECT_EQ(GetFocus(), ok) << "the page has the keyboard";
        const HWND page = control.View();
        ASSERT_TRUE(quillon::ui::SimulateKey(GetFocus(), VK_RETURN));
        // Enter answered the page: its OK no longer waits (the next page, or the method's end).
        answered = Wait([&] { return control.View() != page || !IsWindow(ok) || !IsWindowEnabled(ok); });
        // Any later page is answered too, until the method gives the control back.
        ASSERT_TRUE(Wait([&] {
            if (IsWindowEnabled(control.Tree())) return true;
            if (const HWND next = PageOkNow(control, language)) SendMessageW(next, BM_CLICK, 0, 0);
            return false;
        }));
    });
    ASSERT_EQ(code, 0) << errors.str();
    ASSERT_EQ(printouts.size(), 1u);
    EXPECT_FALSE(printouts.front().printed);
    EXPECT_NE(printouts.front().status.find(Utf8ToWide(GetParam().second)), std::wstring::npos)
        << WideToUtf8(printouts.front().status);
    EXPECT_EQ(printouts.front().title,
              language == L"de" ? L"Online-Parametrierung von QUILLON-1" : L"Online parameterization of QUILLON-1");
    EXPECT_TRUE(answered) << "Enter answered the page";
}

INSTANTIATE_TEST_SUITE_P(Window, WindowPrint,
                         testing::Values(std::pair{"en", "it is a pipe"}, std::pair{"de", "das ist eine Pipe"}),
                         [](const auto& info) { return std::string(info.param.first); });

// Prints to the same file, one after another, while another user swaps a link at its name.
constexpr int kSwappedPrints = 12;

// Nobody keeps exchanging its file "print.pdf" in its own folder with its link to the window's
// project or registry while the window prints to "print.pdf" again and again: each printout lands
// in nobody's folder or is refused saying why; the job's files never hold one.
class WindowPrintSwap : public WindowJob, public testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(WindowPrintSwap, NeverLeadsThePrintoutOntoTheJobsOwnFiles)
{
    if (const std::string why = frametest::WhyNoOtherUser(); !why.empty()) GTEST_SKIP() << why;
    namespace fs = std::filesystem;
    fs::permissions(folder.Path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    const std::string nob = folder.File("nob");
    fs::create_directory(nob);
    ::chmod(nob.c_str(), 0755);
    ASSERT_EQ(::chown(nob.c_str(), frametest::kNobody, frametest::kNobody), 0);
    ASSERT_TRUE(frametest::InChild([&] {
        if (!frametest::BecomeNobody()) return false;
        frametest::WriteFile(nob + "/print.pdf", "nobody's");
        return ::symlink(GetParam().second, (nob + "/l").c_str()) == 0;
    }));
    frametest::NameSwapper swapper(nob, "print.pdf", "l");
    ASSERT_TRUE(swapper.Ready());
    std::vector<frame::GuiFrame::Printout> printouts;
    const int code = Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        OnlineControl control(window, host);
        OpenOnline(window, control, L"en");
        window.SetPrintObserver([&](const frame::GuiFrame::Printout& printout) { printouts.push_back(printout); });
        quillon::ui::SetUnattendedPrintFile(Utf8ToWide(nob + "/print.pdf"));
        for (std::size_t i = 0; i < kSwappedPrints; ++i) {
            ASSERT_TRUE(window.RequestPrint(Utf8ToWide(options.tag), frame::FunctionCallDocument(kOnlineFunction)));
            ASSERT_TRUE(Wait([&] { return printouts.size() > i; })) << "print " << i;
        }
        quillon::ui::SetUnattendedPrintFile(L"");
    });
    EXPECT_TRUE(swapper.Stop());

    ASSERT_EQ(code, 0) << errors.str();
    ASSERT_EQ(printouts.size(), static_cast<std::size_t>(kSwappedPrints));
    bool printed = false;
    for (const frame::GuiFrame::Printout& printout : printouts) {
        EXPECT_TRUE(printout.printed || !printout.status.empty()) << "a refusal says why";
        printed = printed || printout.printed;
    }
    // The last printout took the place of whichever of nobody's two names its name was then.
    std::string files;
    for (const char* name : {"/print.pdf", "/l"})
        if (!fs::is_symlink(nob + name)) files += frametest::FileText(nob + name);
    EXPECT_EQ(files.find("%PDF") != std::string::npos, printed);
    for (const char* own : {"window.qfp", "classes.reg"})
        EXPECT_EQ(frametest::FileText(folder.File(own)).find("%PDF"), std::string::npos) << own;
    EXPECT_NE(frametest::FileText(folder.File("classes.reg")).find("Quillon.DTMCore"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Window, WindowPrintSwap,
                         testing::Values(std::pair{"ToTheProject", "../window.qfp"},
                                         std::pair{"ToTheRegistry", "../classes.reg"}),
                         [](const auto& info) { return std::string(info.param.first); });

// ---- A method in reach, Enter in a list, the window's close and an interrupt ---------------------

// Does `then` once `shown` holds, looked at from every loop of the user-interface thread: the
// toolkit's dialogs serve none of the window's messages, only the toolkit's own queue.
class LoopWatch : public std::enable_shared_from_this<LoopWatch> {
public:
    LoopWatch(std::function<bool()> shown, std::function<void()> then)
        : shown_(std::move(shown)), then_(std::move(then))
    {
    }
    void Look()
    {
        if (shown_())
            then_();
        else
            quillon::ui::CallFromEveryLoop([self = shared_from_this()] { self->Look(); });
    }

private:
    std::function<bool()> shown_;
    std::function<void()> then_;
};

void OnEveryLoopWhen(std::function<bool()> shown, std::function<void()> then)
{
    std::make_shared<LoopWatch>(std::move(shown), std::move(then))->Look();
}

unsigned Sent(frame::FrameHost& host, int command)
{
    const auto commands = host.Channel().GetStatistics().commands;
    return commands.count(command) ? commands.at(command) : 0;
}

bool InputWaiting()
{
    MSG msg;
    return PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) ||
           PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_NOREMOVE);
}

// The averaging interval started from its button, its start page waiting with the keyboard on
// its OK; that OK.
HWND StartAveragingInterval(OnlineControl& control)
{
    EXPECT_TRUE(control.Show(DtmText(L"diagnostics_and_service")));
    const HWND button = controldriving::FindButton(control.View(), DtmText(L"selectAvgInterval_Label"));
    EXPECT_TRUE(button) << Dump(control.View());
    if (!button) return nullptr;
    SendMessageW(button, BM_CLICK, 0, 0);
    return PageOk(control);
}

// The method's choice page, reached with Enter on its start page: its list, which has the keyboard.
HWND AveragingChoice(OnlineControl& control)
{
    const HWND ok = StartAveragingInterval(control);
    EXPECT_TRUE(ok && GetFocus() == ok) << "the start page has the keyboard on its OK";
    if (!ok) return nullptr;
    quillon::ui::SimulateKey(ok, VK_RETURN);
    Wait([&] { return !controldriving::Find(control.View(), L"ComboBox").empty() && PageOkNow(control); });
    const HWND list = GetFocus();
    return list && controldriving::IsClass(list, L"ComboBox") ? list : nullptr;
}

// Each page the method still shows answered with OK, until the method gives the control back.
bool AnswerToTheEnd(OnlineControl& control)
{
    return Wait([&] {
        if (IsWindowEnabled(control.Tree())) return true;
        if (const HWND ok = PageOkNow(control)) SendMessageW(ok, BM_CLICK, 0, 0);
        return false;
    });
}

// Enter in the open list picks the highlighted entry and closes the list, as on a desktop; the page
// waits on. Enter on the closed list then answers the page: the method writes the picked entry.
TEST_F(WindowJob, EnterOnAnOpenChoiceListPicksAndOnlyOnTheClosedListAnswersThePage)
{
    std::wstring before;
    std::wstring picked;
    bool waitsOn = false;
    unsigned sentAtPick = 0;
    unsigned sent = 0;
    std::string held;
    const int code = Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        OnlineControl control(window, host);
        OpenOnline(window, control);
        const HWND list = AveragingChoice(control);
        ASSERT_TRUE(list) << Dump(control.View());
        const HWND page = control.View();
        before = FieldText(list);
        ASSERT_TRUE(quillon::ui::SimulateKey(list, VK_DOWN, 0, false, true));
        ASSERT_TRUE(Wait([&] { return SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0) != 0; })) << "Alt+Down opens it";
        ASSERT_TRUE(quillon::ui::SimulateKey(list, VK_DOWN));
        ASSERT_TRUE(quillon::ui::SimulateKey(list, VK_RETURN));
        ASSERT_TRUE(Wait([&] { return !SendMessageW(list, CB_GETDROPPEDSTATE, 0, 0) && !InputWaiting(); }));
        frame::PumpWaiting();
        picked = FieldText(list);
        // An answer would have taken the page from the user at once (its OK no longer waiting).
        waitsOn = control.View() == page && IsWindow(list) && PageOkNow(control);
        sentAtPick = Sent(host, 176);
        ASSERT_TRUE(quillon::ui::SimulateKey(list, VK_RETURN));
        ASSERT_TRUE(Wait([&] { return Sent(host, 176) > 0; })) << "Enter on the closed list answers the page";
        ASSERT_TRUE(AnswerToTheEnd(control));
        sent = Sent(host, 176);
        held = DeviceValue(host, sim::id::avgInterval);
    });
    ASSERT_EQ(code, 0) << errors.str();
    EXPECT_NE(picked, before) << "Enter on the open list picks the highlighted entry";
    EXPECT_TRUE(waitsOn) << "Enter on the open list leaves the page waiting";
    EXPECT_EQ(sentAtPick, 0u);
    EXPECT_EQ(sent, 1u);
    EXPECT_EQ(picked.find(Utf8ToWide(held)), 0u) << WideToUtf8(picked) << " / " << held;
}

// A click on another view in the greyed tree while a method's page waits leaves the page on show
// and in reach: it is answered, the method writes, and the window then closes.
TEST_F(WindowJob, AClickInTheTreeDuringAMethodLeavesItsPageInReach)
{
    bool kept = false;
    unsigned sent = 0;
    bool closed = false;
    const int code = Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        OnlineControl control(window, host);
        OpenOnline(window, control);
        ASSERT_TRUE(StartAveragingInterval(control));
        const HWND page = control.View();
        const HWND tree = control.Tree();
        EXPECT_FALSE(IsWindowEnabled(tree)) << "the tree is greyed while the method runs";
        const HTREEITEM clock = controldriving::FindItem(tree, DtmText(L"clock_edit_Label"));
        ASSERT_TRUE(clock);
        RECT item{};
        std::memcpy(static_cast<void*>(&item), &clock, sizeof clock);
        ASSERT_TRUE(SendMessageW(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&item)));
        ASSERT_TRUE(
            quillon::ui::SimulateClick(tree, POINT{(item.left + item.right) / 2, (item.top + item.bottom) / 2}));
        ASSERT_TRUE(Wait([&] { return !InputWaiting(); }));
        frame::PumpWaiting();
        kept = control.View() == page && PageOkNow(control);
        ASSERT_TRUE(AnswerToTheEnd(control));
        sent = Sent(host, 176);
        window.Close();
        closed = window.IsClosed();
    });
    ASSERT_EQ(code, 0) << errors.str();
    EXPECT_TRUE(kept) << "the method's page stays on show";
    EXPECT_EQ(sent, 1u) << "the method wrote through its page";
    EXPECT_TRUE(closed);
}

// The window's close while a method's page waits cancels the method through its abort path and
// closes: nothing is written, and the window does not wait for a person to end the method.
TEST_F(WindowJob, ClosingTheWindowDuringAMethodCancelsItAndCloses)
{
    bool closed = false;
    unsigned sent = 0;
    const int code = Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        OnlineControl control(window, host);
        OpenOnline(window, control);
        ASSERT_TRUE(AveragingChoice(control));
        window.Close();
        closed = window.IsClosed();
        sent = Sent(host, 176);
    });
    ASSERT_EQ(code, 0) << errors.str();
    EXPECT_TRUE(closed) << "the window closed on the first close";
    EXPECT_EQ(sent, 0u) << "the cancelled method wrote nothing";
}

// The German file dialog's button says what it does, before a name is typed too.
class WindowPrintButton : public WindowJob,
                          public testing::WithParamInterface<std::pair<const char*, const wchar_t*>> {};

TEST_P(WindowPrintButton, SaysPrintBeforeANameIsTyped)
{
    options.language = GetParam().first;
    std::vector<std::wstring> buttons;
    const int code = Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        OnlineControl control(window, host);
        OpenOnline(window, control, Utf8ToWide(options.language));
        bool printed = false;
        window.SetPrintObserver([&](const frame::GuiFrame::Printout&) { printed = true; });
        ASSERT_TRUE(window.RequestPrint(Utf8ToWide(options.tag), frame::FunctionCallDocument(kOnlineFunction)));
        OnEveryLoopWhen([] { return !quillon::ui::ToolkitDialogButtons().empty(); },
                        [&] {
                            // What the toolkit had waiting when the dialog opened is done first.
                            quillon::ui::ProcessToolkitEvents();
                            buttons = quillon::ui::ToolkitDialogButtons();
                            quillon::ui::EndModalLoops();
                        });
        ASSERT_TRUE(Wait([&] { return printed; }));
    });
    ASSERT_EQ(code, 0) << errors.str();
    std::string shown;
    for (const std::wstring& button : buttons) shown += WideToUtf8(button) + "\n";
    EXPECT_NE(std::find(buttons.begin(), buttons.end(), GetParam().second), buttons.end()) << shown;
}

INSTANTIATE_TEST_SUITE_P(Window, WindowPrintButton,
                         testing::Values(std::pair{"en", L"Print"}, std::pair{"de", L"Drucken"}),
                         [](const auto& info) { return std::string(info.param.first); });

// The interrupt's cases come last: an interrupted process stays interrupted, and ctest runs each
// case in a process of its own.

// A modal loop the window has open when the signal comes: a box of the layer is one when the
// keyboard is in a dialog window.
bool BoxShown()
{
    const HWND focus = GetFocus();
    const HWND root = focus ? GetAncestor(focus, GA_ROOT) : nullptr;
    return root && controldriving::ClassOf(root) == WC_DIALOG;
}

struct StopRow {
    const char* name;
    int signal;
    const char* signalName;
    // Opens the modal loop and raises the signal while it is open; returns once the loop ended.
    void (*open)(frame::GuiFrame& window, OnlineControl& control, int signal, const std::string& file);
};

void SignalNow(int signal) { ASSERT_EQ(::kill(::getpid(), signal), 0); }

void PrintAndWait(frame::GuiFrame& window)
{
    bool printed = false;
    window.SetPrintObserver([&](const frame::GuiFrame::Printout&) { printed = true; });
    ASSERT_TRUE(window.RequestPrint(L"QUILLON-1", frame::FunctionCallDocument(kOnlineFunction)));
    ASSERT_TRUE(Wait([&] { return printed; })) << "the print ended, cancelled";
}

void InTheFileDialog(frame::GuiFrame& window, OnlineControl&, int signal, const std::string&)
{
    OnEveryLoopWhen([] { return !quillon::ui::ToolkitDialogButtons().empty(); }, [signal] { SignalNow(signal); });
    PrintAndWait(window);
}

void AtTheReplaceQuestion(frame::GuiFrame& window, OnlineControl&, int signal, const std::string& file)
{
    std::ofstream(file) << "an earlier printout";
    OnEveryLoopWhen([] { return !quillon::ui::ToolkitDialogButtons().empty(); },
                    [file] { quillon::ui::TypeIntoFileDialog(Utf8ToWide(file)); });
    OnEveryLoopWhen(BoxShown, [signal] { SignalNow(signal); });
    PrintAndWait(window);
}

void AtADtmsMessageBox(frame::GuiFrame& window, OnlineControl&, int signal, const std::string&)
{
    OnEveryLoopWhen(BoxShown, [signal] { SignalNow(signal); });
    const frame::UserMessage question{L"messageQuestion", L"buttonsYesNo", L"buttonNo", L"", {L"Go on?"}};
    EXPECT_EQ(window.AskUser(L"QUILLON-1", question), L"buttonNo") << "the box answered with its default";
}

void OnAMethodsPage(frame::GuiFrame&, OnlineControl& control, int signal, const std::string&)
{
    ASSERT_TRUE(AveragingChoice(control));
    SignalNow(signal);
    // The signal is taken on a thread of its own: the window is left to it, not to the hand's end.
    ASSERT_TRUE(Wait([] { return frame::AnyWaitsInterrupted(); }));
}

const StopRow kStopRows[] = {
    {"FileDialog", SIGTERM, "SIGTERM", InTheFileDialog},
    {"ReplaceQuestion", SIGINT, "SIGINT", AtTheReplaceQuestion},
    {"DtmMessageBox", SIGHUP, "SIGHUP", AtADtmsMessageBox},
    {"MethodPage", SIGQUIT, "SIGQUIT", OnAMethodsPage},
};

class WindowStop : public WindowJob, public testing::WithParamInterface<StopRow> {};

// The signal ends the modal loop open in the window as its cancel would, and the window then
// closes as its close box does: the account names the write, the project is saved, its lock let
// go, exit code 1, and never by the watchdog's end (which would end this test's process).
TEST_P(WindowStop, EndsTheModalLoopAndClosesTheWindowWithItsAccount)
{
    const StopRow& row = GetParam();
    const int code = Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        OnlineControl control(window, host);
        OpenOnline(window, control);
        TypeInto(control, L"signal_condition", sim::id::upperRange_value, L"80");
        ASSERT_TRUE(Wait([&] { return frame::SameValue(DeviceValue(host, sim::id::upperRange_value), "80"); }));
        row.open(window, control, row.signal, folder.File("printout.pdf"));
    });
    EXPECT_EQ(code, 1) << errors.str();
    EXPECT_NE(errors.str().find(std::string("the window was closed by an interrupt (") + row.signalName + ")"),
              std::string::npos)
        << errors.str();
    EXPECT_EQ(errors.str().find("did not stop within"), std::string::npos) << errors.str();
    const std::vector<std::string> account = AccountLines(out.str());
    EXPECT_NE(Joined(account).find("the window wrote to the device: upperRange_value = 80.000"), std::string::npos)
        << Joined(account);
    EXPECT_NE(out.str().find("project saved: " + options.projectFile), std::string::npos) << out.str();
    EXPECT_FALSE(std::filesystem::exists(options.projectFile + ".lock")) << "the project's lock is let go";
}

INSTANTIATE_TEST_SUITE_P(Window, WindowStop, testing::ValuesIn(kStopRows),
                         [](const testing::TestParamInfo<StopRow>& info) { return std::string(info.param.name); });


// ----- a second signal, and the offline edits a stop leaves behind

constexpr LONG kOfflineKind = 1;

// An edit of the offline data set as the offline control makes it (applied with `apply`, as its
// Apply button does); once applied, the window has heard the DTM's save request out.
void EditOffline(frame::GuiFrame& window, frame::FrameHost& host, long id, const std::wstring& value, bool apply)
{
    ComPtr<IParameterAccess> access;
    window.Dtm()->QueryInterface(IParameterAccess::iid, reinterpret_cast<void**>(&access));
    ASSERT_TRUE(access);
    BSTR refusal = nullptr;
    ASSERT_EQ(access->SetEngineeringValue(kOfflineKind, id, _bstr_t(value.c_str()).GetBSTR(), &refusal), S_OK);
    ASSERT_EQ(Taken(refusal), L"");
    if (!apply) return;
    const std::size_t saves = host.Container().Events().Count(frame::EventKind::SaveRequest);
    VARIANT_BOOL answer = VARIANT_FALSE;
    constexpr LONG kApply = 2;
    ASSERT_EQ(access->ManageEditSession(kOfflineKind, kApply, _bstr_t(L"").GetBSTR(), &answer), S_OK);
    ASSERT_TRUE(Wait([&] { return host.Container().Events().Count(frame::EventKind::SaveRequest) > saves; }));
    frame::PumpWaiting();
}

// The window's function of the standard name (its label in the window).
long FunctionNamed(frame::GuiFrame& window, const std::wstring& label)
{
    for (const frame::UiFunction& function : window.Functions())
        if (function.label == label) return function.id;
    return -1;
}

struct SecondSignalRow {
    const char* name;
    int first;
    int second;
    const char* firstName;
    std::chrono::milliseconds gap;
};
void PrintTo(const SecondSignalRow& row, std::ostream* out) { *out << row.name; }

// The commands of the channel's record that change the device, a line each with the device's
// answer, as the dying process wrote them before the signals.
std::vector<std::string> WireWrites(const std::string& output)
{
    std::vector<std::string> writes;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("wire: ", 0) == 0) writes.push_back(line.substr(6));
    return writes;
}

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The account a second signal says, against the record of the wire: the one write the device
// took named with its value and nothing of it unsaid, the project not saved, the offline edit
// named lost, the lock file left.
bool SaysTheRecord(const std::string& output, const char* firstName)
{
    const std::vector<std::string> account = AccountLines(output);
    const std::string text = Joined(account);
    const std::vector<std::string> wire = WireWrites(output);
    const std::vector<std::string> expected = {
        "the job was interrupted (" + std::string(firstName) + ")",
        "the window wrote to the device: upperRange_value = 80.000",
        "the offline edits the project does not keep are lost with it: descriptor = OFFLINE EDIT",
        "was not saved and keeps what it held before",
        ".qfp.lock was left: the next job that opens the project takes it over",
    };
    return wire == std::vector<std::string>{"command 35 answered 0"} && Count(output, "the window's account:") == 1 &&
           output.find("quillon-frame: the job was interrupted again (SIG") != std::string::npos &&
           std::all_of(expected.begin(), expected.end(),
                       [&](const std::string& line) { return text.find(line) != std::string::npos; }) &&
           text.find("the device took command") == std::string::npos && text.find("hold") == std::string::npos &&
           text.find("never sent") == std::string::npos;
}

class WindowSecondSignal : public WindowJob, public testing::WithParamInterface<SecondSignalRow> {};

// A second signal ends the process at once, with the job's thread held where it is (as one stuck
// in the DTM): the account is said from the record the job holds, without the DTM.
TEST_P(WindowSecondSignal, EndsAtOnceWithTheAccountOfTheWindowsRecord)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const SecondSignalRow& row = GetParam();
    const frame::WindowHand hand = [&](frame::GuiFrame& window, frame::FrameHost& host) {
        OnlineControl control(window, host);
        OpenOnline(window, control);
        // The DTM tells every control of a write's end, those registered first first: once this
        // one has heard it, the job's record has.
        frame::DtmControl ends(window.Dtm(), ControlProgId::kOnline, L"test-write-ends", L"Test.WriteEnds");
        TypeInto(control, L"signal_condition", sim::id::upperRange_value, L"80");
        ASSERT_TRUE(Wait([&] { return !ends.WritesEnded().empty(); }));
        EditOffline(window, host, sim::id::descriptor, L"OFFLINE EDIT", true);
        for (const frame::ChannelGate::Transaction& t : host.Channel().Gate()->Since(0))
            if (!frame::ValuesChanged(t.command).empty())
                std::cerr << "wire: command " << t.command << " answered " << static_cast<int>(t.code) << "\n";
        std::cerr.flush();
        SignalNow(row.first);
        std::this_thread::sleep_for(row.gap);
        SignalNow(row.second);
        std::this_thread::sleep_for(std::chrono::seconds(30));
    };
    EXPECT_EXIT(frame::RunGuiJob(options, std::cout, std::cerr, hand), testing::ExitedWithCode(1),
                testing::Truly([&](const std::string& output) { return SaysTheRecord(output, row.firstName); }));
}

const SecondSignalRow kSecondSignalRows[] = {
    {"SigintTwice20ms", SIGINT, SIGINT, "SIGINT", std::chrono::milliseconds(20)},
    {"SigtermThenSighup40ms", SIGTERM, SIGHUP, "SIGTERM", std::chrono::milliseconds(40)},
    {"SigquitThenSigint60ms", SIGQUIT, SIGINT, "SIGQUIT", std::chrono::milliseconds(60)},
    {"SighupThenSigquit20ms", SIGHUP, SIGQUIT, "SIGHUP", std::chrono::milliseconds(20)},
};
INSTANTIATE_TEST_SUITE_P(Window, WindowSecondSignal, testing::ValuesIn(kSecondSignalRows),
                         [](const testing::TestParamInfo<SecondSignalRow>& info) {
                             return std::string(info.param.name);
                         });

// A signal while the offline control holds edits that were not applied: the window closes as its
// close box does, no one is asked, the edits are discarded, and the account names them.
TEST_F(WindowJob, ASignalSaysTheOfflineEditsItDiscarded)
{
    const int code = Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        const long offline = FunctionNamed(window, L"Offline parameterization");
        ASSERT_TRUE(window.Open(offline)) << WideToUtf8(window.Status());
        window.Settle();
        EditOffline(window, host, sim::id::descriptor, L"NOT APPLIED", false);
        SignalNow(SIGINT);
        ASSERT_TRUE(Wait([] { return frame::AnyWaitsInterrupted(); }));
    });
    EXPECT_EQ(code, 1) << errors.str();
    const std::string text = Joined(AccountLines(out.str()));
    EXPECT_NE(text.find("the offline edits that were not applied were discarded as their control closed: descriptor = "
                        "NOT APPLIED (the data set keeps "),
              std::string::npos)
        << text << errors.str();
}

// Closed by the person, the window says the same of what its control's close discarded.
TEST_F(WindowJob, AClosedWindowSaysTheOfflineEditsItDiscarded)
{
    const int code = Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        ASSERT_TRUE(window.Open(FunctionNamed(window, L"Offline parameterization"))) << WideToUtf8(window.Status());
        window.Settle();
        EditOffline(window, host, sim::id::descriptor, L"NOT APPLIED", false);
        window.Close();
    });
    EXPECT_EQ(code, 0) << errors.str();
    const std::string text = Joined(AccountLines(out.str()));
    EXPECT_NE(text.find("the offline edits that were not applied were discarded as their control closed: descriptor = "
                        "NOT APPLIED (the data set keeps "),
              std::string::npos)
        << text << errors.str();
}

// The averaging interval's list opens on the interval the device holds, and its last page says
// the interval in a plain sentence, without the blanks of the value's field.
TEST_F(WindowJob, TheAveragingListOpensOnTheDevicesIntervalAndTheLastPageSaysItPlainly)
{
    std::wstring first;
    bool said = false;
    const int code = Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        OnlineControl control(window, host);
        OpenOnline(window, control);
        ASSERT_EQ(DeviceValue(host, sim::id::avgInterval), "8");
        const HWND list = AveragingChoice(control);
        ASSERT_TRUE(list) << Dump(control.View());
        first = FieldText(list);
        ASSERT_TRUE(quillon::ui::SimulateKey(list, VK_RETURN));
        said = Wait([&] {
            return controldriving::FindByText(control.View(), L"Static", L"The averaging interval is 8 h.") != nullptr;
        });
        ASSERT_TRUE(AnswerToTheEnd(control));
    });
    ASSERT_EQ(code, 0) << errors.str();
    EXPECT_EQ(first, L"8 h");
    EXPECT_TRUE(said) << "the last page says \"The averaging interval is 8 h.\"";
}

// The account speaks one language whatever the DTM's: after --language de the device's answer is
// said in HART's own words where its code means the same for every command, else by its code.
struct LanguageRow {
    const char* name;
    int code;
    const char* said;  // the refusal as the account says it
};
void PrintTo(const LanguageRow& row, std::ostream* out) { *out << row.name; }

class WindowAccountLanguage : public WindowJob, public testing::WithParamInterface<LanguageRow> {};

TEST_P(WindowAccountLanguage, SaysTheDevicesAnswerInTheAccountsLanguage)
{
    const LanguageRow& row = GetParam();
    options.language = "de";
    options.deviceFaults = {{35, row.code}};
    const int code = Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        OnlineControl control(window, host);
        OpenOnline(window, control, L"de");
        ASSERT_TRUE(TypeInto(control, L"signal_condition", sim::id::upperRange_value, L"80", L"de"));
        ASSERT_TRUE(Wait([&] { return Sent(host, 35) > 0 && !InputWaiting(); }));
        Wait([&] { return AttributeOf(control.Description(sim::id::upperRange_value), L"available") == L"1"; });
    });
    ASSERT_EQ(code, 0) << errors.str();
    const std::string text = Joined(AccountLines(out.str()));
    EXPECT_NE(text.find(row.said), std::string::npos) << text;
    for (const char* german : {"Wert", "Schreibschutz", "zu hoch", "Unter"}) EXPECT_EQ(text.find(german), std::string::npos) << text;
}

const LanguageRow kLanguageRows[] = {
    {"ACodeOfOneMeaning", 7, "the device refused it (command 35 answered with response code 7: In write protect mode)"},
    {"ACodeOfTheCommandsOwn", 9, "the device refused it (command 35 answered with response code 9)"},
};
INSTANTIATE_TEST_SUITE_P(Window, WindowAccountLanguage, testing::ValuesIn(kLanguageRows),
                         [](const testing::TestParamInfo<LanguageRow>& info) { return std::string(info.param.name); });

// The account's advice names an upload only for the values an upload takes into the project (the
// download's: the descriptor), not for the others the device holds (the range values).
TEST_F(WindowJob, TheUploadAdviceNamesOnlyWhatAnUploadTakes)
{
    const int code = Run([&](frame::GuiFrame& window, frame::FrameHost& host) {
        OnlineControl control(window, host);
        OpenOnline(window, control);
        ASSERT_TRUE(TypeInto(control, L"device_information", sim::id::descriptor, L"GAS DET 7"));
        ASSERT_TRUE(Wait([&] { return DeviceValue(host, sim::id::descriptor) == "GAS DET 7"; }));
        ASSERT_TRUE(TypeInto(control, L"signal_condition", sim::id::upperRange_value, L"80"));
        ASSERT_TRUE(Wait([&] { return frame::SameValue(DeviceValue(host, sim::id::upperRange_value), "80"); }));
    });
    ASSERT_EQ(code, 0) << errors.str();
    const std::vector<std::string> account = AccountLines(out.str());
    const std::regex line(
        "the device holds what the project does not keep: descriptor = GAS DET 7 \\(the project keeps [^)]*\\), "
        "upperRange_value = 80\\.000 \\(the project keeps 0\\.000\\); an upload \\(--upload\\) takes the "
        "device's descriptor into the project");
    EXPECT_TRUE(std::any_of(account.begin(), account.end(),
                            [&](const std::string& said) { return std::regex_match(said, line); }))
        << Joined(account);
}

}  // namespace
}  // namespace windowjob
