// Device methods in the real online control, bound to the real Quillon DTM on the frame's HART
// channel to the simulated device: the user starts a method from its button, answers its pages in
// the method view (a choice, OK, Cancel), and the method's end gives the user interface back. A
// picture of the control showing a method page is written into the build folder.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "DeviceModel/device/HARTDeviceModel.h"
#include "DeviceModel/parameters/IParameters.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "dtm/interfaces/IParameterAccess.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Guid.h"
#include "platform/com/OleInPlace.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/UserInterface.h"
#include "platform/xml/Xml.h"
#include "sim/QuillonDevice.h"
#include "tests/ui/shell/ControlDriving.h"
#include "tests/ui/shell/RealDtmControlFixture.h"

namespace uimethodsendtoend {
namespace {

using namespace realdtmcontrol;
using namespace controldriving;

// The diagnostics view holds the method buttons; its method asks for the averaging interval.
constexpr LONG kDiagnosticsView = 1005004;
constexpr wchar_t kIntervalMethod[] = L"selectAvgInterval";

std::wstring Language(const wchar_t* key) { return GetLanguageText(key).str(); }

class MethodsEndToEnd : public RealDtmControlFixture {
protected:
    void ReleaseControl() override
    {
        CloseControl(control);
    }
    bool ChecksUserObjects() const override { return false; }
    // What a frame does: the function's control through the registry, placed and initialised;
    // then the DTM goes online and the diagnostics view is on show.
    void Open()
    {
        OpenOnlineControl(control);
        ASSERT_FALSE(HasFailure());
        GoOnline();
        controlWindow = WindowOf(control);
        ASSERT_NE(controlWindow, nullptr);
        // The views are the user's once the control has read the device's values.
        ASSERT_TRUE(WaitForValuesRead(controlWindow)) << LogText();
        Pump();
        const std::vector<HWND> trees = Find(controlWindow, WC_TREEVIEWW);
        ASSERT_EQ(trees.size(), 1u);
        tree = trees.front();
        HTREEITEM diagnostics = FindItem(tree, EntryLabel(kDiagnosticsView));
        ASSERT_NE(diagnostics, nullptr);
        SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(diagnostics));
        Pump();
        diagnosticsWindow = ShownView(tree);
        ASSERT_NE(diagnosticsWindow, nullptr);
        returnCaption = EntryLabel(kDiagnosticsView);
        closeButton = FindButton(controlWindow, Language(L"BUTTON_LABEL_CLOSE"));
        ASSERT_NE(closeButton, nullptr);
    }
    // The label of a view's navigation entry in the DTM's layout.
    std::wstring EntryLabel(LONG viewId)
    {
        BSTR text = nullptr;
        EXPECT_EQ(As<IParameterAccess>()->GetLayoutDescription(_bstr_t(kOnline), kOnlineKind, &text), S_OK);
        const _bstr_t layout(text, false);
        const XmlDocument document = GetXMLLoader()->LoadFromString(layout, false, GetNullNamespaceManager());
        const XmlNode entry =
            document.selectSingleNode(L"//Entry[@assignedApplicationViewId='" + std::to_wstring(viewId) + L"']/@label");
        return entry ? entry.text() : L"";
    }
    // The views of the navigation entries, in the tree's order.
    std::vector<LONG> EntryViews()
    {
        BSTR text = nullptr;
        EXPECT_EQ(As<IParameterAccess>()->GetLayoutDescription(_bstr_t(kOnline), kOnlineKind, &text), S_OK);
        const _bstr_t layout(text, false);
        const XmlDocument document = GetXMLLoader()->LoadFromString(layout, false, GetNullNamespaceManager());
        const XmlNodeList ids = document.selectNodes(L"//Entry/@assignedApplicationViewId");
        std::vector<LONG> views;
        for (long i = 0; i < ids.length(); ++i) views.push_back(std::stol(ids.item(i).text()));
        return views;
    }
    // The method's button in the diagnostics view: labelled with the method's label.
    void StartFromButton()
    {
        HWND button = FindButton(diagnosticsWindow, Language(L"selectAvgInterval_Label"));
        ASSERT_NE(button, nullptr) << "no button for " << WideToUtf8(kIntervalMethod);
        SendMessageW(button, BM_CLICK, 0, 0);
    }
    // The window with the keyboard focus, for a failure's message: its class and text.
    static std::string FocusedWindow()
    {
        HWND focus = GetFocus();
        if (!focus) return "no window";
        wchar_t name[64] = {};
        wchar_t text[128] = {};
        GetClassNameW(focus, name, 64);
        GetWindowTextW(focus, text, 128);
        return WideToUtf8(name) + " \"" + WideToUtf8(text) + "\"";
    }
    // Waits for the next method page; its view, or null when none came. A page waiting for its
    // answer is the one whose buttons are enabled: pressing one disables them until the next
    // page (a new page may even reuse the window handle of the last one).
    HWND NextPage()
    {
        HWND page = nullptr;
        const bool shown = WaitUntil([&] {
            page = ShownView(tree);
            HWND ok = page ? FindButton(page, Language(L"METHOD_LABEL_OK")) : nullptr;
            return ok && IsWindowEnabled(ok);
        });
        return shown ? page : nullptr;
    }
    // The control is given back: tree and Close enabled, the view the user was in on show. Looked
    // up afresh: a rebuild the DTM asked for during the method replaces the windows at its end.
    bool Unlocked()
    {
        HWND close = FindButton(controlWindow, Language(L"BUTTON_LABEL_CLOSE"));
        HWND shown = ShownView(tree);
        return IsWindowEnabled(tree) && close && IsWindowEnabled(close) && shown &&
               FindByText(shown, L"Static", returnCaption);
    }
    // Presses OK on every page that comes until the control is given back; the pages answered,
    // or -1 when the control stayed locked.
    int AnswerUntilUnlocked()
    {
        int answered = 0;
        const bool ended = WaitUntil([&] {
            if (Unlocked()) return true;
            HWND shown = ShownView(tree);
            HWND ok = shown ? FindButton(shown, Language(L"METHOD_LABEL_OK")) : nullptr;
            if (ok && IsWindowEnabled(ok)) {
                ++answered;
                SendMessageW(ok, BM_CLICK, 0, 0);
            }
            return false;
        });
        return ended ? answered : -1;
    }
    static void Press(HWND page, const wchar_t* labelKey)
    {
        HWND button = FindButton(page, Language(labelKey));
        ASSERT_NE(button, nullptr) << WideToUtf8(labelKey);
        ASSERT_TRUE(IsWindowEnabled(button)) << WideToUtf8(labelKey);
        SendMessageW(button, BM_CLICK, 0, 0);
    }

    ComPtr<IOleObject> control;
    HWND controlWindow = nullptr;
    HWND tree = nullptr;
    HWND diagnosticsWindow = nullptr;
    // The caption of the view a method's end comes back to.
    std::wstring returnCaption;
    HWND closeButton = nullptr;
};

TEST_F(MethodsEndToEnd, AMethodRunsInTheMethodViewAndItsEndUnlocksTheControl)
{
    Open();
    ASSERT_FALSE(HasFatalFailure());
    StartFromButton();
    EXPECT_FALSE(IsWindowEnabled(tree)) << "locked while the method runs";
    EXPECT_FALSE(IsWindowEnabled(closeButton));

    // The method's start screen: OK.
    HWND page = NextPage();
    ASSERT_NE(page, nullptr) << LogText();
    EXPECT_NE(FindByText(page, L"Static", Language(L"selectAvgInterval_Label")), nullptr) << "its caption";
    Press(page, L"METHOD_LABEL_OK");

    // The choice: the third interval, then OK.
    page = NextPage();
    ASSERT_NE(page, nullptr) << LogText();
    EXPECT_NE(FindByText(page, L"Static", Language(L"selectAvgInterval_1")), nullptr) << "its question";
    const std::vector<HWND> boxes = Find(page, L"ComboBox");
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_NE(device->Number(sim::id::avgInterval), 24.0);
    SendMessageW(boxes.front(), CB_SETCURSEL, 2, 0);
    SendMessageW(boxes.front(), OCM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), reinterpret_cast<LPARAM>(boxes.front()));
    SendMessageW(boxes.front(), OCM_COMMAND, MAKEWPARAM(0, CBN_CLOSEUP), reinterpret_cast<LPARAM>(boxes.front()));
    Pump();
    EXPECT_TRUE(quillon::ui::SaveWindowImage(window, QUILLON_UI_PICTURE_DIR "/online-method.png"));
    Press(page, L"METHOD_LABEL_OK");

    // The device took the chosen interval; the method's last page tells so.
    page = NextPage();
    ASSERT_NE(page, nullptr) << LogText();
    EXPECT_EQ(device->Number(sim::id::avgInterval), 24.0);
    EXPECT_FALSE(IsWindowEnabled(tree));
    Press(page, L"METHOD_LABEL_OK");
    EXPECT_TRUE(WaitUntil([&] { return Unlocked(); })) << "the method's end gives the control back";
}

// A page opens with the keyboard on it, on its first input or, without one, on its default button:
// Enter answers it and Tab moves on without a click first.
TEST_F(MethodsEndToEnd, APageOpensWithTheFocusOnItsFirstInputOrItsDefaultButton)
{
    Open();
    ASSERT_FALSE(HasFatalFailure());
    StartFromButton();
    HWND page = NextPage();
    ASSERT_NE(page, nullptr) << LogText();
    // The page takes the focus once the toolkit has shown it, which a busy machine may do later.
    HWND start = FindButton(page, Language(L"METHOD_LABEL_OK"));
    EXPECT_TRUE(WaitUntil([&] { return GetFocus() == start; }))
        << "the start screen has no input; the focus is on " << FocusedWindow();
    ASSERT_TRUE(quillon::ui::SimulateKey(GetFocus(), VK_RETURN));
    Pump();  // the key goes through the toolkit's queue

    // Enter answered the start screen: the choice comes.
    ASSERT_TRUE(WaitUntil([&] {
        page = ShownView(tree);
        HWND ok = page ? FindButton(page, Language(L"METHOD_LABEL_OK")) : nullptr;
        return ok && IsWindowEnabled(ok) && FindByText(page, L"Static", Language(L"selectAvgInterval_1"));
    })) << LogText();
    const std::vector<HWND> boxes = Find(page, L"ComboBox");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(WaitUntil([&] { return GetFocus() == boxes.front() || IsChild(boxes.front(), GetFocus()); }))
        << "the choice has the focus";
    HWND ok = FindButton(page, Language(L"METHOD_LABEL_OK"));
    ASSERT_TRUE(quillon::ui::SimulateKey(GetFocus(), VK_TAB, L'\t'));
    Pump();
    EXPECT_TRUE(WaitUntil([&] { return GetFocus() == ok; })) << "Tab moves on to OK";
    Press(page, L"METHOD_LABEL_CANCEL");
    EXPECT_GE(AnswerUntilUnlocked(), 0) << LogText();
}

TEST_F(MethodsEndToEnd, CancelOnAPageAbortsTheMethod)
{
    Open();
    ASSERT_FALSE(HasFatalFailure());
    StartFromButton();
    HWND page = NextPage();
    ASSERT_NE(page, nullptr) << LogText();
    Press(page, L"METHOD_LABEL_OK");
    page = NextPage();
    ASSERT_NE(page, nullptr) << LogText();
    const double before = device->Number(sim::id::avgInterval);
    Press(page, L"METHOD_LABEL_CANCEL");
    // An aborted method may still say so on a page of its own; each is acknowledged.
    EXPECT_GE(AnswerUntilUnlocked(), 0) << LogText();
    EXPECT_EQ(device->Number(sim::id::avgInterval), before) << "nothing was written";
}

// The DTM runs an edit action before a view shows: a method linked to one of its parameters. The
// control is locked from the DTM's answer on, shows the method's pages in the method view, and is
// given back when the action is over, on the view the user chose, without starting it again.
TEST_F(MethodsEndToEnd, AnEditActionBeforeAViewShowsRunsInTheMethodViewAndUnlocks)
{
    Open();
    ASSERT_FALSE(HasFatalFailure());
    // The first other view with a parameter of the device; the parameter gets the action.
    LONG viewId = 0;
    std::int32_t parameterId = 0;
    for (const LONG candidate : EntryViews()) {
        if (candidate == kDiagnosticsView) continue;
        BSTR text = nullptr;
        ASSERT_EQ(As<IParameterAccess>()->GetControlLayoutDescription(_bstr_t(kOnline), kOnlineKind, candidate, &text),
                  S_OK);
        const _bstr_t layout(text, false);
        const XmlDocument document = GetXMLLoader()->LoadFromString(layout, false, GetNullNamespaceManager());
        const XmlNode tag = document.selectSingleNode(L"//GenericView[@viewId='" + std::to_wstring(candidate) +
                                                      L"']/*[contains(name(), 'ComboBox')]/@tag");
        if (!tag) continue;
        viewId = candidate;
        parameterId = std::stoi(tag.text());
        break;
    }
    ASSERT_NE(viewId, 0);
    constexpr std::int32_t kWarningMethod = 20014;
    CHARTDeviceModel& model = *Device().GetDeviceModel();
    {
        CAutoLock lock(model.GetParameters()->GetLock());
        IVirtualMemory* online = model.GetParameters()->GetVirtualMemory(kOnlineKind);
        auto* parameter = dynamic_cast<CPrimitiveParameter*>(online->LookupParameter(parameterId));
        ASSERT_NE(parameter, nullptr);
        parameter->SetPreEditAction(kWarningMethod, model.GetOperations());
    }

    HTREEITEM item = FindItem(tree, EntryLabel(viewId));
    ASSERT_NE(item, nullptr);
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    returnCaption = EntryLabel(viewId);  // the view the action's end comes back to
    EXPECT_FALSE(IsWindowEnabled(tree)) << "locked from the DTM's answer on";
    EXPECT_FALSE(IsWindowEnabled(closeButton));

    // The method's page, acknowledged with OK; the action's end gives the control back.
    EXPECT_GE(AnswerUntilUnlocked(), 1) << LogText();
    Pump();
    EXPECT_TRUE(Unlocked()) << "the view shown again does not start the action once more";
}

}  // namespace
}  // namespace uimethodsendtoend
