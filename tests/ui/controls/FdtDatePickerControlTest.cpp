// The date-picker control: the dates it shows from the DTM (a date that cannot be read or that
// no calendar has shows as no date, in error), when it sends a changed date, an update while
// the user edits, a disabled picker, and the DTM's refusal.
#include <gtest/gtest.h>

#include "platform/com/ComError.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/controls/ControlsTestDoubles.h"
#include "tests/ui/controls/FakeEditModel.h"
#include "ui/controls/FdtDatePickerControl.h"
#include "ui/shell/UIController.h"

namespace uicontrolstest {
namespace {

// These tests drive a real date picker on a test parent window and watch both ends of it: the date
// and state it shows, and the texts that reach a fake edit model. Data comes in as ControlData
// attributes through Update, and a user's change comes in as the notifications and focus moves
// Windows would deliver. A picked day is held back until the calendar closes, the picker loses the
// focus or Enter is released, so a row has to pick first and finish second. The table tests reuse
// one control for their rows, so state carries over from row to row.
class DatePickerControl : public quillon::test::CountedControls {
public:  // the table's steps act on the fixture
    void SetUp() override
    {
        CountedControls::SetUp();
        view = std::make_unique<RecordingView>(parent);
        // The model has to be connected before a test acts on the picker: it records what is sent,
        // supplies a refusal and decides whether editing is allowed.
        controller.SetEditModel(&model);
        control = std::make_unique<CFdtDatePickerControl>(5, view.get(), &controller, false, false);
        control->Create();
        control->SetTag(L"P_131");
    }
    void TearDown() override
    {
        // The control holds plain pointers to the view and the controller and sits on the base
        // fixture's parent window, so it goes first, while these still exist.
        control.reset();
        CountedControls::TearDown();
    }
    void Update(const std::wstring& attributes) { control->Update(Element(L"<ControlData " + attributes + L"/>")); }
    // An absent date becomes the text "no date", which no formatted date can equal, so one string
    // comparison covers both outcomes.
    std::wstring Shown() const
    {
        const auto date = control->GetDate();
        return date ? CFdtDatePickerControl::FormatDate(*date) : L"no date";
    }
    // The user picks a day: the picker takes it and tells its parent, which reflects it.
    void Pick(WORD year, WORD month, WORD day)
    {
        NMDATETIMECHANGE change;
        change.nmhdr = {control->m_hWnd, 0, DTN_DATETIMECHANGE};
        change.st.wYear = year;
        change.st.wMonth = month;
        change.st.wDay = day;
        SendMessage(control->m_hWnd, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&change.st));
        SendMessage(control->m_hWnd, OCM_NOTIFY, 0, reinterpret_cast<LPARAM>(&change));
    }
    // DTN_CLOSEUP is what completes an edit here; Pick alone leaves the new day pending and sends
    // nothing.
    void CloseCalendar()
    {
        NMHDR header{control->m_hWnd, 0, DTN_CLOSEUP};
        SendMessage(control->m_hWnd, OCM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
    }
    HWND Parent() const { return parent; }
    // The texts keep the order of sending and any repeats, so comparing the whole vector also
    // catches a date that was sent twice.
    std::vector<std::wstring> SentTexts() const
    {
        std::vector<std::wstring> texts;
        for (const auto& sent : model.sent) texts.push_back(sent.text);
        return texts;
    }

    FakeEditModel model;
    CUIController controller;
    std::unique_ptr<RecordingView> view;
    std::unique_ptr<CFdtDatePickerControl> control;
};

TEST_F(DatePickerControl, DatesFromTheDtm)
{
    struct Case {
        const wchar_t* attributes;
        const wchar_t* shown;
        int kind;
    };
    const Case cases[] = {
        {L"value='2014-05-22'", L"2014-05-22", FdtControlState::None},
        {L"value='2014-02-30'", L"no date", FdtControlState::SemanticError},  // no such day
        {L"value='2014-05-22' modified='1'", L"2014-05-22", FdtControlState::Modified},
        {L"value='22.05.2014'", L"no date", FdtControlState::SemanticError},  // another form
        {L"value='2024-02-29'", L"2024-02-29", FdtControlState::None},
        {L"value='1900-00-00'", L"no date", FdtControlState::SemanticError},  // an empty device date
        {L"value=''", L"no date", FdtControlState::SemanticError},
        {L"label='Date'", L"no date", FdtControlState::SemanticError},  // no value: the last one stays
        {L"value='2155-12-31' semanticError='Not in use'", L"2155-12-31", FdtControlState::SemanticError},
        {L"value='2014-05-22' available='0'", L"2014-05-22", FdtControlState::NotAvailable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(WideToUtf8(c.attributes));
        Update(c.attributes);
        EXPECT_EQ(Shown(), c.shown);
        EXPECT_EQ(control->GetStateKind(), c.kind);
        // A date set by an update is not the user's change, even when the DTM marks it as modified
        // or faulty.
        EXPECT_FALSE(control->IsChanged());
    }
    // A row with a valid date ran last, so this update has to bring the error back with a text
    // that quotes the rejected value.
    Update(L"value='1900-00-00'");
    EXPECT_EQ(control->GetSemanticErrorText(), L"The date '1900-00-00' is no valid date.");
    EXPECT_EQ(view->tooltips[control->GetStateIconWindow()], control->GetSemanticErrorText());
    // The label was set by one row of the table; the later updates carry no label attribute and
    // leave it alone.
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(control->GetLabelWindow()), L"Date");
    EXPECT_TRUE(model.sent.empty()) << "an update sends nothing";
    // A node that holds nothing makes this control throw, whereas the float bar and the LED
    // control swallow the same input.
    EXPECT_THROW(control->Update(XmlNode()), _com_error);
}

TEST_F(DatePickerControl, AChangedDateIsSentOnceAsText)
{
    struct Case {
        const char* what;
        // The steps are lambdas without captures, stored as plain function pointers, so the
        // fixture has to be handed in as the argument.
        void (*act)(DatePickerControl&);
        std::vector<std::wstring> sent;
    };
    const Case cases[] = {
        {"a new day, calendar closed",
         [](DatePickerControl& t) {
             t.Pick(2014, 5, 23);
             t.CloseCalendar();
         },
         {L"2014-05-23"}},
        {"closed without a change", [](DatePickerControl& t) { t.CloseCalendar(); }, {}},
        {"back to the shown day",
         [](DatePickerControl& t) {
             t.Pick(2014, 6, 1);
             // What counts is the difference from the date last shown by the DTM, not the number
             // of picks: 1 June is pending, then 22 May equals the shown day and closing finds
             // nothing to send.
             t.Pick(2014, 5, 22);
             t.CloseCalendar();
         },
         {}},
        {"closed twice",
         [](DatePickerControl& t) {
             t.Pick(2015, 1, 2);
             t.CloseCalendar();
             // The first close sends 2015-01-02 and ends the change, so the second close has
             // nothing left to send.
             t.CloseCalendar();
         },
         {L"2015-01-02"}},
        {"left after a change",
         [](DatePickerControl& t) {
             // The picker needs the focus first, since the send is triggered by losing it to the
             // parent; the calendar is not closed in this row.
             SetFocus(t.control->m_hWnd);
             t.Pick(2014, 5, 21);
             SetFocus(t.Parent());
         },
         {L"2014-05-21"}},
        {"a notice above after a change",
         [](DatePickerControl& t) {
             SetFocus(t.control->m_hWnd);
             t.Pick(2014, 5, 20);
             // A notice above the parent does not count as leaving the picker: nothing is sent,
             // and the update after it must not replace the pending 2014-05-20. A failed ASSERT
             // here returns from the lambda only, so the checks in the loop still run.
             ASSERT_EQ(quillon::test::NoticeAbove(t.Parent()), IDOK);
             t.Update(L"value='2014-05-22'");
             EXPECT_EQ(t.Shown(), L"2014-05-20");
         },
         {}},
        {"Enter after a change",
         [](DatePickerControl& t) {
             // The row before leaves its edit open, so the update at the start of this row may
             // find 2014-05-20 still protected. The 24th differs from both that day and the 22nd,
             // so it is a change either way.
             t.Pick(2014, 5, 24);
             SendMessage(t.control->m_hWnd, WM_KEYUP, VK_RETURN, 0);
             // A second Enter repeats nothing, because the first one already sent the date and
             // ended the change.
             SendMessage(t.control->m_hWnd, WM_KEYUP, VK_RETURN, 0);
         },
         {L"2014-05-24"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Update(L"value='2014-05-22'");
        // The update sets the reference day for the row, then the list is emptied so that sends of
        // the previous row are not counted.
        model.sent.clear();
        c.act(*this);
        EXPECT_EQ(SentTexts(), c.sent);
        for (const auto& sent : model.sent) {
            EXPECT_EQ(sent.type, UIEventType::GenericSet);
            EXPECT_EQ(sent.tag, L"P_131");
            EXPECT_EQ(sent.controlId, 5);
        }
    }
}

TEST_F(DatePickerControl, AnUpdateNeverOverwritesTheDateTheUserEdits)
{
    Update(L"value='2014-05-22'");
    SetFocus(control->m_hWnd);
    // The protection depends on the focus; without it the update below would rightly replace the
    // date and the test would show nothing about editing.
    ASSERT_TRUE(control->HasFocus());
    Pick(2014, 5, 30);
    Update(L"value='2020-01-01'");
    EXPECT_EQ(Shown(), L"2014-05-30");
    EXPECT_TRUE(control->IsChanged());
    SetFocus(parent);  // leaving sends the user's date
    EXPECT_EQ(SentTexts(), std::vector<std::wstring>{L"2014-05-30"});
    // The same update that was held off before now takes effect, because leaving the picker sent
    // the date and closed the edit.
    Update(L"value='2020-01-01'");
    EXPECT_EQ(Shown(), L"2020-01-01");
    // Focused but not enabled: the DTM's date is shown.
    Update(L"value='2020-01-01' enabled='0'");
    SetFocus(control->m_hWnd);
    Update(L"value='2021-03-04' enabled='0'");
    EXPECT_EQ(Shown(), L"2021-03-04");
}

TEST_F(DatePickerControl, ADisabledPickerKeepsNoChange)
{
    Update(L"value='2014-05-22' enabled='0'");
    model.sent.clear();
    // The native picker accepts the day even though the control is disabled, so the control must
    // refuse to record it as a change and restore the old day at close.
    Pick(2019, 9, 9);
    EXPECT_FALSE(control->IsChanged());
    CloseCalendar();
    EXPECT_EQ(Shown(), L"2014-05-22") << "put back when the calendar closes";
    for (UINT message : {WM_KEYDOWN, WM_CHAR, WM_KEYUP})
        EXPECT_EQ(SendMessage(control->m_hWnd, message, VK_RETURN, 0), 0);
    EXPECT_TRUE(model.sent.empty());
    // The controller that allows no editing disables it as well.
    Update(L"value='2014-05-22'");
    // No update follows this switch, so the picker has to ask for the permission when the user
    // acts and not rely on what it learned at the last update.
    model.editAllowed = false;
    Pick(2019, 9, 9);
    CloseCalendar();
    EXPECT_EQ(Shown(), L"2014-05-22");
    EXPECT_TRUE(model.sent.empty());
}

TEST_F(DatePickerControl, TheDtmsRefusalShowsWithItsMessage)
{
    Update(L"value='2014-05-22'");
    // The date is sent before the answer is known, so it appears among the sent texts although it
    // is refused; the error then shows without a further update from the DTM.
    model.refusal = L"The year is out of range.";
    Pick(2200, 1, 1);
    CloseCalendar();
    EXPECT_EQ(SentTexts(), std::vector<std::wstring>{L"2200-01-01"});
    EXPECT_EQ(control->GetStateKind(), FdtControlState::SemanticError);
    EXPECT_EQ(control->GetSemanticErrorText(), model.refusal);
    EXPECT_EQ(view->tooltips[control->GetStateIconWindow()], model.refusal);
}

TEST_F(DatePickerControl, ParsingAndLayout)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* parsed;
    };
    // An empty expected text stands for no date. Single digits are accepted and come back padded,
    // 2014-5-2 as 2014-05-02, while 1600-01-01 is rejected although it is a calendar day; the
    // years of a Windows SYSTEMTIME begin at 1601.
    for (const Case& c : {Case{L"2014-05-22", L"2014-05-22"}, Case{L"2014-5-2", L"2014-05-02"},
                          Case{L"2014-02-30", L""}, Case{L"2014-13-01", L""}, Case{L"1600-01-01", L""},
                          Case{L"22.05.2014", L""}, Case{L"", L""}, Case{L"2014-05", L""}}) {
        const auto date = CFdtDatePickerControl::ParseDate(c.text);
        EXPECT_EQ(date ? CFdtDatePickerControl::FormatDate(*date) : L"", c.parsed) << WideToUtf8(c.text);
    }
    int width = 0;
    int height = 0;
    control->GetSize(width, height);
    EXPECT_EQ(width, 160 + 16 + 10 + 150);
    EXPECT_EQ(height, 32);
    control->Move(20, 40);
    int x = 0;
    int y = 0;
    control->GetPosition(x, y);
    EXPECT_EQ(x, 20);
    EXPECT_EQ(y, 40);
    EXPECT_EQ(control->GetTypeName(), L"FdtDatePickerControl");
}

}  // namespace
}  // namespace uicontrolstest
