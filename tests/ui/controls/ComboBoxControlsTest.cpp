// The combo box and the custom combo box: the choice each sends (the combo box at once, the
// custom one when its list closes or it loses the focus, only when changed), updates from the
// DTM (also while the box has the focus), and a refusal shown as a semantic error.
#include <gtest/gtest.h>

#include "platform/base/Utf8.h"
#include "platform/com/ComError.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/controls/ControlsTestDoubles.h"
#include "tests/ui/controls/FakeEditModel.h"
#include "tests/ui/shell/FakeControlDtm.h"
#include "ui/controls/FdtComboBoxControl.h"
#include "ui/controls/FdtCustomComboBoxControl.h"
#include "ui/shell/ResourceLibrary.h"
#include "ui/shell/ResourceSet.h"
#include "ui/shell/UIController.h"

namespace uicontrolstest {
namespace {

const wchar_t kChoices[] =
    L"<ChoiceCollection><Choice caption='ppm' tag='0'/><Choice caption='%LEL' tag='1'/>"
    L"<Choice caption='mg/m³' tag='2'/></ChoiceCollection>";

template <class Control>
class ComboControls : public quillon::test::CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        view = std::make_unique<RecordingView>(parent);
        controller.SetEditModel(&model);
        control = std::make_unique<Control>(12, view.get(), &controller, true, false);
        control->Create();
        control->SetChoices(ReadChoices(Element(std::wstring(L"<E>") + kChoices + L"</E>")));
        control->SetTag(L"Unit");
    }
    void TearDown() override
    {
        control.reset();
        CountedControls::TearDown();
    }
    void Update(const std::wstring& attributes, const std::wstring& children = L"")
    {
        control->Update(Element(L"<ControlData " + attributes + L">" + children + L"</ControlData>"));
    }
    // The user's pick, and the notifications the owner view reflects back to the box.
    void Pick(int index)
    {
        SendMessage(control->m_hWnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        Notify(CBN_SELCHANGE);
    }
    void Notify(WORD code)
    {
        SendMessage(control->m_hWnd, OCM_COMMAND, MAKEWPARAM(0, code), reinterpret_cast<LPARAM>(control->m_hWnd));
    }
    // The keyboard leaves the box for the window it sits in, or for another top-level window (a
    // dialog opened above it).
    void Leave(HWND to)
    {
        SetFocus(to);
        Notify(CBN_KILLFOCUS);
    }

    FakeEditModel model;
    CUIController controller;
    std::unique_ptr<RecordingView> view;
    std::unique_ptr<Control> control;
};

using ComboBox = ComboControls<CFdtComboBoxControl>;
using CustomComboBox = ComboControls<CFdtCustomComboBoxControl>;

TEST_F(ComboBox, TheRowAndItsChoicesFromTheDtm)
{
    Update(L"label='Unit' unit='' value='1' tooltip='The unit'");
    EXPECT_EQ(control->GetCurSel(), 1);
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(control->GetLabelWindow()), L"Unit");
    EXPECT_EQ(view->tooltips[control->GetLabelWindow()], L"The unit");
    EXPECT_EQ(SendMessage(control->m_hWnd, CB_GETCOUNT, 0, 0), 3);
    // New choices replace the list; a value without a choice leaves no selection.
    Update(L"value='5'", L"<ChoiceCollection><Choice caption='A' tag='5'/></ChoiceCollection>");
    EXPECT_EQ(SendMessage(control->m_hWnd, CB_GETCOUNT, 0, 0), 1);
    EXPECT_EQ(control->GetCurSel(), 0);
    Update(L"value='6'");
    EXPECT_EQ(control->GetCurSel(), -1);
    // Not available with a value: the value shows, with the not-available icon.
    Update(L"value='5' available='0'");
    EXPECT_EQ(control->GetCurSel(), 0);
    EXPECT_EQ(control->GetStateKind(), FdtControlState::NotAvailable);
    EXPECT_TRUE(model.sent.empty());
    EXPECT_THROW(control->Update(XmlNode()), _com_error);
    EXPECT_THROW(Update(L"enabled='maybe'"), std::runtime_error);
}

TEST_F(ComboBox, APickGoesToTheDtmAtOnceAndARefusalShowsItsMessage)
{
    Update(L"value='0'");
    Pick(2);
    ASSERT_EQ(model.sent.size(), 1u);
    EXPECT_EQ(model.sent[0].type, UIEventType::ComboBoxSet);
    EXPECT_EQ(model.sent[0].tag, L"Unit");
    EXPECT_EQ(model.sent[0].text, L"2");
    model.refusal = L"Unit not supported";
    Pick(1);
    EXPECT_EQ(control->GetStateKind(), FdtControlState::SemanticError);
    EXPECT_EQ(view->tooltips[control->GetStateIconWindow()], L"Unit not supported");
    Update(L"value='1' modified='1'");
    EXPECT_EQ(control->GetStateKind(), FdtControlState::Modified);
}

// A box that tells its parent of every change of its selection, also of one the program makes
// (the layer's box, like the platform's, tells only of the user's): the notice reflected back
// to the control while its update runs.
WNDPROC boxProc = nullptr;
int selectionNotices = 0;

LRESULT NotifyingBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = CallWindowProcW(boxProc, hwnd, message, wParam, lParam);
    if (message == CB_SETCURSEL) {
        ++selectionNotices;
        SendMessageW(hwnd, OCM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), reinterpret_cast<LPARAM>(hwnd));
    }
    return result;
}

TEST_F(ComboBox, ASelectionNoticeDuringAnUpdateSendsNothing)
{
    SetFocus(control->m_hWnd);
    selectionNotices = 0;
    boxProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(control->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(NotifyingBoxProc)));
    Update(L"value='2'");
    EXPECT_GT(selectionNotices, 0) << "the update's selection was told";
    EXPECT_EQ(control->GetCurSel(), 2);
    EXPECT_TRUE(model.sent.empty());
    // The same notice outside an update is the user's pick, and goes out.
    SendMessage(control->m_hWnd, CB_SETCURSEL, 1, 0);
    ASSERT_EQ(model.sent.size(), 1u);
    EXPECT_EQ(model.sent[0].text, L"1");
    SetWindowLongPtrW(control->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(boxProc));
}

TEST_F(ComboBox, ABoxTheLayoutDisabledStaysDisabled)
{
    // As the factory builds a box the layout disables.
    EnableWindow(control->m_hWnd, FALSE);
    control->SetDisabledByLayout(true);
    Update(L"value='2' enabled='1'");
    EXPECT_FALSE(IsWindowEnabled(control->m_hWnd)) << "disabled by layout for good";
}

// Each state of a control shows the icon of its number in the resource library, the online
// library's own map loaded.
TEST_F(ComboBox, EachStateShowsTheIconOfItsNumber)
{
    AddRefResources({uishelltest::SourceResourceLibrary(), OnlineLibraryIcons()});
    struct Row {
        const wchar_t* attributes;
        bool instanceDataset;
        int kind;
        int iconId;
    };
    const Row rows[] = {
        {L"value='1'", false, FdtControlState::None, 34},
        {L"value='1' refreshing='1'", false, FdtControlState::Refreshing, 16},
        {L"value='1' refreshing='1'", true, FdtControlState::InstanceDataset, 6},
        {L"value='1' modified='1'", true, FdtControlState::Modified, 31},
        {L"value='1' modified='1' semanticError='No'", false, FdtControlState::SemanticError, 30},
        {L"value='1' semanticError='No' available='0'", false, FdtControlState::NotAvailable, 29},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(WideToUtf8(row.attributes));
        control->SetShowInstanceDatasetIcon(row.instanceDataset);
        Update(row.attributes);
        EXPECT_EQ(control->GetStateKind(), row.kind);
        ASSERT_NE(GetResourceIcon(row.iconId), nullptr);
        EXPECT_EQ(reinterpret_cast<HICON>(SendMessage(control->GetStateIconWindow(), STM_GETICON, 0, 0)),
                  GetResourceIcon(row.iconId));
    }
    control.reset();
    ReleaseResources();
}

TEST_F(CustomComboBox, AChoiceGoesOutWhenTheListClosesAndOnlyWhenChanged)
{
    Update(L"value='0'");
    Notify(CBN_CLOSEUP);  // the reported entry: nothing
    EXPECT_TRUE(model.sent.empty());
    Pick(1);  // a pick alone sends nothing
    EXPECT_TRUE(model.sent.empty());
    Notify(CBN_CLOSEUP);
    ASSERT_EQ(model.sent.size(), 1u);
    EXPECT_EQ(model.sent[0].text, L"1");
    Leave(parent);  // sent again until the DTM reports the new value
    EXPECT_EQ(model.sent.size(), 2u);
    Update(L"value='1'");
    Leave(parent);
    EXPECT_EQ(model.sent.size(), 2u);

    // A dialog opened above the box is no choice of the person's: the pick waits for one.
    const HWND dialog = CreateWindowExW(0, WC_STATIC, L"", WS_POPUP | WS_VISIBLE, 0, 0, 80, 40, nullptr, nullptr,
                                        nullptr, nullptr);
    Pick(0);
    Leave(dialog);
    DestroyWindow(dialog);
    EXPECT_EQ(model.sent.size(), 2u);
    Leave(parent);
    ASSERT_EQ(model.sent.size(), 3u);
    EXPECT_EQ(model.sent[2].text, L"0");

    model.refusal = L"Refused";
    Pick(2);
    Notify(CBN_CLOSEUP);
    EXPECT_EQ(control->GetStateKind(), FdtControlState::SemanticError);
    EXPECT_EQ(view->tooltips[control->GetStateIconWindow()], L"Refused");
}

TEST_F(CustomComboBox, WhileNotEditableAPickIsPutBackAndNothingIsSent)
{
    model.editAllowed = false;
    Update(L"value='0'");
    EXPECT_TRUE(IsWindowEnabled(control->m_hWnd)) << "the window itself stays enabled";
    Pick(2);
    Notify(CBN_SELENDOK);
    EXPECT_EQ(control->GetCurSel(), 0);
    Pick(2);
    Notify(CBN_CLOSEUP);
    EXPECT_EQ(control->GetCurSel(), 0);
    EXPECT_TRUE(model.sent.empty());
    // The background tells it: button face, not window.
    const HDC dc = GetDC(control->m_hWnd);
    EXPECT_EQ(SendMessage(control->m_hWnd, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), 0),
              reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE)));
    ReleaseDC(control->m_hWnd, dc);
}

// An update from the DTM while the user's pick is not yet sent: the same value keeps the pick,
// which goes out when the list closes; a new value, or a locked field, takes its place.
TEST_F(CustomComboBox, AnUpdateKeepsAPickNotYetSentUnlessTheValueChanged)
{
    struct Case {
        const wchar_t* update;
        int shown;
        std::size_t sent;
    };
    const Case cases[] = {
        {L"value='0'", 1, 1},
        {L"value='2'", 2, 0},
        {L"value='0' enabled='0'", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.update));
        model.sent.clear();
        Update(L"value='0' enabled='1'");
        Pick(1);
        Update(c.update);
        EXPECT_EQ(control->GetCurSel(), c.shown);
        Notify(CBN_CLOSEUP);
        ASSERT_EQ(model.sent.size(), c.sent);
        for (const auto& sent : model.sent) EXPECT_EQ(sent.text, L"1");
    }
}

TEST_F(CustomComboBox, AValueWithoutAChoiceCountsAnyPickAsChanged)
{
    Update(L"value='9'");
    SetFocus(control->m_hWnd);
    EXPECT_EQ(control->GetCurSel(), -1);
    Pick(0);
    Notify(CBN_CLOSEUP);
    ASSERT_EQ(model.sent.size(), 1u);
    EXPECT_EQ(model.sent[0].text, L"0");
}

}  // namespace
}  // namespace uicontrolstest
