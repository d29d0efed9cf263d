// The control object against a small fake DTM: Init's outcomes, the window tree, the intake of
// notifications pushed from the DTM's worker while the controller dispatches, and release.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/fdt/IDtm.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/TreeView.h"
#include "tests/platform/ui/MessageRecorder.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/shell/FakeControlDtm.h"
#include "tests/ui/shell/ShellTestDoubles.h"
#include "ui/shell/UICtrl.h"

namespace uishelltest {
namespace {

// The description is built on the first call and then shared until the process ends, so a control
// may refer to it for its whole life. A test that needs other values takes a copy.
const ControlLibrary& TestLibrary()
{
    static const ControlLibrary library = [] {
        ControlLibrary l;
        l.clsid = MakeGuid("11111111-2222-3333-4444-555555555555");
        l.name = L"QuillonOnline";
        l.progId = L"QuillonOnline.UICtrl";
        l.resources = {SourceResourceLibrary(), {{5, 5, 16}, {46, 201, 32}}};
        return l;
    }();
    return library;
}

// The buffer starts zeroed, so a window whose class name cannot be read gives an empty string.
std::wstring ClassOf(HWND hwnd)
{
    wchar_t name[64] = {};
    GetClassNameW(hwnd, name, 64);
    return name;
}

// The children come in Z order, topmost first, and the tests rely on the positions: 0 splitter, 1
// status bar, 2 toolbar, 3 identification area, 4 action area. A change in creation or stacking
// order would shift these indexes.
std::vector<HWND> Children(HWND parent)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

// Takes the screen rectangle and subtracts the screen position of the parent's client origin. A
// window at (110, 60) whose parent's client area starts at (100, 50) gives (10, 10). The window
// needs a parent, and only rectangles of windows with the same parent can be compared.
RECT RectIn(HWND hwnd)
{
    RECT r{};
    GetWindowRect(hwnd, &r);
    POINT origin{0, 0};
    ClientToScreen(GetParent(hwnd), &origin);
    OffsetRect(&r, -origin.x, -origin.y);
    return r;
}

// Each test runs between two counts of GDI objects, USER objects and widgets. The first is taken
// before the frame exists, the second after everything has been let go, and they must be equal, so
// a leaked handle fails whichever test leaked it.
class UICtrlTest : public testing::Test {
protected:
    void SetUp() override
    {
        gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
        user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
        widgets = quillon::ui::WidgetCount();
        frame = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr, nullptr,
                                nullptr);
        ASSERT_EQ(CUICtrl::CreateInstance(IUnknown::iid, reinterpret_cast<void**>(&unknown), TestLibrary()), S_OK);
        // The casts go down through IUICtrl, which is right only as long as the IUnknown handed
        // out is the one of that base. The pointer holds no reference of its own, so it is valid
        // just as long as unknown keeps the object alive.
        control = static_cast<CUICtrl*>(static_cast<IUICtrl*>(unknown.get()));
        dtm = MakeFakeDtm();
    }
    void TearDown() override
    {
        // The raw pointer is dropped before the reference that keeps its object alive. The control
        // goes before the frame it was placed in, and pending messages are served last, so that
        // late clean-up is done before the counts are compared.
        control = nullptr;
        unknown = nullptr;
        dtm = nullptr;
        DestroyWindow(frame);
        quillon::test::PumpPending();
        EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gdi);
        EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), user);
        EXPECT_EQ(quillon::ui::WidgetCount(), widgets);
    }

    // Activates the control in place as a child of the frame, 780 by 580 pixels in size, and
    // returns its window. No client site is passed, so the control has to manage without one. Init
    // does not need this step, but a test that looks at windows does.
    HWND Place()
    {
        ComPtr<IOleObject> ole;
        EXPECT_EQ(unknown.As(ole), S_OK);
        const RECT position{10, 10, 790, 590};
        EXPECT_EQ(ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, frame, &position), S_OK);
        HWND window = nullptr;
        ComPtr<IOleInPlaceObject> inPlace;
        EXPECT_EQ(unknown.As(inPlace), S_OK);
        EXPECT_EQ(inPlace->GetWindow(&window), S_OK);
        return window;
    }
    bool Init(const wchar_t* call = kFunctionCall, bool withDtm = true)
    {
        // The starting value 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so an answer
        // that was never written counts as not initialised. Init returns S_OK even when it
        // refuses; only this value tells the outcome.
        VARIANT_BOOL result = 7;
        EXPECT_EQ(control->Init(_bstr_t(L"invoke-1"), _bstr_t(call), withDtm ? static_cast<IDtm*>(dtm.get()) : nullptr,
                                &result),
                  S_OK);
        return result == VARIANT_TRUE;
    }
    // Returns the raw value instead of a bool, so an answer left at 7 matches neither of the
    // values the tests compare with.
    VARIANT_BOOL Release()
    {
        VARIANT_BOOL result = 7;
        EXPECT_EQ(control->PrepareToRelease(&result), S_OK);
        return result;
    }
    bool Registered() const
    {
        return std::any_of(dtm->calls.begin(), dtm->calls.end(),
                           [](const std::wstring& call) { return call.starts_with(L"Register"); });
    }

    DWORD gdi = 0;
    DWORD user = 0;
    std::size_t widgets = 0;
    HWND frame = nullptr;
    ComPtr<IUnknown> unknown;
    CUICtrl* control = nullptr;
    ComPtr<FakeControlDtm> dtm;
};

TEST_F(UICtrlTest, InitWithoutDtmOrSchemaNameDoesNothing)
{
    Place();
    // Both refusals come before any contact with the DTM: first no DTM at all, then a call
    // document that has a function id but lacks the schema name. The empty call list below proves
    // it.
    EXPECT_FALSE(Init(kFunctionCall, false));
    EXPECT_FALSE(Init(L"<FDT><FunctionCall functionId='3'/></FDT>"));
    EXPECT_TRUE(dtm->calls.empty());
    EXPECT_EQ(Release(), VARIANT_TRUE);  // nothing bound: nothing holds the control
}

// Adds nothing to NullDtm, so Init gets a DTM that is not null and still has to answer
// VARIANT_FALSE.
class BareDtm : public quillon::test::NullDtm<BareDtm> {};

TEST_F(UICtrlTest, DtmWithoutServicesGetsAnEmptyControl)
{
    HWND window = Place();
    ComPtr<IDtm> bare;
    BareDtm::CreateInstance(&bare);
    VARIANT_BOOL result = 7;
    EXPECT_EQ(control->Init(_bstr_t(L"i"), _bstr_t(kFunctionCall), bare.get(), &result), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);
    quillon::test::PumpPending();
    EXPECT_EQ(Children(window).size(), 5U);  // the user interface is built all the same
    EXPECT_EQ(Release(), VARIANT_TRUE);
}

TEST_F(UICtrlTest, StatusDocumentWithoutUserLevelOrPrivateDialogFlag)
{
    dtm->dtmInfo = L"<DTMInfo state='Running' name='DEVICE_NAME'/>";
    // Set to true beforehand, so that finding false later proves Init wrote the flag from a
    // document that lacks it, rather than leaving a starting value alone.
    control->GetController().SetPrivateDialogEnabled(true);
    ASSERT_TRUE(Init());
    EXPECT_EQ(control->GetController().GetUserLevel(), L"");
    EXPECT_FALSE(control->GetController().IsPrivateDialogEnabled());
    EXPECT_EQ(control->GetController().GetCommunicationState(), 1);
}

TEST_F(UICtrlTest, SchemaNameAnywhereIsEnough)
{
    Place();
    // The schema name stands only inside an XML comment here and is still accepted, so the check
    // looks at the text of the document and not at its elements or namespaces.
    EXPECT_TRUE(Init(L"<FDT><!-- x-schema:DTMFunctionCallSchema.xml --></FDT>"));
    EXPECT_EQ(dtm->calls.front(), L"Register QuillonOnline.UICtrl invoke-1 lock");
}

// Gives the fake's HRESULT and its answer separately, because they decide different things. A
// failing HRESULT makes Init fail whatever the answer says, while S_OK with VARIANT_FALSE gives a
// working control without the lock, which is read-only.
struct RegistrationCase {
    const char* name;
    HRESULT result;
    VARIANT_BOOL answer;
    bool initialised;
    bool locked;
};

TEST_F(UICtrlTest, RegistrationDecidesInitAndTheLock)
{
    const RegistrationCase cases[] = {
        {"locked", S_OK, VARIANT_TRUE, true, true},
        {"read-only", S_OK, VARIANT_FALSE, true, false},
        {"failing", E_FAIL, VARIANT_TRUE, false, false},
    };
    Place();
    // Each case gets a control and a DTM of its own, so no lock or registration carries over from
    // the case before. The fixture's own control is placed but not initialised.
    for (const RegistrationCase& c : cases) {
        SCOPED_TRACE(c.name);
        ComPtr<IUnknown> fresh;
        ASSERT_EQ(CUICtrl::CreateInstance(IUnknown::iid, reinterpret_cast<void**>(&fresh), TestLibrary()), S_OK);
        auto* subject = static_cast<CUICtrl*>(static_cast<IUICtrl*>(fresh.get()));
        ComPtr<FakeControlDtm> fake = MakeFakeDtm();
        fake->registerResult = c.result;
        fake->registerAnswer = c.answer;
        VARIANT_BOOL result = 7;
        EXPECT_EQ(subject->Init(_bstr_t(L"i"), _bstr_t(kFunctionCall), fake.get(), &result), S_OK);
        EXPECT_EQ(result == VARIANT_TRUE, c.initialised);
        EXPECT_EQ(subject->GetController().IsDataSetLocked(), c.locked);
        EXPECT_EQ(subject->GetEditModel().IsEditAllowed(), c.locked);  // user level "maintenance"
        // The user level is there in the failing case too, so the status is taken over even when
        // the registration does not succeed.
        EXPECT_EQ(subject->GetController().GetUserLevel(), L"maintenance");
        result = 7;
        EXPECT_EQ(subject->PrepareToRelease(&result), S_OK);
        EXPECT_EQ(result, VARIANT_TRUE);
        // The DTM is asked to unlock only where the lock was really obtained. A read-only control
        // must not give back a lock it does not hold.
        EXPECT_EQ(fake->unlockFlag, c.locked ? VARIANT_TRUE : VARIANT_FALSE);
    }
}

TEST_F(UICtrlTest, WindowTreeHoldsSplitterTreeAndEmptyAreas)
{
    HWND window = Place();
    ASSERT_TRUE(Init());
    // Posted work is served before anything is measured, so the checks see the finished layout.
    quillon::test::PumpPending();
    ASSERT_TRUE(IsWindow(window));
    EXPECT_EQ(GetParent(window), frame);
    std::vector<std::wstring> classes;
    for (HWND child : Children(window)) classes.push_back(ClassOf(child));
    EXPECT_EQ(classes, (std::vector<std::wstring>{L"QuillonFdtSplitter", L"msctls_statusbar32", L"ToolbarWindow32",
                                                  L"#32770", L"#32770"}));
    const std::vector<HWND> children = Children(window);
    HWND splitter = children[0];
    // The tree, and the hidden window that owns the online control's timers.
    ASSERT_EQ(Children(splitter).size(), 2U);
    HWND tree = Children(splitter)[0];
    EXPECT_FALSE(IsWindowVisible(Children(splitter)[1]));
    EXPECT_EQ(ClassOf(tree), WC_TREEVIEWW);
    EXPECT_TRUE(GetWindowLongW(tree, GWL_STYLE) & TVS_HASLINES);
    EXPECT_TRUE(GetWindowLongW(splitter, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
    // Top to bottom: identification, toolbar, splitter, action area, status bar.
    HWND identification = children[3];
    HWND action = children[4];
    RECT client{};
    GetClientRect(window, &client);
    // Each top edge is compared with the bottom edge of the area above it, so a gap or an overlap
    // of a single pixel fails. The status bar is tied to the bottom of the client area instead.
    EXPECT_EQ(RectIn(identification).top, 0);
    EXPECT_EQ(RectIn(children[2]).top, RectIn(identification).bottom);
    EXPECT_EQ(RectIn(splitter).top, RectIn(children[2]).bottom);
    EXPECT_EQ(RectIn(action).top, RectIn(splitter).bottom);
    EXPECT_EQ(RectIn(children[1]).bottom, client.bottom);
    // The tree takes a quarter of the client width, and the cast drops any fraction: a width of
    // 780 gives 195. The tree's rectangle is relative to the splitter, whose width does not enter
    // the calculation.
    EXPECT_EQ(RectIn(tree).right, static_cast<LONG>(client.right * 0.25));  // the edit model's share
    wchar_t line[64] = {};
    GetDlgItemTextW(identification, CIdentificationArea::kFirstLine, line, 64);
    // The dash, the Greek letter and the tick would be lost in a conversion to a narrow code page,
    // so this also checks that the text stays wide all the way to the dialog.
    EXPECT_EQ(std::wstring(line), L"Quillon Gasmelder – Ω ✓");
    GetDlgItemTextW(identification, CIdentificationArea::kSecondLine, line, 64);
    EXPECT_EQ(std::wstring(line), L"DEVICE_DESCRIPTION");
    EXPECT_EQ(control->GetController().GetCommunicationState(), 0);
    EXPECT_TRUE(control->GetController().IsPrivateDialogEnabled());
}

TEST_F(UICtrlTest, PrintRequestMessageAsksTheDtmToPrint)
{
    HWND window = Place();
    ASSERT_TRUE(Init());
    // SendMessageW returns only when the message has been handled, so the call list can be read at
    // once. The 1 tells the sender that the request was taken.
    EXPECT_EQ(SendMessageW(window, WM_PRINT_REQUEST, 0, 0), 1);
    EXPECT_EQ(dtm->calls.back(), L"SetItem PrintRequest 3");
}

TEST_F(UICtrlTest, DoubleClickOnTheBarKeepsIt)
{
    HWND window = Place();
    ASSERT_TRUE(Init());
    quillon::test::PumpPending();
    HWND splitter = Children(window)[0];
    HWND tree = Children(splitter)[0];
    // The bar begins where the tree ends, in the splitter's client coordinates. One pixel further
    // is therefore a point on the bar, and the double click must leave the split where it is.
    const LONG bar = RectIn(tree).right;
    SendMessageW(splitter, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(bar + 1, 10));
    quillon::test::PumpPending();
    EXPECT_EQ(RectIn(tree).right, bar);
}

TEST_F(UICtrlTest, ResizeFollowsTheFrame)
{
    HWND window = Place();
    ASSERT_TRUE(Init());
    ComPtr<IOleInPlaceObject> inPlace;
    ASSERT_EQ(unknown.As(inPlace), S_OK);
    const RECT position{0, 0, 400, 300};
    EXPECT_EQ(inPlace->SetObjectRects(&position, &position), S_OK);
    quillon::test::PumpPending();
    RECT r = RectIn(window);
    EXPECT_EQ(r.right - r.left, 400);
    // The status bar has moved up to the new height, which shows that the areas inside were laid
    // out again and not just the outer window.
    EXPECT_EQ(RectIn(Children(window)[1]).bottom, 300);
    ComPtr<IOleObject> ole;
    ASSERT_EQ(unknown.As(ole), S_OK);
    SIZEL extent;
    EXPECT_EQ(ole->GetExtent(DVASPECT_CONTENT, &extent), S_OK);
    // The extent is in HIMETRIC units and not in pixels, so only the proportion is checked: wider
    // than high, as 400 is to 300.
    EXPECT_GT(extent.cx, extent.cy);
    // Deactivation destroys the window, but the control object lives on through the references the
    // test still holds.
    EXPECT_EQ(inPlace->InPlaceDeactivate(), S_OK);
    EXPECT_FALSE(IsWindow(window));
}

// Each notice parked during a dispatch comes back through one replay message of the control
// window, served once the dispatch has ended, and the notices reach the model in their order.
TEST_F(UICtrlTest, NoticesDuringADispatchArriveAfterItInOrder)
{
    HWND window = Place();
    ASSERT_TRUE(Init());
    RecordingEditModel model;
    control->GetController().SetEditModel(&model);
    const std::vector<Notice> notices{
        {5000, L"<MethodPage/>"}, {1601, L""}, {142, L"success"}, {503, L"Success"}, {5001, L""}};
    std::vector<int> seenInside;
    // The notices are pushed while the dispatch is still on the stack. Each push gets S_OK
    // although its notice is only parked, so the answer to the DTM does not say that the notice
    // was delivered. The copy of the model's list taken here has to be empty.
    model.duringAction = [&](CActionEvent&) {
        for (HRESULT hr : dtm->PushFromWorker(notices)) EXPECT_EQ(hr, S_OK);
        seenInside = model.notices;
    };
    // Counts the replay messages at the control window. Five parked notices have to give five of
    // them, and a notice sent after the dispatch gives none because it is delivered directly.
    quillon::test::MessageRecorder replays(window, {WM_QUEUED_UPDATEUI});
    const quillon::test::Heard replay{WM_QUEUED_UPDATEUI};
    quillon::test::ExpectSequence(replays, {
                                               {"dispatch while the DTM sends five notices",
                                                [&] {
                                                    CActionEventImpl action(100);
                                                    control->GetController().DispatchEvent(action);
                                                    return seenInside.empty();
                                                },
                                                std::vector<quillon::test::Heard>(notices.size(), replay)},
                                               {"a notice after the dispatch",
                                                [&] {
                                                    return dtm->PushFromWorker({{130, L""}}).size() == 1;
                                                },
                                                {}},
                                           });
    EXPECT_EQ(model.notices, (std::vector<int>{5000, 1601, 142, 503, 5001, 130}));
    // A delivered notice must also have left the queue; one that stayed behind could be delivered
    // a second time.
    EXPECT_EQ(control->GetQueuedCount(), 0U);
}

TEST_F(UICtrlTest, NoticeDrainedWhileBusyAgainIsKept)
{
    Place();
    ASSERT_TRUE(Init());
    RecordingEditModel model;
    control->GetController().SetEditModel(&model);
    // The first dispatch parks 1601 and 142. Their replay messages are served during the second
    // one, when the controller is busy again, so both have to stay parked and keep their place
    // ahead of 503 and 5001, which arrive after them.
    model.duringAction = [&](CActionEvent& event) {
        if (event.GetActionId() == 1) {
            dtm->PushFromWorker({{1601, L""}, {142, L"success"}});
        } else {
            // The replay messages of the first dispatch are served while this one still runs.
            quillon::test::PumpPending();
            dtm->PushFromWorker({{503, L"Success"}, {5001, L""}});
        }
    };
    CActionEventImpl first(1);
    CActionEventImpl second(2);
    control->GetController().DispatchEvent(first);
    control->GetController().DispatchEvent(second);
    // Both dispatches are over, but nothing has pumped messages since, so the four notices are
    // still waiting.
    EXPECT_TRUE(model.notices.empty());
    EXPECT_TRUE(quillon::test::PumpUntil([&] { return model.notices.size() == 4; }));
    // Pumps once more after the fourth notice, so that a replay message left over would show up as
    // a duplicate in the list.
    quillon::test::PumpPending();
    EXPECT_EQ(model.notices, (std::vector<int>{1601, 142, 503, 5001}));
}

TEST_F(UICtrlTest, NoticesOutsideADispatchArriveAtOnce)
{
    Place();
    ASSERT_TRUE(Init());
    RecordingEditModel model;
    control->GetController().SetEditModel(&model);
    // The second document is cut off, and its parse error comes back to the DTM as E_FAIL instead
    // of leaving the control as an exception. The notices before and after it are still delivered,
    // so the model gets 1 once and then 130.
    const std::vector<HRESULT> answers =
        dtm->PushFromWorker({{1, L"<DTMInfo userLevel='observer'/>"}, {1, L"<DTMInfo"}, {130, L""}});
    EXPECT_EQ(answers, (std::vector<HRESULT>{S_OK, E_FAIL, S_OK}));
    EXPECT_EQ(model.notices, (std::vector<int>{1, 130}));
    // Data that is no text reaches nobody.
    VARIANT object;
    VariantInit(&object);
    // The VARIANT borrows the pointer without AddRef and is never cleared, so the reference count
    // stays balanced. VariantClear here would release a reference that was not taken.
    object.vt = VT_UNKNOWN;
    object.punkVal = unknown.get();
    EXPECT_EQ(control->UpdateUI(130, object), E_FAIL);
    EXPECT_EQ(model.notices, (std::vector<int>{1, 130}));
    EXPECT_EQ(control->GetController().GetUserLevel(), L"observer");
}

TEST_F(UICtrlTest, ReleaseRefusedWhileAMethodRuns)
{
    Place();
    ASSERT_TRUE(Init());
    // The user starts a method from its button; its first page follows.
    CActionEventImpl button(20004);
    button.SetActionText(L"warning_message");
    control->GetController().DispatchEvent(button);
    EXPECT_EQ(dtm->calls.back(), L"StartMethod QuillonOnline.UICtrl warning_message");
    dtm->PushFromWorker({{5000, L"<MethodPage/>"}});
    EXPECT_EQ(Release(), VARIANT_FALSE);
    EXPECT_EQ(dtm->messages, std::vector<std::wstring>{L"##ONLINEUI_CANNOT_CLOSE_UI"});
    // A refused release must leave the control registered, or the notice that ends the method
    // could no longer reach it.
    EXPECT_NE(dtm->registered, nullptr);
    dtm->PushFromWorker({{5001, L""}});
    EXPECT_EQ(Release(), VARIANT_TRUE);
    EXPECT_EQ(dtm->registered, nullptr);
    // The order at the end matters: the working copy and pending parameter reads are given up
    // first, then the session, and the registration goes last, since the steps before it still
    // work through the DTM.
    const std::vector<std::wstring> tail(dtm->calls.end() - 4, dtm->calls.end());
    EXPECT_EQ(tail,
              (std::vector<std::wstring>{L"ManageEditSession 2 14 ", L"CancelParameterReads QuillonOnline.UICtrl",
                                         L"ManageEditSession 2 1 CancelConsistencyUpload", L"Unregister invoke-1"}));
    // Later notices still reach the areas, not the edit model that was let go.
    EXPECT_EQ(control->GetController().GetEditModel(), nullptr);
}

// The offline control ends its working copy (discarded: nothing was modified) and its session,
// and leaves the online control's consistency upload alone.
TEST_F(UICtrlTest, OfflineControlLeavesTheConsistencyUploadAlone)
{
    // A copy of the shared description with its own program id and data set. The first number in
    // the ManageEditSession calls follows the data set: 1 here, against 2 for the online control
    // above.
    ControlLibrary offline = TestLibrary();
    offline.progId = L"QuillonOffline.UICtrl";
    offline.dataSetId = 1;
    ComPtr<IUnknown> made;
    ASSERT_EQ(CUICtrl::CreateInstance(IUnknown::iid, reinterpret_cast<void**>(&made), offline), S_OK);
    auto* subject = static_cast<CUICtrl*>(static_cast<IUICtrl*>(made.get()));
    VARIANT_BOOL result = 7;
    ASSERT_EQ(subject->Init(_bstr_t(L"offline-1"), _bstr_t(kFunctionCall), dtm.get(), &result), S_OK);
    ASSERT_EQ(subject->PrepareToRelease(&result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    // The last three calls are the whole release. There is no CancelParameterReads between them,
    // and the call that ends the session carries no CancelConsistencyUpload text, unlike in the
    // online control.
    const std::vector<std::wstring> tail(dtm->calls.end() - 3, dtm->calls.end());
    EXPECT_EQ(tail,
              (std::vector<std::wstring>{L"ManageEditSession 1 3 ", L"ManageEditSession 1 1 ", L"Unregister offline-1"}));
}

TEST_F(UICtrlTest, ControlWithoutWindowStillBinds)
{
    // Place is not called here, so there is no control window. Binding to the DTM, reading the
    // user level and releasing again must work without one.
    EXPECT_TRUE(Init());
    EXPECT_EQ(control->GetController().GetUserLevel(), L"maintenance");
    EXPECT_EQ(Release(), VARIANT_TRUE);
}

}  // namespace
}  // namespace uishelltest
