// The text and packed-ASCII controls: what typed and pasted input becomes, what is sent and
// when (Enter, leaving the field), what an update from the DTM writes while the user types, a
// refusal, the validator's message, and the static text growing with its text.
#include <gtest/gtest.h>

#include "tests/ui/controls/EditFieldFixture.h"
#include "ui/controls/FdtPackedAsciiControl.h"
#include "ui/controls/FdtStaticTextControl.h"
#include "ui/controls/FdtTextControl.h"
#include "ui/controls/TextControlRows.h"
#include "ui/edit/Conversions.h"
#include "ui/shell/UIController.h"
#include "ui/shell/UIUtilities.h"

namespace uicontrolstest {
namespace {

template <class Control>
class TextFixture : public EditFieldFixture<Control> {
protected:
    // Control id 5 and tag 130 are what TextEditTable expects to find again in each event sent.
    TextFixture() : EditFieldFixture<Control>(5, L"130") {}
    // Moving the focus to the parent is how the tests leave the field. The base depends on the
    // template parameter, so its members are found only through this->.
    void Leave() { SetFocus(this->parent); }
    std::vector<std::wstring> SentTexts() const
    {
        // Keeps the order of sending and drops the rest of each event; tests that need the type or
        // the valid flag look at model.sent directly.
        std::vector<std::wstring> texts;
        for (const auto& s : this->model.sent) texts.push_back(s.text);
        return texts;
    }
};

using TextControl = TextFixture<CFdtTextControl>;
using PackedAsciiControl = TextFixture<CFdtPackedAsciiControl>;

// One edit of the user's from a value the DTM wrote: what is typed, how it ends, what is sent.
struct EditCase {
    const char* name;
    const wchar_t* typed;
    // EnterThenFocusLoss does both in that order, Nothing leaves the text uncommitted, and
    // NoticeAbove opens a message box over the field while it holds unsent text.
    enum End { EnterKey, FocusLoss, EnterThenFocusLoss, NoticeAbove, Nothing } end;
    std::vector<std::wstring> sent;
    const wchar_t* shown;
};

// Every row starts from the DTM's GAS with the caret behind it, so typing XY gives GASXY. An empty
// typed text stands for a user who enters the field and changes nothing.
const EditCase kEdits[] = {
    {"enter_sends_at_once", L"XY", EditCase::EnterKey, {L"GASXY"}, L"GASXY"},
    {"leaving_sends", L"Z", EditCase::FocusLoss, {L"GASZ"}, L"GASZ"},
    {"enter_then_leaving_sends_once", L"1", EditCase::EnterThenFocusLoss, {L"GAS1"}, L"GAS1"},
    {"leaving_unchanged_sends_nothing", L"", EditCase::FocusLoss, {}, L"GAS"},
    {"enter_unchanged_sends_nothing", L"", EditCase::EnterKey, {}, L"GAS"},
    {"typing_alone_sends_nothing", L"AB", EditCase::Nothing, {}, L"GASAB"},
    {"a_notice_above_sends_nothing", L"Q", EditCase::NoticeAbove, {}, L"GASQ"},
};

// The fixture itself takes no parameter, so the parameter interface is added here for TEST_P.
class TextEditTable : public TextControl, public testing::WithParamInterface<EditCase> {};

TEST_P(TextEditTable, TypedTextIsSentOnceWhenCommitted)
{
    const EditCase& c = GetParam();
    // The value has to be written before the field gets the focus, because an update leaves a
    // focused field alone.
    Update(L"value='GAS'");
    SetFocus(Edit());
    SendMessage(Edit(), EM_SETSEL, 3, 3);
    Type(c.typed);
    if (c.end == EditCase::EnterKey || c.end == EditCase::EnterThenFocusLoss) Enter();
    // EnterThenFocusLoss passes through both branches, Enter first. Its row still expects a single
    // entry: the commit by Enter must leave nothing for the focus loss to send.
    if (c.end == EditCase::FocusLoss || c.end == EditCase::EnterThenFocusLoss) Leave();
    if (c.end == EditCase::NoticeAbove) {
        ASSERT_EQ(quillon::test::NoticeAbove(parent), IDOK);
        // The DTM repeats its old value after the notice is closed. The typed Q was never
        // committed, so it has to survive this: GASQ is shown and nothing is sent.
        Update(L"value='GAS'");
    }
    EXPECT_EQ(SentTexts(), c.sent);
    EXPECT_EQ(Shown(), c.shown);
    // Rows that send nothing pass this loop without a check; the comparison of the sent texts
    // above covers them.
    for (const auto& s : model.sent) {
        EXPECT_EQ(s.type, UIEventType::TextDataSet);
        EXPECT_EQ(s.tag, L"130");
        EXPECT_EQ(s.controlId, 5);
    }
}

// The row's name becomes part of the test's name, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(TextControl, TextEditTable, testing::ValuesIn(kEdits),
                         [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// An update from the DTM while the field is in a given state: whether its value is written.
struct UpdateCase {
    const char* name;
    bool focused;
    bool typed;
    const wchar_t* extra;  // more attributes of the update
    const wchar_t* shown;
};

// Focus or unsent typing is enough to keep the field's text. The exception is a read-only field:
// the user cannot be editing it, so the new value is written in spite of the focus.
const UpdateCase kUpdates[] = {
    {"unfocused_takes_the_value", false, false, L"", L"NEW"},
    {"focused_keeps_the_field", true, false, L"", L"OLD"},
    {"focused_typing_stays", true, true, L"", L"OLDX"},
    {"typed_but_unsent_stays", false, true, L"", L"OLDX"},
    {"read_only_field_takes_the_value", true, false, L" enabled='0'", L"NEW"},
};

class TextUpdateTable : public TextControl, public testing::WithParamInterface<UpdateCase> {};

TEST_P(TextUpdateTable, AnUpdateNeverOverwritesWhatTheUserEdits)
{
    const UpdateCase& c = GetParam();
    // The extra attributes go into both updates, so the field is already read-only when it gets
    // the focus and stays so when NEW arrives.
    Update(std::wstring(L"value='OLD'") + c.extra);
    if (c.focused) SetFocus(Edit());
    SendMessage(Edit(), EM_SETSEL, 3, 3);
    if (c.typed) Type(L"X");
    Update(std::wstring(L"value='NEW'") + c.extra);
    EXPECT_EQ(Shown(), c.shown);
    // Nothing is committed in any row, so neither the typing nor the updates may send a value
    // back.
    EXPECT_TRUE(model.sent.empty());
}

INSTANTIATE_TEST_SUITE_P(TextControl, TextUpdateTable, testing::ValuesIn(kUpdates),
                         [](const testing::TestParamInfo<UpdateCase>& info) { return std::string(info.param.name); });

// The edit model answers the Enter commit with the DTM's new value: written although focused.
class AnsweringModel : public FakeEditModel {
public:
    // Not owned. The test must set it before the first commit, as the handler uses it without a
    // check.
    CFdtTextControl* control = nullptr;
    bool OnTextDataSet(CTextDataSetEvent& event) override
    {
        // The base records the event first, so the test can count what was sent.
        FakeEditModel::OnTextDataSet(event);
        // This runs inside the control's own commit: the update reaches the control before the
        // Enter handling has returned.
        control->Update(Element(L"<ControlData value='FROM DTM'/>"));
        return true;
    }
};

TEST_F(TextControl, AnUpdateDuringTheEnterCommitIsWrittenAndTheNextUpdateAfterLeaving)
{
    AnsweringModel answering;
    answering.control = control.get();
    // Replaces the fixture's model for this test only; the fixture's model records nothing until
    // it is put back.
    controller.SetEditModel(&answering);
    Update(L"value='A'");
    SetFocus(Edit());
    Type(L"B");
    Enter();
    // The field still has the focus, which would normally keep AB in place. During a commit the
    // DTM's answer wins over it.
    EXPECT_EQ(Shown(), L"FROM DTM");
    // The answer also ends the Modified state, since field and DTM now agree.
    EXPECT_EQ(control->GetStateKind(), FdtControlState::None);
    Leave();
    EXPECT_EQ(answering.sent.size(), 1u);  // leaving after it sends nothing more
    // The answering model is local and dies before the fixture's controller, so the controller
    // must not keep pointing to it.
    controller.SetEditModel(&model);
}

TEST_F(TextControl, ARefusalShowsTheDtmsMessageUntilTheDtmsValueReplacesTheText)
{
    Update(L"value='QUILLON'");
    // Set after the first update, so the refusal concerns only the text committed by Enter.
    model.refusal = L"Descriptor too long";
    SetFocus(Edit());
    // The value has seven characters, so position 7 is its end and X is appended.
    SendMessage(Edit(), EM_SETSEL, 7, 7);
    Type(L"X");
    Enter();
    EXPECT_EQ(SentTexts(), std::vector<std::wstring>{L"QUILLONX"});
    EXPECT_EQ(Shown(), L"QUILLONX");
    EXPECT_EQ(control->GetStateKind(), FdtControlState::SemanticError);
    // The message is looked up under the state icon's window: the refusal appears as that icon's
    // tooltip.
    EXPECT_EQ(view->tooltips[control->GetStateIconWindow()], L"Descriptor too long");
    // A refresh while the user is still in the field: the refused text never stands as accepted.
    Update(L"value='QUILLON'");
    EXPECT_EQ(Shown(), L"QUILLONX");
    EXPECT_EQ(control->GetStateKind(), FdtControlState::SemanticError);
    Leave();
    // Leaving does not send the refused text a second time; the count stays at the one entry from
    // Enter.
    EXPECT_EQ(model.sent.size(), 1u);
    // The same update as before, now without the focus. The text has been sent, so it no longer
    // counts as unsent typing and the DTM's value replaces it, which also clears the error.
    Update(L"value='QUILLON'");
    EXPECT_EQ(Shown(), L"QUILLON");
    EXPECT_EQ(control->GetStateKind(), FdtControlState::None);
}

TEST_F(TextControl, ATextTheValidatorRefusesIsSentInvalidWithItsMessage)
{
    control->Update(
        Element(L"<ControlData value='5' valueType='EInt8'><Validator type='numericRange' min='0' max='10'/>"
                L"</ControlData>"));
    SetFocus(Edit());
    SendMessage(Edit(), EM_SETSEL, 1, 1);
    // Typing 0 behind the 5 gives 50, above the validator's maximum of 10.
    Type(L"0");
    Enter();
    // Stops the test if nothing was sent, because the next line reads the first entry.
    ASSERT_EQ(SentTexts(), std::vector<std::wstring>{L"50"});
    // The validator does not hold the text back: it is sent, marked invalid, and the control shows
    // the error itself.
    EXPECT_FALSE(model.sent[0].valid);
    EXPECT_EQ(control->GetStateKind(), FdtControlState::SemanticError);
    EXPECT_FALSE(control->Validate());
    // Selects both characters of 50, so the 7 replaces them and the text is back in range.
    SendMessage(Edit(), EM_SETSEL, 0, 2);
    Type(L"7");
    Enter();
    ASSERT_EQ(SentTexts(), (std::vector<std::wstring>{L"50", L"7"}));
    EXPECT_TRUE(model.sent[1].valid);
    EXPECT_EQ(control->GetStateKind(), FdtControlState::Modified);  // until the DTM's value comes
}

TEST_F(TextControl, TheViewDataSetsLengthVisibilityUnitAndLabel)
{
    // Seven characters against a length of 5: the value is cut to ABCDE, and the caret is then
    // expected behind the fifth character.
    Update(L"value='ABCDEFG' label='Descriptor' unit='chars' stringLength='5'");
    EXPECT_EQ(Shown(), L"ABCDE");
    DWORD start = 0;
    DWORD end = 0;
    SendMessage(Edit(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 5u);
    EXPECT_EQ(end, 5u);
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(control->GetLabelWindow()), L"Descriptor");
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(control->GetUnitWindow()), L"chars");
    Update(L"visible='0'");
    // The style bit is read directly because IsWindowVisible would also depend on the parents
    // being visible.
    for (HWND window : {Edit(), control->GetLabelWindow(), control->GetUnitWindow(), control->GetStateIconWindow()})
        EXPECT_FALSE(GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE);
    Update(L"enabled='0'");
    // A disabled text field is made read-only instead of having its window disabled.
    EXPECT_TRUE(GetWindowLongW(Edit(), GWL_STYLE) & ES_READONLY);
    EXPECT_TRUE(IsWindowEnabled(Edit()));  // still selectable and copyable
    Update(L"available='0'");
    EXPECT_EQ(control->GetStateKind(), FdtControlState::NotAvailable);
    control->Update(XmlNode());  // swallowed
}

TEST_F(TextControl, ModifiedStateWhileTypingAndAZeroLengthTakesNoTyping)
{
    Update(L"value='A'");
    Type(L"B");
    // Stands for the parent's part: an edit reports EN_CHANGE to its parent, which reflects it to
    // the control as OCM_COMMAND.
    SendMessage(Edit(), OCM_COMMAND, MAKEWPARAM(0, EN_CHANGE), reinterpret_cast<LPARAM>(Edit()));
    EXPECT_EQ(control->GetStateKind(), FdtControlState::Modified);
    // To a plain edit a limit of 0 means the largest possible length, so passing the number on is
    // not enough; the C typed next must be refused.
    Update(L"value='' stringLength='0'");
    Type(L"C");
    EXPECT_EQ(Shown(), L"");
}

// Characters typed into the packed-ASCII field: what the field then holds.
struct CharacterCase {
    const char* name;
    wchar_t typed;
    const wchar_t* shown;
};

// The set is the codes 32 to 95. Letters from 97 to 122 fold to capitals and so get in; 96 and 123
// to 127 have no capital and are refused, as are the tab below 32 and everything above 127.
const CharacterCase kCharacters[] = {
    {"capital", L'A', L"A"},       {"lower_case_becomes_capital", L'q', L"Q"},
    {"digit", L'7', L"7"},         {"space", L' ', L" "},
    {"underscore", L'_', L"_"},    {"at_sign", L'@', L"@"},
    {"grave_accent", L'`', L""},   {"opening_brace", L'{', L""},
    {"closing_brace", L'}', L""},  {"bar", L'|', L""},
    {"tilde", L'~', L""},          {"delete", wchar_t(127), L""},
    {"above_127", L'\u00e9', L""}, {"tab", L'\t', L""},
    {"euro", L'\u20ac', L""},
};

class PackedAsciiTable : public PackedAsciiControl, public testing::WithParamInterface<CharacterCase> {};

TEST_P(PackedAsciiTable, OnlyThePackedSetIsTyped)
{
    // Each row has its own fixture, so the field is empty before this one character.
    SendMessage(Edit(), WM_CHAR, GetParam().typed, 0);
    EXPECT_EQ(Shown(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(PackedAsciiControl, PackedAsciiTable, testing::ValuesIn(kCharacters),
                         [](const testing::TestParamInfo<CharacterCase>& info) {
                             return std::string(info.param.name);
                         });

struct PasteCase {
    const char* name;
    const wchar_t* clipboard;
    const wchar_t* shown;
};

// A paste follows the same character rule as typing but is judged as a whole: GAS~DET leaves the
// field empty, not with GAS or GASDET.
const PasteCase kPastes[] = {
    {"allowed_text_in_capitals", L"gas det 2", L"GAS DET 2"},
    {"one_refused_character_refuses_all", L"GAS~DET", L""},
    {"text_above_127_refused", L"\u00c4RGER", L""},
};

class PackedAsciiPasteTable : public PackedAsciiControl, public testing::WithParamInterface<PasteCase> {};

TEST_P(PackedAsciiPasteTable, APasteGoesWholeOrNotAtAll)
{
    PutOnClipboard(GetParam().clipboard);
    // The field reads the clipboard when this message arrives, so the text has to be there first.
    SendMessage(Edit(), WM_PASTE, 0, 0);
    EXPECT_EQ(Shown(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(PackedAsciiControl, PackedAsciiPasteTable, testing::ValuesIn(kPastes),
                         [](const testing::TestParamInfo<PasteCase>& info) { return std::string(info.param.name); });

TEST_F(PackedAsciiControl, LowerCaseIsSentAsCapitalsAndTheKindIsNamed)
{
    EXPECT_EQ(control->GetTypeName(), L"FdtPackedAsciiControl");
    Update(L"value=''");
    SetFocus(Edit());
    Type(L"tag 2");
    Enter();
    EXPECT_EQ(SentTexts(), std::vector<std::wstring>{L"TAG 2"});
    // Backspace arrives as a character too, with code 8. It lies outside the packed set, and
    // refusing it would stop the user from deleting.
    EXPECT_TRUE(CFdtPackedAsciiControl::IsAllowed(8));  // backspace reaches the field
}

// A dialog's own windows taken over: the edit is routed through the control while attached and
// gets its own procedure back when the control goes; the dialog's windows stay.
TEST_F(TextControl, AttachedWindowsStayTheDialogsAndTheEditGetsItsProcedureBack)
{
    const HWND label = Make(WC_STATIC, 0, RECT{0, 0, 60, 20});
    const HWND edit = Make(WC_EDIT, ES_READONLY, RECT{70, 0, 170, 20});
    // Taken before attaching; the last comparison needs it to tell that the edit got exactly this
    // procedure back.
    const auto before = GetWindowLongPtrW(edit, GWLP_WNDPROC);
    {
        CFdtPackedAsciiControl attached(9, view.get(), &controller);
        // Set before the windows are attached; the limit read from the edit below shows that
        // attaching applies it.
        attached.SetStringLength(3);
        // A dialog need not have every window; the two it lacks are passed as null.
        attached.AttachWindows(label, nullptr, edit, nullptr);
        EXPECT_TRUE(attached.IsAttached());
        EXPECT_TRUE(attached.IsDisabledByLayout());  // a read-only edit stays so
        EXPECT_NE(GetWindowLongPtrW(edit, GWLP_WNDPROC), before);
        const auto style = static_cast<DWORD>(GetWindowLongW(edit, GWL_STYLE));
        EXPECT_TRUE(style & ES_UPPERCASE);
        EXPECT_TRUE(style & ES_AUTOHSCROLL);
        // A static window reports clicks to its parent only with this style.
        EXPECT_TRUE(GetWindowLongW(label, GWL_STYLE) & SS_NOTIFY);
        EXPECT_EQ(SendMessage(edit, EM_GETLIMITTEXT, 0, 0), 3);
        attached.SetLabelText(L"PIN");
        EXPECT_EQ(CFdtControlBase::GetWindowTextOf(label), L"PIN");
        // The edit's own limit holds for typing, not for text set by the program, so the control
        // has to cut ABCDE to three characters itself.
        attached.Update(Element(L"<ControlData value='ABCDE' stringLength='3'/>"));
        EXPECT_EQ(CFdtControlBase::GetWindowTextOf(edit), L"ABC");
    }
    EXPECT_TRUE(IsWindow(label));
    EXPECT_TRUE(IsWindow(edit));
    // The control is gone at the end of the block above. Had its procedure stayed, the next
    // message to the edit would run into a destroyed object.
    EXPECT_EQ(GetWindowLongPtrW(edit, GWLP_WNDPROC), before);
    // The windows belong to the test, which therefore destroys them.
    DestroyWindow(edit);
    DestroyWindow(label);
}

// The platform's edit commands on the field.
TEST_F(TextControl, TheStandardEditCommandsWorkOnTheField)
{
    Update(L"value='GAS DETECTOR'");
    control->SelectAll();
    control->Copy();
    // Clearing must leave the clipboard alone, as the Paste below relies on what Copy put there.
    control->ClearAll();
    EXPECT_EQ(Shown(), L"");
    control->Paste();
    EXPECT_EQ(Shown(), L"GAS DETECTOR");
    // Positions 3 to 12 are the space and DETECTOR, so cutting them leaves GAS.
    SendMessage(Edit(), EM_SETSEL, 3, 12);
    control->Cut();
    EXPECT_EQ(Shown(), L"GAS");
    control->SelectAll();
    control->Clear();
    EXPECT_EQ(Shown(), L"");
}

// The creation row of the text kinds: password, length with auto-size, upper case, layout
// disabling, validator.
TEST_F(TextControl, TheRowBuildsTheFieldFromItsElement)
{
    const XmlNode element = Element(
        L"<FdtPackedAsciiControl tag='130' label='PIN' isPassword='1' stringLength='30' autoSize='1' enabled='0'>"
        L"<Validator type='numericRange' min='0' max='9'/></FdtPackedAsciiControl>");
    // Names the groups of attributes the reader takes from the element for this kind.
    const unsigned reads = ElementReads::Size | ElementReads::Lines | ElementReads::Help | ElementReads::StringLength |
                           ElementReads::Unit | ElementReads::Password;
    auto built = BuildTextControl(L"FdtPackedAsciiControl", ReadElementLayout(element, reads),
                                  BuildContext{view.get(), &controller});
    // A cast to a reference throws on a wrong type, so the test fails here instead of going on
    // with a null pointer.
    auto& field = dynamic_cast<CFdtPackedAsciiControl&>(*built);
    const auto style = static_cast<DWORD>(GetWindowLongW(field.GetValueWindow(), GWL_STYLE));
    EXPECT_TRUE(style & ES_PASSWORD);
    EXPECT_TRUE(style & ES_UPPERCASE);
    EXPECT_TRUE(style & ES_READONLY);
    EXPECT_TRUE(field.IsDisabledByLayout());
    EXPECT_EQ(SendMessage(field.GetValueWindow(), EM_GETLIMITTEXT, 0, 0), 30);
    RECT r{};
    GetWindowRect(field.GetValueWindow(), &r);
    // With auto-size the field has room for 30 of the wide letter W plus 6 pixels, but is never
    // narrower than 150.
    const int wide = MeasureTextWidth(parent, L"W", static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))) * 30 + 6;
    EXPECT_EQ(r.right - r.left, std::max(150, wide));
    EXPECT_NE(field.GetValidator(), nullptr);
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(field.GetLabelWindow()), L"PIN");
    EXPECT_EQ(field.GetTag(), L"130");
}

// The static text, 400 pixels wide: as many lines high as its text's width takes, at least 24
// pixels.
class StaticTextControl : public quillon::test::CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        view = std::make_unique<RecordingView>(parent);
        // The static text is built without a controller.
        control = std::make_unique<CFdtStaticTextControl>(9, view.get(), nullptr);
        control->Create();
    }
    void TearDown() override
    {
        control.reset();
        CountedControls::TearDown();
    }
    int Height() const
    {
        int width = 0;
        int height = 0;
        control->GetSize(width, height);
        // Checked at every height reading, so the text may only make the control higher, never
        // wider.
        EXPECT_EQ(width, 400);
        return height;
    }
    std::unique_ptr<RecordingView> view;
    std::unique_ptr<CFdtStaticTextControl> control;
};

TEST_F(StaticTextControl, GrowsByWholeLinesWithItsText)
{
    const int lineHeight = MeasureTextHeight(parent, L"Apply gas");
    ASSERT_GT(lineHeight, 0);
    EXPECT_EQ(Height(), 24);
    control->SetText(L"");
    // Empty text still takes one line: 0 / 400 + 1.
    EXPECT_EQ(Height(), std::max(24, lineHeight));
    std::wstring text;
    while (MeasureTextWidth(parent, text) < 900) text += L"Apply the test gas now. ";
    const int width = MeasureTextWidth(parent, text);
    control->Update(Element(L"<ControlData label='" + text + L"'/>"));
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(control->GetWindow()), text);
    // The text is at least 900 pixels wide here, so 900 / 400 + 1 gives three lines or more. The
    // count comes from the width alone, not from where words break.
    EXPECT_EQ(Height(), std::max(24, (width / 400 + 1) * lineHeight));
    EXPECT_GE(Height(), 3 * lineHeight);
    control->Move(10, 30);
    int x = 0;
    int y = 0;
    control->GetPosition(x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 30);
    control->Update(Element(L"<ControlData/>"));  // no label: the text stays
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(control->GetWindow()), text);
    EXPECT_EQ(control->GetTypeName(), L"FdtStaticTextControl");
    EXPECT_NE(control->GetFont(), nullptr);
}

}  // namespace
}  // namespace uicontrolstest
