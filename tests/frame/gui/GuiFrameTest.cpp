// The frame's window (quillon-frame --gui) with a control of the tests' own, on the toolkit's
// offscreen platform: the functions listed, a control created, placed, initialised, moved and
// released as FDT frames do, the DTM's requests to open and close it, a control that is not
// registered, pictures of the window, and the DTM's questions as message boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "frame/FdtDocuments.h"
#include "frame/FrameContainer.h"
#include "frame/Installation.h"
#include "frame/MainJob.h"
#include "frame/gui/FrameTexts.h"
#include "frame/gui/GuiFrame.h"
#include "frame/gui/UserMessageBox.h"
#include "platform/com/Com.h"
#include "platform/ui/Printing.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/UiLanguage.h"
#include "platform/ui/UserInterface.h"
#include "platform/win32/Library.h"
#include "tests/frame/TempFolder.h"
#include "tests/frame/gui/TestControlApi.h"
#include "tests/platform/com/TempRegistry.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/NullDtm.h"

namespace guitest {

using frame::GuiFrame;
using frametest::TestControlRecord;

// The window is made with this tag, and the container's open and print requests carry one too; a
// request tagged OTHER-1 is answered with false. Close requests carry no tag and are matched by
// invoke id instead.
constexpr wchar_t kTag[] = L"GAS-7";

// Four functions, of which the window is to list two, in this order: 3 and 10. Function 7 has
// hasGUI='0' and function 8 has Status hidden='1', so both drop out. Function 3 carries no label,
// so the name the tests expect for it must come from its application id; function 10 brings its
// own label. The tests index the list by position, so a new visible function belongs at the end.
constexpr wchar_t kFunctions[] =
    L"<FDT xmlns='x-schema:DTMFunctionsSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' "
    L"xmlns:appId='x-schema:FDTApplicationIdSchema.xml'><Functions label='Functions' fdt:name=''>"
    L"<StandardFunction fdt:name='3' functionId='3' printableStandardFunction='1'><Status hidden='0'/>"
    L"<appId:ApplicationId applicationId='fdtOnlineParameterize'/></StandardFunction>"
    L"<Function fdt:name='7' label='Reset counters' functionId='7' hasGUI='0'/>"
    L"<Function fdt:name='8' label='Hidden view' functionId='8' hasGUI='1'><Status hidden='1'/></Function>"
    L"<Function fdt:name='10' label='About' functionId='10' hasGUI='1' resizable='1'/>"
    L"</Functions></FDT>";

// A DTM that names the test control for function 3 and an unregistered one for function 10, as
// the DTM names its controls: by class id where the class is registered, by ProgID always.
// What the DTM gives for a print request (IDtmDocumentation::GetDocumentation).
std::wstring printedDocument;

// Both naming methods go through ProgIdOf, so they agree on which function has a control. They
// part for function 10: GetActiveXProgId still succeeds while GetActiveXGuid fails, and that is
// how the window can name a control it cannot create.
class ControlsDtm : public quillon::test::NullDtm<ControlsDtm, IDtmActiveXInformation, IDtmDocumentation> {
public:
    // Gives whatever printedDocument holds at the time of the call, for any function, and succeeds
    // even when the text is empty. A test sets the variable before it asks for a print. Detach
    // hands the string over to the caller, who frees it.
    HRESULT GetDocumentation(BSTR, BSTR* documentation) override
    {
        *documentation = _bstr_t(printedDocument.c_str()).Detach();
        return S_OK;
    }
    HRESULT GetActiveXGuid(BSTR functionCall, BSTR* classId) override
    {
        const std::wstring progId = ProgIdOf(functionCall);
        // The class is looked up anew at each call, so the answer follows what is registered at
        // that moment. An unknown function and an unregistered class both end in E_FAIL, with the
        // out parameter left untouched.
        CLSID found{};
        if (progId.empty() || FAILED(CLSIDFromProgID(progId.c_str(), &found))) return E_FAIL;
        *classId = _bstr_t(GuidToRegistryString(found).c_str()).Detach();
        return S_OK;
    }
    HRESULT GetActiveXProgId(BSTR functionCall, BSTR* progId) override
    {
        const std::wstring name = ProgIdOf(functionCall);
        if (name.empty()) return E_FAIL;
        *progId = _bstr_t(name.c_str()).Detach();
        return S_OK;
    }

private:
    static std::wstring ProgIdOf(BSTR functionCall)
    {
        // The fixture registers the library of the test control alone, so function 10 stands for a
        // control that is named but missing. An id outside this map gives an empty name, which
        // both callers turn into E_FAIL.
        static const std::map<long, std::wstring> progIds{{3, frametest::kTestControlProgId}, {10, L"Orrick.UICtrl"}};
        const auto found = progIds.find(frame::FunctionIdOf(BstrText(functionCall)));
        return found == progIds.end() ? std::wstring() : found->second;
    }
};

// GetClientRect puts the left and top at zero, so right and bottom of the result are the width and
// height; the size comparisons in the tests rely on that.
RECT ClientOf(HWND hwnd)
{
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
}

// RECT comes from the C interface and has no comparison operator, so the four edges are compared
// one by one.
bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Takes at most 511 characters and cuts off the rest, so an expected text longer than that could
// not match. The zeroed buffer makes a window without text give an empty string.
std::wstring TextOf(HWND hwnd)
{
    wchar_t text[512] = {};
    GetWindowTextW(hwnd, text, 512);
    return text;
}

// Each test gets its own DTM, container and window, wired to each other by the constructor, while
// the test control reports through a record in its library. A test steers the control by the
// record's refuse flags and its duringInit and duringRelease hooks, then reads from the record
// what the window did to it.
class GuiFrameTest : public ::testing::Test {
protected:
    GuiFrameTest()
    {
        // COM answers S_FALSE when the thread is already initialised, so asking for exactly S_OK
        // also shows a test before this one that did not uninitialise.
        EXPECT_EQ(CoInitialize(nullptr), S_OK);
        frame::RegisterLibrary(TEST_CONTROL_PATH);
        HMODULE library = LoadLibraryW(Utf8ToWide(TEST_CONTROL_PATH).c_str());
        auto recordOf =
            reinterpret_cast<frametest::TestControlRecordFunction>(GetProcAddress(library, "QuillonTestControlRecord"));
        // A library without the export leaves the pointer null. The fatal check waits for SetUp,
        // because a Google Test ASSERT cannot be used in a constructor; until then each use of the
        // record here is guarded.
        record = recordOf ? recordOf() : nullptr;
        // The record belongs to the library and can still hold the calls of an earlier test in the
        // same process, so it is put back to its defaults before anything is counted.
        if (record) *record = TestControlRecord{};
        EXPECT_EQ(ControlsDtm::CreateInstance(&dtm), S_OK);
        EXPECT_EQ(frame::FrameContainer::CreateInstance(&container), S_OK);
        window = std::make_unique<GuiFrame>(dtm, kTag, kFunctions);
        // The cast holds because the line above created this very class; the handlers are set on
        // the class and not through the IFdtContainer interface.
        auto* frameSide = static_cast<frame::FrameContainer*>(container.get());
        // The handlers look up the window member when a request arrives, so they follow a test
        // that replaces the window. The other side of this is a rule: no request may reach the
        // container while the member is empty, between a reset and the next make_unique.
        frameSide->SetControlHandlers(
            [this](const std::wstring& tag, const std::wstring& call) { return window->RequestOpen(tag, call); },
            [this](const std::wstring& invokeId) { return window->RequestClose(invokeId); });
        // Counted when the window exists but no control does. A later count equal to this one
        // means a closed control has given back every reference it took.
        references = DtmReferences();
    }
    ~GuiFrameTest() override
    {
        // The order matters: the window goes first, while the container and the DTM its control
        // may still call are alive. Pending messages are then served before the living controls
        // are counted, and the DTM is released before COM is shut down.
        window.reset();
        container = nullptr;
        quillon::test::PumpPending();
        // The destructor also runs when SetUp has failed, and the record may then be null.
        EXPECT_EQ(record ? record->alive : 0, 0) << "no test control may outlive the window";
        dtm = nullptr;
        CoUninitialize();
    }
    // A fatal failure in SetUp keeps the test body from running, so the tests can use the record
    // without checking it.
    void SetUp() override { ASSERT_TRUE(record) << TEST_CONTROL_PATH << " exports no record"; }
    // Of the DTM as the window hands it to its controls.
    ULONG DtmReferences()
    {
        IDtm* given = window->ControlsDtm();
        // AddRef returns the count after adding, so one is taken off: with two holders it returns
        // 3, the result is 2, and the Release below brings the count back to 2.
        const ULONG now = given->AddRef() - 1;
        given->Release();
        return now;
    }

    // Declared first, so it exists before the constructor registers the test library and is
    // destroyed last, after the pointers below it have let go of their objects.
    TempRegistry registry;
    TestControlRecord* record = nullptr;
    ComPtr<IDtm> dtm;
    ComPtr<IFdtContainer> container;
    std::unique_ptr<GuiFrame> window;
    ULONG references = 0;
};

TEST_F(GuiFrameTest, TheWindowListsTheDtmsUserInterfaceFunctions)
{
    // Fatal, since the lines below index the list and would read past its end if a function were
    // missing.
    ASSERT_EQ(window->Functions().size(), 2u) << "neither the function without a window nor the hidden one";
    EXPECT_EQ(window->Functions()[0].id, 3);
    // The function document has no label for function 3; this name is made from
    // fdtOnlineParameterize in the window's default language.
    EXPECT_EQ(window->Functions()[0].label, L"Online parameterization");
    EXPECT_EQ(window->Functions()[1].label, L"About");
    EXPECT_TRUE(IsWindowVisible(window->Window()));
    EXPECT_EQ(SendMessageW(window->FunctionTree(), TVM_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(window->Control(), nullptr);
    EXPECT_TRUE(IsWindowVisible(window->Notice()));
}

TEST_F(GuiFrameTest, OpeningCreatesActivatesAndInitialisesTheControlInTheControlArea)
{
    ASSERT_TRUE(window->Open(3)) << WideToUtf8(window->Status());
    // The whole list is compared, order included: a control initialised before it is activated, or
    // initialised twice, fails here.
    EXPECT_EQ(record->calls, (std::vector<std::string>{"DoVerb(-5)", "Init"}));
    EXPECT_EQ(record->parent, window->Host());
    EXPECT_TRUE(Same(record->position, ClientOf(window->Host())));
    // Two empty rectangles would also be the same, so this rules out a control area that was never
    // laid out.
    EXPECT_GT(record->position.right, 0);
    // The control is given the DTM as the window hands it, which answers with the DTM's own
    // interfaces.
    EXPECT_EQ(record->dtm, window->ControlsDtm());
    ComPtr<IDtmActiveXInformation> given;
    ComPtr<IDtmActiveXInformation> own;
    ASSERT_EQ(record->dtm->QueryInterface(IDtmActiveXInformation::iid, reinterpret_cast<void**>(&given)), S_OK);
    ASSERT_EQ(dtm->QueryInterface(IDtmActiveXInformation::iid, reinterpret_cast<void**>(&own)), S_OK);
    // The same interface pointer from both sides shows that the object handed to the control
    // passes the query on to the DTM. A wrapper answering with an interface of its own would give
    // another address.
    EXPECT_EQ(given.get(), own.get());
    // The control needs the id the window knows it by, because a request to close names the
    // control by nothing else.
    EXPECT_EQ(record->invokeId, window->Control()->InvokeId());
    EXPECT_NE(record->functionCall.find(L"x-schema:DTMFunctionCallSchema.xml"), std::wstring::npos);
    EXPECT_EQ(frame::FunctionIdOf(record->functionCall), 3);
    EXPECT_EQ(window->Control()->Window(), record->window);
    EXPECT_EQ(GetParent(record->window), window->Host());
    EXPECT_TRUE(window->Control()->Initialised());
    EXPECT_FALSE(IsWindowVisible(window->Notice()));
    EXPECT_EQ(window->OpenFunction(), 3);
}

TEST_F(GuiFrameTest, ResizingTheWindowPlacesTheControlAgain)
{
    ASSERT_TRUE(window->Open(3));
    const RECT before = ClientOf(window->Host());
    // MoveWindow delivers the size change before it returns, so the new placement can be read
    // without pumping messages. The new size has to be below the starting size in both directions
    // for the two comparisons with the old area to hold.
    MoveWindow(window->Window(), 10, 10, 700, 450, TRUE);
    const RECT after = ClientOf(window->Host());
    ASSERT_FALSE(record->placed.empty());
    EXPECT_TRUE(Same(record->placed.back(), after));
    EXPECT_LT(after.right, before.right);
    EXPECT_LT(after.bottom, before.bottom);
    RECT control{};
    GetClientRect(record->window, &control);
    EXPECT_EQ(control.right, after.right);
    EXPECT_EQ(control.bottom, after.bottom);
}

// As a window manager sizes the window when a person drags its border: the window lays itself out
// again and places the control anew, larger and smaller.
TEST_F(GuiFrameTest, AResizeByTheWindowSystemLaysTheWindowOutAndPlacesTheControl)
{
    ASSERT_TRUE(window->Open(3));
    // Larger comes before smaller so that each step really changes the control area, which the
    // comparison with the area before it depends on. The size is that of the client area: after
    // the first step its right edge must be 1300.
    const struct {
        const char* change;
        SIZE size;
    } changes[] = {{"larger", {1300, 860}}, {"smaller", {640, 400}}};
    for (const auto& change : changes) {
        const RECT before = ClientOf(window->Host());
        ASSERT_TRUE(quillon::ui::SimulateWindowSystemResize(window->Window(), change.size)) << change.change;
        quillon::test::PumpPending();
        const RECT after = ClientOf(window->Host());
        EXPECT_FALSE(Same(before, after)) << change.change;
        EXPECT_EQ(ClientOf(window->Window()).right, change.size.cx) << change.change;
        ASSERT_FALSE(record->placed.empty()) << change.change;
        EXPECT_TRUE(Same(record->placed.back(), after)) << change.change;
        const RECT control = ClientOf(record->window);
        EXPECT_EQ(control.right, after.right) << change.change;
        EXPECT_EQ(control.bottom, after.bottom) << change.change;
        RECT status{};
        GetWindowRect(window->StatusLine(), &status);
        RECT frame{};
        GetWindowRect(window->Window(), &frame);
        // GetWindowRect gives both rectangles in screen coordinates, so the two bottoms can be
        // compared directly.
        EXPECT_EQ(status.bottom, frame.bottom) << change.change << ": the status line stays at the foot";
    }
}

TEST_F(GuiFrameTest, ARefusedReleaseKeepsTheWindowAndSaysWhyAGrantedOneClosesAndReleases)
{
    ASSERT_TRUE(window->Open(3));
    EXPECT_GT(DtmReferences(), references) << "the control holds the DTM";
    // Kept in a local so that the same window can be asked about once the control is gone.
    const HWND controlWindow = record->window;
    record->refuseRelease = true;
    window->Close();
    // One refusal stops the whole close: the frame's window, the control object and the control's
    // window must all still be there.
    EXPECT_FALSE(window->IsClosed());
    ASSERT_NE(window->Control(), nullptr);
    EXPECT_TRUE(IsWindow(controlWindow));
    EXPECT_EQ(window->Status(),
              L"Online parameterization stays open: it still has work open; finish that and close it again.");
    EXPECT_EQ(record->alive, 1);

    record->refuseRelease = false;
    window->Close();
    EXPECT_TRUE(window->IsClosed());
    // The two closes traced: the first asks PrepareToRelease, is refused and goes no further; the
    // second asks again, is granted and goes on to Close. A Close after the refused question would
    // show as an extra entry.
    EXPECT_EQ(record->calls,
              (std::vector<std::string>{"DoVerb(-5)", "Init", "PrepareToRelease", "PrepareToRelease", "Close"}));
    EXPECT_FALSE(IsWindow(controlWindow));
    EXPECT_EQ(record->alive, 0);
    EXPECT_EQ(DtmReferences(), references);
}

TEST_F(GuiFrameTest, ChoosingAnotherFunctionInTheListClosesTheOpenControlFirst)
{
    ASSERT_TRUE(window->Open(3));
    // The list's second line is chosen; the list tells its window as it does for a click.
    const auto first = SendMessageW(window->FunctionTree(), TVM_GETNEXTITEM, TVGN_ROOT, 0);
    // The lines of the list follow the order of the functions, so the root is function 3 and the
    // next one is About.
    const auto second = SendMessageW(window->FunctionTree(), TVM_GETNEXTITEM, TVGN_NEXT, first);
    record->refuseRelease = true;
    // The selection is made by message, and the window has to undo it when the control refuses. If
    // it did not, the list would point to About while function 3 was still open.
    SendMessageW(window->FunctionTree(), TVM_SELECTITEM, TVGN_CARET, second);
    EXPECT_EQ(SendMessageW(window->FunctionTree(), TVM_GETNEXTITEM, TVGN_CARET, 0), first)
        << "a control that refuses to close keeps its line chosen";
    EXPECT_EQ(record->alive, 1);
    EXPECT_EQ(window->Status(),
              L"Online parameterization stays open: it still has work open; finish that and close it again.");

    record->refuseRelease = false;
    SendMessageW(window->FunctionTree(), TVM_SELECTITEM, TVGN_CARET, second);
    // The choice now stands although About cannot be opened: closing the old control succeeded,
    // and the missing one is told in the status.
    EXPECT_EQ(SendMessageW(window->FunctionTree(), TVM_GETNEXTITEM, TVGN_CARET, 0), second);
    EXPECT_EQ(record->alive, 0);
    EXPECT_EQ(window->Control(), nullptr);
    EXPECT_EQ(DtmReferences(), references);
    EXPECT_NE(window->Status().find(L"About: its control Orrick.UICtrl"), std::wstring::npos)
        << WideToUtf8(window->Status());
}

TEST_F(GuiFrameTest, AControlThatIsNotRegisteredIsReportedInTheWindow)
{
    EXPECT_FALSE(window->Open(10));
    EXPECT_EQ(window->Control(), nullptr);
    EXPECT_FALSE(window->IsClosed());
    EXPECT_TRUE(IsWindowVisible(window->Notice()));
    EXPECT_EQ(TextOf(window->Notice()), L"About: its control Orrick.UICtrl is not registered in the class registry.");
    EXPECT_EQ(window->Status(), TextOf(window->Notice()));
    // The record stays empty, so the test control was not created in place of the missing one.
    EXPECT_TRUE(record->calls.empty());
}

TEST_F(GuiFrameTest, TheDtmsRequestsOpenAndCloseTheControl)
{
    VARIANT_BOOL answer = VARIANT_FALSE;
    ComPtr<IFdtActiveX> activeX;
    ASSERT_EQ(container.As(activeX), S_OK);
    const _bstr_t call(frame::FunctionCallDocument(3).c_str());
    // The HRESULT says that the call went through, and the answer says whether the window takes
    // the request. A foreign tag is therefore S_OK with VARIANT_FALSE, not an error.
    ASSERT_EQ(activeX->OpenActiveXControlRequest(_bstr_t(L"OTHER-1"), call, &answer), S_OK);
    EXPECT_EQ(answer, VARIANT_FALSE) << "a request of another DTM is not this window's";
    ASSERT_EQ(activeX->OpenActiveXControlRequest(_bstr_t(kTag), call, &answer), S_OK);
    EXPECT_EQ(answer, VARIANT_TRUE);
    EXPECT_TRUE(record->calls.empty()) << "the control opens after the DTM's call has returned";
    // The request is carried out from the message loop, so without pumping the control would not
    // appear.
    ASSERT_TRUE(quillon::test::PumpUntil([&] { return window->Control() != nullptr; }));
    EXPECT_EQ(window->OpenFunction(), 3);

    ASSERT_EQ(activeX->CloseActiveXControlRequest(_bstr_t(L"gui-unknown"), &answer), S_OK);
    EXPECT_EQ(answer, VARIANT_FALSE);
    // Copied before the close, so the request does not depend on the record once the control is
    // going away.
    const _bstr_t invokeId(record->invokeId.c_str());
    ASSERT_EQ(activeX->CloseActiveXControlRequest(invokeId, &answer), S_OK);
    EXPECT_EQ(answer, VARIANT_TRUE);
    ASSERT_TRUE(quillon::test::PumpUntil([&] { return window->Control() == nullptr; }));
    EXPECT_EQ(record->alive, 0);
    EXPECT_EQ(DtmReferences(), references);
    EXPECT_FALSE(window->IsClosed()) << "the DTM closes its control, not the frame's window";
}

// The control closes itself (the offline control's Cancel, the online control's Close reach the
// frame as the DTM's request); its line stays chosen, and one gesture on it opens it again.
TEST_F(GuiFrameTest, AFunctionWhoseControlClosedItselfOpensAgainWithOneGestureOnItsLine)
{
    ComPtr<IFdtActiveX> activeX;
    ASSERT_EQ(container.As(activeX), S_OK);
    const HWND list = window->FunctionTree();
    const auto line = reinterpret_cast<HTREEITEM>(SendMessageW(list, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    RECT label{};
    // TVM_GETITEMRECT expects the item's handle in the first bytes of the rectangle it is to fill.
    // memcpy places it there without writing through a pointer of another type; wParam TRUE asks
    // for the label alone, so the centre computed below lies on the text.
    std::memcpy(static_cast<void*>(&label), &line, sizeof line);
    ASSERT_TRUE(SendMessageW(list, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)));
    const POINT centre{(label.left + label.right) / 2, (label.top + label.bottom) / 2};
    quillon::test::PumpPending();
    ASSERT_TRUE(quillon::ui::SimulateClick(list, centre));
    ASSERT_TRUE(quillon::test::PumpUntil([&] { return window->Control() != nullptr; }));
    const struct {
        const char* gesture;
        std::function<bool()> give;
    } gestures[] = {
        {"click", [&] { return quillon::ui::SimulateClick(list, centre); }},
        {"double click", [&] { return quillon::ui::SimulateDoubleClick(list, centre); }},
        {"Enter", [&] { return quillon::ui::SimulateKey(list, VK_RETURN); }},
    };
    for (const auto& g : gestures) {
        VARIANT_BOOL answer = VARIANT_FALSE;
        ASSERT_EQ(activeX->CloseActiveXControlRequest(_bstr_t(record->invokeId.c_str()), &answer), S_OK);
        ASSERT_TRUE(quillon::test::PumpUntil([&] { return window->Control() == nullptr; })) << g.gesture;
        EXPECT_EQ(SendMessageW(list, TVM_GETNEXTITEM, TVGN_CARET, 0), reinterpret_cast<LRESULT>(line)) << g.gesture;
        // The count grows over the rounds: the first click makes it 1, and the three gestures take
        // it to 2, 3 and 4. Each round therefore compares with its own starting count.
        const std::size_t inits = std::count(record->calls.begin(), record->calls.end(), "Init");
        ASSERT_TRUE(g.give()) << g.gesture;
        ASSERT_TRUE(quillon::test::PumpUntil([&] { return window->Control() != nullptr; })) << g.gesture;
        // Serves what the gesture may have left in the queue, so that a second opening, for
        // instance from the second half of a double click, would show in the count below.
        quillon::test::PumpPending();
        EXPECT_EQ(std::count(record->calls.begin(), record->calls.end(), "Init"), inits + 1)
            << g.gesture << ": opened once, and no more while it is open";
        EXPECT_EQ(window->OpenFunction(), 3) << g.gesture;
        EXPECT_EQ(record->alive, 1) << g.gesture;
    }
}

// The user's own Cancel of a control's close question is said as such; a refusal of the control's
// own keeps its reason.
TEST_F(GuiFrameTest, AControlKeptOpenByTheUsersCancelSaysTheCloseWasCancelled)
{
    ASSERT_TRUE(window->Open(3));
    record->refuseRelease = true;
    const frame::UserMessage question{L"messageQuestion",
                                      L"buttonsYesNoCancel",
                                      L"buttonYes",
                                      L"Online parameterization",
                                      {L"The data set has changes. Apply them before closing?"}};
    std::wstring answer;
    // Runs while the control is asked whether it may be released, so the question comes from
    // inside the close. AskUser does not return until the box is answered, which is why the timer
    // is set before Close is called.
    record->duringRelease = [&] { answer = window->AskUser(kTag, question); };
    // A timer without a window is served by the box's own message loop. It fires every 10 ms and
    // returns early until the focus lies in a dialog, then stops itself so that it cannot answer a
    // later box.
    SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
        const HWND focus = GetFocus();
        const HWND box = focus ? GetAncestor(focus, GA_ROOT) : nullptr;
        wchar_t name[16] = {};
        if (!box || !GetClassNameW(box, name, 16) || std::wstring(name) != WC_DIALOG) return;
        KillTimer(nullptr, id);
        SendMessageW(GetDlgItem(box, IDCANCEL), BM_CLICK, 0, 0);
    });
    window->Close();
    EXPECT_EQ(answer, L"buttonCancel");
    EXPECT_FALSE(window->IsClosed());
    EXPECT_EQ(window->Status(), L"Online parameterization stays open: the close was cancelled.");

    // The control still refuses but asks nothing, so the status must go back to the control's own
    // reason. A cancel remembered from the close before would show here.
    record->duringRelease = nullptr;
    window->Close();
    EXPECT_EQ(window->Status(),
              L"Online parameterization stays open: it still has work open; finish that and close it again.");
    // Lets the control go when the fixture takes the window down and counts the controls still
    // alive.
    record->refuseRelease = false;
}

TEST_F(GuiFrameTest, WhatComesWhileAControlOpensWaitsUntilItIsOpen)
{
    ComPtr<IFdtActiveX> activeX;
    ASSERT_EQ(container.As(activeX), S_OK);
    VARIANT_BOOL answer = VARIANT_FALSE;
    // As a dialog of the control's would, the loop inside Init serves the window's messages.
    record->duringInit = [&] {
        // The request comes while function 3 is still inside its Init. Its answer is VARIANT_TRUE,
        // because it is accepted now and carried out later.
        activeX->OpenActiveXControlRequest(_bstr_t(kTag), _bstr_t(frame::FunctionCallDocument(10).c_str()), &answer);
        window->Close();
        // Serves the queue within Init. Work posted by the two calls above would run here, under
        // the half-opened control, if the window did not hold it back.
        quillon::test::PumpPending();
    };
    ASSERT_TRUE(window->Open(3));
    // The hook refers to locals of this test and must not run for a later control.
    record->duringInit = nullptr;
    EXPECT_EQ(answer, VARIANT_TRUE);
    EXPECT_FALSE(window->IsClosed()) << "the window does not close under a control being opened";
    EXPECT_EQ(record->alive, 1);
    // Then the DTM's request is carried out: the test control goes for the about function's.
    ASSERT_TRUE(quillon::test::PumpUntil([&] { return record->alive == 0; }));
    EXPECT_NE(window->Status().find(L"Orrick.UICtrl"), std::wstring::npos) << WideToUtf8(window->Status());
}

TEST_F(GuiFrameTest, APictureOfTheWindowWithItsControlIsWritten)
{
    frametest::TempFolder folder;
    ASSERT_TRUE(window->Open(3));
    ASSERT_EQ(window->SaveImage(folder.File("open.png")), "");
    std::ifstream file(folder.File("open.png"), std::ios::binary);
    char signature[8] = {};
    file.read(signature, 8);
    // A PNG file begins with a byte that is not text, followed by the three letters, so the
    // comparison starts at the second byte. A file that is too short leaves zeros in the buffer
    // and fails.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
}

// ---- the window in the operator's language

// The frame names the standard functions a DTM gives no label of its own in the language; one it
// does not know by the words of its application id; the DTM's label stands as given.
// The online control's printer button ends in the DTM's print request (IDtmEvents::OnPrint): the
// window asks the DTM for the function's documentation and prints it (here to a PDF file, one of
// the print dialog's choices), or says why it cannot; the request of another DTM is not its own.
TEST_F(GuiFrameTest, TheDtmsPrintRequestIsPrintedOrTheWindowSaysWhyNot)
{
    const frametest::TempFolder folder;
    const std::string pdf = folder.Path() + "/printout.pdf";
    // Sends the printout to this file without a dialog, which nobody would be there to answer. It
    // is set through a free function and not on the window, so the end of the test takes it back.
    quillon::ui::SetUnattendedPrintFile(Utf8ToWide(pdf));
    std::vector<GuiFrame::Printout> printouts;
    // Reports each print request's outcome, failed ones included. The list is a local of the test,
    // so each row waits for its report before going on.
    window->SetPrintObserver([&printouts](const GuiFrame::Printout& printout) { printouts.push_back(printout); });
    auto* frameSide = static_cast<frame::FrameContainer*>(container.get());
    // The fixture wires up opening and closing; printing is connected here for this test.
    frameSide->SetPrintHandler(
        [this](const std::wstring& tag, const std::wstring& call) { return window->RequestPrint(tag, call); });
    const std::wstring call = frame::FunctionCallDocument(3);
    const struct {
        const char* name;
        std::wstring document;
        bool printed;
        std::wstring status;  // how the window's status line begins
    } rows[] = {
        {"a document",
         L"<FDT xmlns='x-schema:DTMDocumentationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' title='Online "
         L"UI'><DocumentVariables fdt:name=''><DocumentVariables fdt:name='Alarms'><DocumentVariable fdt:name='Alarm 1 "
         L"set point' fdt:display='20.00'/></DocumentVariables></DocumentVariables></FDT>",
         true, L"Online parameterization was printed to " + Utf8ToWide(pdf) + L"."},
        {"no document", L"", false,
         L"Online parameterization cannot be printed: the DTM gives no printout of it (its messages may say why)."},
        {"a document that does not load", L"<FDT", false,
         L"Online parameterization was not printed: the DTM's printout cannot be read: "},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        printedDocument = row.document;
        // The first row leaves a PDF behind. Without removing it, the rows that must not print
        // would find that file and seem to have printed.
        std::filesystem::remove(pdf);
        const std::size_t before = printouts.size();
        // S_OK in every row, even where nothing can be printed: the DTM is told that its request
        // arrived, and the outcome follows from the message loop.
        EXPECT_EQ(frameSide->OnPrint(_bstr_t(kTag), _bstr_t(call.c_str())), S_OK);
        ASSERT_TRUE(quillon::test::PumpUntil([&] { return printouts.size() > before; }));
        EXPECT_EQ(printouts.back().functionId, 3);
        EXPECT_EQ(printouts.back().document, row.document);
        EXPECT_EQ(printouts.back().printed, row.printed);
        // Compared as a beginning, because the last row's status goes on with the reader's own
        // words about the error.
        EXPECT_EQ(window->Status().substr(0, row.status.size()), row.status);
        EXPECT_EQ(std::filesystem::exists(pdf) && std::filesystem::file_size(pdf) > 0, row.printed);
    }
    EXPECT_FALSE(window->RequestPrint(L"OTHER-1", call)) << "another DTM's request";
    quillon::ui::SetUnattendedPrintFile(L"");
}

TEST(FrameTexts, TheFrameNamesStandardFunctionsInTheLanguage)
{
    // One case for each rule. Ids 2 and 3 have known application ids and are translated. Id 5 is
    // unknown, so fdtSomethingNew loses its prefix and is split into "Something new" in both
    // languages. Id 6 has a known application id too, but its own label wins. Id 10 has a label
    // and no application id.
    const frame::UiFunction functions[] = {{2, L"", L"fdtOfflineParameterize"},
                                           {3, L"", L"fdtOnlineParameterize"},
                                           {5, L"", L"fdtSomethingNew"},
                                           {6, L"Own name", L"fdtOnlineParameterize"},
                                           {10, L"About", L""}};
    const struct {
        const char* language;
        std::vector<std::wstring> names;
    } rows[] = {
        {"en", {L"Offline parameterization", L"Online parameterization", L"Something new", L"Own name", L"About"}},
        {"de", {L"Offline-Parametrierung", L"Online-Parametrierung", L"Something new", L"Own name", L"About"}},
    };
    for (const auto& row : rows) {
        const frame::FrameTexts texts(row.language);
        std::vector<std::wstring> names;
        for (const frame::UiFunction& function : functions) names.push_back(texts.FunctionName(function));
        EXPECT_EQ(names, row.names) << row.language;
    }
}

// What the window says in each language, from the start to a control that could not be prepared:
// each line whole, in that language alone, saying what the user sees and can do.
struct WindowWords {
    const char* language;
    const wchar_t* title;
    const wchar_t* functions;
    const wchar_t* choose;
    const wchar_t* online;
    const wchar_t* open;
    const wchar_t* cancelled;
    const wchar_t* refused;
    const wchar_t* closed;
    const wchar_t* notRegistered;
    const wchar_t* incomplete;
    // In the order Yes, No, Cancel, as the timer function collects them. The ampersand marks the
    // access key and is part of the button's text.
    std::vector<std::wstring> buttons;  // of the question asked while the control is asked to close
};

// The name About stays in the German row as well, since it is the DTM's own label and is not
// translated. The 2 in the function line is the number of listed functions, so it changes with
// kFunctions.
const WindowWords kWindowWords[] = {
    {"en",
     L"Quillon frame - GAS-7",
     L"2 user-interface functions of GAS-7",
     L"Choose a function on the left to open its control.",
     L"Online parameterization",
     L"Online parameterization is open.",
     L"Online parameterization stays open: the close was cancelled.",
     L"Online parameterization stays open: it still has work open; finish that and close it again.",
     L"Online parameterization is closed.",
     L"About: its control Orrick.UICtrl is not registered in the class registry.",
     L"Online parameterization is open, but not everything in it could be prepared; close it and open it again if "
     L"something is missing.",
     {L"&Yes", L"&No", L"Cancel"}},
    {"de",
     L"Quillon-Rahmenapplikation - GAS-7",
     L"2 Funktionen mit Bedienoberfläche von GAS-7",
     L"Wählen Sie links eine Funktion, um sie zu öffnen.",
     L"Online-Parametrierung",
     L"Online-Parametrierung ist geöffnet.",
     L"Online-Parametrierung bleibt geöffnet: Das Schließen wurde abgebrochen.",
     L"Online-Parametrierung bleibt geöffnet: Dort ist noch eine Arbeit offen; beenden Sie diese und schließen Sie die "
     L"Funktion dann erneut.",
     L"Online-Parametrierung ist geschlossen.",
     L"About: Die Bedienoberfläche Orrick.UICtrl ist nicht registriert.",
     L"Online-Parametrierung ist geöffnet, aber nicht alles darin konnte vorbereitet werden; schließen und öffnen Sie "
     L"die Funktion erneut, wenn etwas fehlt.",
     {L"&Ja", L"&Nein", L"Abbrechen"}},
};

// A timer function gets no pointer of the caller's, so it leaves what it saw here. The test clears
// the list before each question; otherwise the second language's buttons would follow the first's.
std::vector<std::wstring> askedButtons;

// Takes the question box's buttons and answers it with Escape, as a person cancels.
void CALLBACK CancelTheQuestion(HWND, UINT, UINT_PTR id, DWORD)
{
    const HWND focus = GetFocus();
    const HWND box = focus ? GetAncestor(focus, GA_ROOT) : nullptr;
    wchar_t name[16] = {};
    // Until the box is up and has the focus this returns with the timer still running, and the
    // next tick tries again.
    if (!box || !GetClassNameW(box, name, 16) || std::wstring(name) != WC_DIALOG) return;
    KillTimer(nullptr, id);
    // Read before the key is sent, because Escape ends the box and its buttons with it.
    for (const int button : {IDYES, IDNO, IDCANCEL}) askedButtons.push_back(TextOf(GetDlgItem(box, button)));
    quillon::ui::SimulateKey(focus, VK_ESCAPE);
}

TEST_F(GuiFrameTest, TheWindowSpeaksTheLanguageOfItsDtm)
{
    // The boxes of the tests after this one speak English again, whatever this one ends in.
    struct EnglishAfterwards {
        // A destructor does this so that the language is also restored when a fatal assertion
        // leaves the test early.
        ~EnglishAfterwards() { quillon::ui::SetUserInterfaceLanguage(1033); }
    } english;
    for (const WindowWords& words : kWindowWords) {
        window.reset();
        // Two settings have to agree: the frame's own sentences follow the language given to the
        // window, the box's buttons follow the user interface language. 1031 is German and 1033
        // English. The std::string makes this a comparison of the text and not of two pointers.
        quillon::ui::SetUserInterfaceLanguage(words.language == std::string("de") ? 1031 : 1033);
        window = std::make_unique<GuiFrame>(dtm, kTag, kFunctions, words.language);
        EXPECT_EQ(TextOf(window->Window()), words.title);
        EXPECT_EQ(window->Status(), words.functions);
        EXPECT_EQ(TextOf(window->Notice()), words.choose);
        ASSERT_FALSE(window->Functions().empty());
        EXPECT_EQ(window->Functions()[0].label, words.online);

        ASSERT_TRUE(window->Open(3));
        EXPECT_EQ(window->Status(), words.open);
        record->refuseRelease = true;
        const frame::UserMessage question{
            L"messageQuestion", L"buttonsYesNoCancel", L"buttonYes", L"", {L"Apply the changes before closing?"}};
        std::wstring answer;
        record->duringRelease = [&] { answer = window->AskUser(kTag, question); };
        askedButtons.clear();
        SetTimer(nullptr, 0, 10, CancelTheQuestion);
        window->Close();
        EXPECT_EQ(answer, L"buttonCancel") << words.language;
        EXPECT_EQ(askedButtons, words.buttons);
        EXPECT_EQ(window->Status(), words.cancelled);
        // Same refusal without a question, so the two ways of staying open are told apart in each
        // language.
        record->duringRelease = nullptr;
        window->Close();
        EXPECT_EQ(window->Status(), words.refused);
        record->refuseRelease = false;
        // Closes the control and leaves the window open, unlike Close, so the same window can go
        // on to the next function.
        ASSERT_TRUE(window->CloseControl());
        EXPECT_EQ(window->Status(), words.closed);
        EXPECT_EQ(TextOf(window->Notice()), words.choose);

        EXPECT_FALSE(window->Open(10));
        EXPECT_EQ(window->Status(), words.notRegistered);
        record->refuseInit = true;
        // Open still succeeds when the control refuses its Init: the control stays open and the
        // status says that something may be missing. The flag is taken back at once so that it
        // does not reach the next language's control.
        ASSERT_TRUE(window->Open(3));
        record->refuseInit = false;
        EXPECT_EQ(window->Status(), words.incomplete);
        ASSERT_TRUE(window->CloseControl());
    }
}

// ---- the DTM's questions as message boxes

struct BoxCase {
    const wchar_t* type;
    const wchar_t* buttons;
    const wchar_t* defaultButton;
    UINT style;
};

// The default button becomes a position: No is the second of Yes and No, Ignore the third of its
// three. buttonYes is not among Retry and Cancel, so that row has no default flag, which equals
// the first button because MB_DEFBUTTON1 is zero. An unknown type and unknown buttons fall back to
// an information box with OK.
const BoxCase kBoxCases[] = {
    {L"messageQuestion", L"buttonsYesNo", L"buttonNo", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2},
    {L"messageStop", L"buttonsAbortRetryIgnore", L"buttonIgnore", MB_ABORTRETRYIGNORE | MB_ICONHAND | MB_DEFBUTTON3},
    {L"messageExclamation", L"buttonsOkCancel", L"buttonOk", MB_OKCANCEL | MB_ICONEXCLAMATION | MB_DEFBUTTON1},
    {L"messageInformation", L"buttonsRetryCancel", L"buttonYes", MB_RETRYCANCEL | MB_ICONINFORMATION},
    {L"somethingElse", L"buttonsUnknown", L"", MB_OK | MB_ICONINFORMATION},
};

TEST(UserMessageBox, TheMessagesTypeButtonsAndDefaultBecomeTheBoxsStyle)
{
    for (const BoxCase& c : kBoxCases) {
        const frame::UserMessage message{c.type, c.buttons, c.defaultButton, L"", {}};
        EXPECT_EQ(frame::MessageBoxStyle(message), c.style) << WideToUtf8(c.buttons);
    }
    const frame::UserMessage yesNo{L"messageQuestion", L"buttonsYesNo", L"buttonNo", L"", {}};
    EXPECT_EQ(frame::ButtonOfAnswer(IDYES, yesNo), L"buttonYes");
    // OK is no answer to a Yes/No question, so the message's default stands in for it; the same
    // holds for 0, which a message box returns when it fails.
    EXPECT_EQ(frame::ButtonOfAnswer(IDOK, yesNo), L"buttonNo") << "a button the box does not show: its default";
    EXPECT_EQ(frame::ButtonOfAnswer(0, yesNo), L"buttonNo") << "a box that ended without a button";
}

TEST(UserMessageBox, TheBoxShowsTheMessageAndAnswersThePressedButton)
{
    // The timer and enumeration functions must convert to plain function pointers, so their
    // lambdas cannot capture; statics can be reached without it.
    static HWND shown = nullptr;
    static std::wstring text;
    // A static keeps its value when the test is repeated in one process, and an old handle would
    // make the timer act before the new box is there.
    shown = nullptr;
    SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND hwnd, LPARAM) {
                wchar_t name[16];
                // The name is read only after GetClassNameW has filled it. TRUE goes on to the
                // next window of the thread; the FALSE below stops at the first visible dialog.
                if (!IsWindowVisible(hwnd) || !GetClassNameW(hwnd, name, 16) || std::wstring(name) != WC_DIALOG)
                    return TRUE;
                shown = hwnd;
                return FALSE;
            },
            0);
        if (!shown) return;
        KillTimer(nullptr, id);
        // The caption is taken before the click, which ends the box.
        text = TextOf(shown);
        SendMessageW(GetDlgItem(shown, IDYES), BM_CLICK, 0, 0);
    });
    const frame::UserMessage message{L"messageQuestion", L"buttonsYesNo", L"buttonNo", L"", {L"Apply?", L"Now."}};
    // The default is No and the timer presses Yes, so this answer can come only from the button
    // pressed and not from the fallback to the default.
    EXPECT_EQ(frame::ShowUserMessageBox(nullptr, kTag, message), L"buttonYes");
    EXPECT_EQ(text, kTag) << "a message without a title is captioned with the DTM's tag";
}

}  // namespace guitest
