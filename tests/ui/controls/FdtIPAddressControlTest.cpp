// The IP-address control: the addresses it shows from the DTM, when it sends the address, and
// a refusal shown as a semantic error.
#include <gtest/gtest.h>

#include "platform/com/ComError.h"
#include "platform/ui/UserInterface.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/controls/ControlsTestDoubles.h"
#include "tests/ui/controls/EditFieldFixture.h"
#include "tests/ui/controls/FakeEditModel.h"
#include "ui/controls/FdtIPAddressControl.h"
#include "ui/shell/UIController.h"

namespace uicontrolstest {
namespace {

// The tests feed addresses to a real four-field IP control and check what it shows and what
// reaches the fake edit model. An update writes the whole address, while typing changes one field
// and stays pending until the focus leaves the control as a whole or Enter is released. Moves
// between the four fields belong to the same edit and send nothing. The paste tests build on the
// same fixture and run once for each way of pasting.
class IPAddressControl : public quillon::test::CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        view = std::make_unique<RecordingView>(parent);
        controller.SetEditModel(&model);
        control = std::make_unique<CFdtIPAddressControl>(5, view.get(), &controller, false, false);
        control->Create();
        control->SetTag(L"Gateway");
    }
    void TearDown() override
    {
        control.reset();
        CountedControls::TearDown();
    }
    void Update(const std::wstring& attributes) { control->Update(Element(L"<ControlData " + attributes + L"/>")); }
    // The text is written straight into the field's edit window, so this needs no focus and sends
    // nothing by itself.
    void Type(int field, const wchar_t* text) { SetWindowTextW(control->GetField(field), text); }
    // The focus has to move before the notification is sent: the message is the same for each
    // target, so the control can tell a move between fields from a real exit only by where the
    // focus is now. The message names the last field, whichever one was left.
    void LeaveTo(HWND window)
    {
        SetFocus(window);
        SendMessage(control->m_hWnd, WM_COMMAND, MAKEWPARAM(0, EN_KILLFOCUS),
                    reinterpret_cast<LPARAM>(control->GetField(3)));
    }

    FakeEditModel model;
    CUIController controller;
    std::unique_ptr<RecordingView> view;
    std::unique_ptr<CFdtIPAddressControl> control;
};

TEST_F(IPAddressControl, AddressesFromTheDtm)
{
    for (int i = 0; i < 4; ++i) EXPECT_NE(control->GetField(i), nullptr) << i;
    struct Case {
        const wchar_t* value;
        const wchar_t* shown;
    };
    for (const Case& c :
         {Case{L"192.168.0.254", L"192.168.0.254"}, Case{L"10.0.0", L"0.0.0.0"}, Case{L"10.0.256.1", L"0.0.0.0"},
          Case{L"10.a.0.1", L"0.0.0.0"}, Case{L"10..0.1", L"0.0.0.0"}, Case{L"1.2.3.4.5", L"0.0.0.0"}}) {
        Update(std::wstring(L"value='") + c.value + L"'");
        EXPECT_EQ(control->GetAddressText(), c.shown) << WideToUtf8(c.value);
    }
    Update(L"label='Gateway'");  // no value
    EXPECT_EQ(control->GetAddressText(), L"0.0.0.0");
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(control->GetLabelWindow()), L"Gateway");
    EXPECT_TRUE(model.sent.empty());
    EXPECT_THROW(control->Update(XmlNode()), _com_error);
}

TEST_F(IPAddressControl, LeavingSendsAChangedAddressAndEnterAlways)
{
    Update(L"value='10.0.0.1'");
    SetFocus(control->GetField(0));
    LeaveTo(control->GetField(1));  // to another field: nothing
    LeaveTo(parent);                // unchanged: nothing
    EXPECT_TRUE(model.sent.empty());
    Type(3, L"7");
    LeaveTo(control->GetField(0));
    EXPECT_TRUE(model.sent.empty());
    LeaveTo(parent);
    ASSERT_EQ(model.sent.size(), 1u);
    EXPECT_EQ(model.sent[0].type, UIEventType::TextDataSet);
    EXPECT_EQ(model.sent[0].text, L"10.0.0.7");
    EXPECT_EQ(model.sent[0].tag, L"Gateway");
    SendMessage(control->GetField(2), WM_KEYUP, VK_RETURN, 0);  // Enter: also unchanged
    EXPECT_EQ(model.sent.size(), 2u);

    // The refusal text is the model's answer to the next send, so the error appears straight after
    // Enter without an update.
    model.refusal = L"Address not reachable";
    SendMessage(control->GetField(2), WM_KEYUP, VK_RETURN, 0);
    EXPECT_EQ(control->GetStateKind(), FdtControlState::SemanticError);
    EXPECT_EQ(view->tooltips[control->GetStateIconWindow()], L"Address not reachable");
}

TEST_F(IPAddressControl, AnUpdateWhileAFieldHasTheFocusReplacesTheAddressQuietly)
{
    SetFocus(control->GetField(1));
    // Unlike the date picker, this control lets an update replace the address while one of its
    // fields has the focus, and writing the fields must not be taken for typing and sent back.
    Update(L"value='1.2.3.4' modified='1'");
    EXPECT_EQ(control->GetAddressText(), L"1.2.3.4");
    EXPECT_EQ(control->GetStateKind(), FdtControlState::Modified);
    Update(L"value='1.2.3.4' enabled='0'");
    EXPECT_FALSE(IsWindowEnabled(control->m_hWnd));
    EXPECT_TRUE(model.sent.empty());
}

struct PasteCase {
    const char* name;
    bool byKeys;  // Shift+Insert as a person pastes; else the paste message itself
};

// The parameter comes in through WithParamInterface because the fixture already derives from a
// test class; TestWithParam would add a second one.
class IPAddressPaste : public IPAddressControl, public testing::WithParamInterface<PasteCase> {
protected:
    void Paste(HWND field)
    {
        SetFocus(field);
        // Selecting the whole text means an accepted paste would replace it, so field 1 would read
        // 99 and not a mixture with its 2.
        SendMessage(field, EM_SETSEL, 0, -1);
        if (GetParam().byKeys) {
            ASSERT_TRUE(quillon::ui::SimulateKey(field, VK_INSERT, 0, true));
            // The simulated keys wait in the message queue until it is pumped, while the WM_PASTE
            // below is handled before SendMessage returns.
            quillon::test::PumpPending();
        } else {
            SendMessage(field, WM_PASTE, 0, 0);
        }
    }
};

// A field takes no paste, though the clipboard holds a number that a plain edit field takes.
TEST_P(IPAddressPaste, AFieldRefusesWhatTheClipboardHolds)
{
    Update(L"value='1.2.3.4'");
    // 99 lies within 0 to 255, so a refusal cannot be put down to the range of the field.
    PutOnClipboard(L"99");
    Paste(control->GetField(1));
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(control->GetField(1)), L"2");
    EXPECT_EQ(control->GetAddressText(), L"1.2.3.4");
    const HWND plain = Make(WC_EDIT, 0, RECT{0, 60, 80, 80});
    Paste(plain);
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(plain), L"99") << "the clipboard holds the number";
    DestroyWindow(plain);
    EXPECT_TRUE(model.sent.empty());
}

// The last argument turns each case name into part of the test name, so names may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(IPAddressControl, IPAddressPaste,
                         testing::Values(PasteCase{"paste_message", false}, PasteCase{"shift_insert", true}),
                         [](const testing::TestParamInfo<PasteCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace uicontrolstest
