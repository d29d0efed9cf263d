// The parameter controls against the real Quillon DTM, online to the simulated device: each
// kind is built from its layout element, shows the ControlData the DTM writes for a parameter
// of its kind, sends the user's input to the DTM, takes a DTM update while it has the focus,
// and shows the DTM's refusal. The edit model's value travel is not built yet: a small model
// here hands the events to the DTM's parameter access as that travel will. The test writes one
// table row per kind and a picture of all kinds showing the device's values.
#include <fstream>

#include "platform/ui/Buttons.h"
#include "platform/ui/UserInterface.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/controls/ControlsTestDoubles.h"
#include "tests/ui/controls/ControlsWithDtmFixture.h"
#include "ui/controls/FdtBitEnumeratedControl.h"
#include "ui/controls/FdtButtonControl.h"
#include "ui/controls/FdtComboBoxControl.h"
#include "ui/controls/FdtCustomComboBoxControl.h"
#include "ui/controls/FdtIPAddressControl.h"
#include "ui/controls/FdtOptionControl.h"
#include "ui/controls/ParameterControlRows.h"
#include "ui/edit/BitEnumParameterDescriptor.h"
#include "ui/edit/Conversions.h"
#include "ui/edit/EditModelBase.h"
#include "ui/edit/EnumParameterDescriptor.h"
#include "ui/edit/ParameterDescriptionFactory.h"
#include "ui/shell/UIController.h"
#include "ui/shell/UIEvents.h"

namespace uicontrolstest {
namespace {

using controlapitest::kOnlineKind;

// Hands each value event to the DTM's online data set, as the edit travel will; a refusal comes
// back on the event with the DTM's message.
class DtmEditModel : public CEditModelBase2 {
public:
    // Only borrows the interface: the test's own access pointer is declared before the model and
    // so outlives it.
    explicit DtmEditModel(IParameterAccess* access) : access_(access) {}
    void Init() override {}
    // Editing is allowed throughout, so whether a value is taken is left to the DTM's answer.
    bool IsEditAllowed() override { return true; }
    bool OnComboBoxSet(CComboBoxSetEvent& e) override { return Send(e, e.GetTag(), e.GetChoice().GetValue()); }
    bool OnOptionSet(COptionSetEvent& e) override { return Send(e, e.GetTag(), e.GetChoice().GetValue()); }
    // The value travels as unsigned decimal text: with only bit 31 set it goes out as 2147483648,
    // not as a negative number.
    bool OnBitEnumSet(CBitEnumSetEvent& e) override
    {
        return Send(e, e.GetTag(), UIntToString(static_cast<std::uint32_t>(e.GetValue())));
    }
    bool OnTextDataSet(CTextDataSetEvent& e) override { return Send(e, e.GetTag(), e.GetText()); }
    // An action does not reach the DTM: its number is recorded as text, and the answer is emptied
    // so that an earlier refusal is not taken for this event's.
    bool OnAction(CActionEvent& e) override
    {
        sent = L"action " + IntToString(e.GetActionId());
        answer.clear();
        return true;
    }

    // The text of the last event, kept until the next one. A test that must show that nothing was
    // sent clears it first.
    std::wstring sent;
    // The DTM's message for the last event; empty when the DTM took the value.
    std::wstring answer;

private:
    // The way of a value: the tag is read back as the decimal parameter id that LayoutElement
    // wrote into it, the text goes to the DTM, and a message coming back is put on the event for
    // the control to show. The result is true for a refused value too, so a caller learns of a
    // refusal from the event and not from the return value.
    bool Send(CUIEventBase& event, const std::wstring& tag, const std::wstring& text)
    {
        // Recorded before the call, so that a refused text can be checked as well.
        sent = text;
        BSTR error = nullptr;
        // S_OK is expected even for a refusal, which arrives as error text and not as a failed
        // HRESULT.
        EXPECT_EQ(access_->SetEngineeringValue(kOnlineKind, static_cast<LONG>(StringToULong(tag, 10)),
                                               _bstr_t(text.c_str()), &error),
                  S_OK);
        // The answer holds its own copy of the text before the BSTR is freed.
        answer = controlapitest::Text(error);
        SysFreeString(error);
        if (!answer.empty()) event.SetEditError(answer);
        return true;
    }
    IParameterAccess* access_;
};

// Adds to the shared fixture the search for suitable parameters and the report table, to which the
// test appends one row for a kind once it has been tried.
class ControlsWithDtm : public ControlsWithDtmFixture {
protected:
    // The first parameter whose description has at least two entries at the selection.
    LONG FindParameter(LONG wantedKind, const wchar_t* entries)
    {
        // Tries the ids from 0 to 2000 in order and returns the first match, or -1 when none fits.
        // Which parameter that is depends on the DTM, so the test takes its choices and masks from
        // the ControlData and writes none of them down.
        auto access = As<IParameterAccess>();
        for (LONG id = 0; id <= 2000; ++id) {
            LONG kind = -1;
            BSTR text = nullptr;
            const HRESULT hr = access->GetParameterDescription(kOnlineKind, id, &kind, &text);
            // The text is copied and freed before the result is looked at, so that skipping an id
            // leaks nothing.
            const std::wstring description = controlapitest::Text(text);
            SysFreeString(text);
            if (FAILED(hr) || kind != wantedKind) continue;
            const XmlNode data = SelectControlData(description);
            // Two entries are the least the test can work with, as it must pick one that is not
            // shown. A missing enabled attribute counts as enabled; a disabled parameter is passed
            // over because the test goes on to operate its control.
            if (data && data.selectNodes(entries).length() >= 2 && GetXmlNodeValue(data, L"./@enabled", L"1") == L"1")
                return id;
        }
        return -1;
    }
    // The layout element a view would hold for a control; a parameter's brings the DTM's own
    // choices or bits.
    XmlNode Element(const std::wstring& kind, LONG id, const std::wstring& extra = L"", bool parameter = true)
    {
        // Inside this fixture the name hides the free Element that parses a text. Without the
        // parameter flag the element stays empty and no description is asked for, so ids such as
        // 1, 2 or 9 need not belong to a parameter.
        return LayoutElement(kind, id, extra, parameter);
    }
    void Row(const std::wstring& kind, const std::wstring& descriptor, const std::wstring& input,
             const std::wstring& sent, const std::wstring& focusUpdate, const std::wstring& commit,
             const std::wstring& refusal)
    {
        // The seven cells follow the order of the heading in table; a new column has to be added
        // in both places.
        table += L"| " + kind + L" | " + descriptor + L" | " + input + L" | " + sent + L" | " + focusUpdate + L" | " +
                 commit + L" | " + refusal + L" |\n";
    }

    std::wstring table =
        L"| kind | descriptor from the DTM's ControlData | input | sent to the DTM | DTM update with focus | "
        L"commit | refusal |\n|---|---|---|---|---|---|---|\n";
};

// Runs through the kinds one after another on one host window and one DTM. The values sent stay in
// the DTM, so the blocks depend on their order: the custom combo box starts from what the combo
// box left, and the option control from what the custom one left.
TEST_F(ControlsWithDtm, EachKindShowsSendsAndFollowsTheDtm)
{
    RegisterBoth();
    GoOnline();
    auto access = As<IParameterAccess>();
    const LONG enumId = FindParameter(2, L"ChoiceCollection/Choice");
    const LONG bitsId = FindParameter(3, L"BitEnumeratorList/BitEnumerator");
    // Stops at -1, since the blocks below use entries 0 and 1 without asking again.
    ASSERT_GE(enumId, 0);
    ASSERT_GE(bitsId, 0);
    CParameterDescriptionFactory descriptors(access.get());

    // The host comes first because the view hands out its handle, and the context then carries the
    // view and the controller to the builders.
    const HWND window = PictureHost(760, 620);
    RecordingView view(window);
    DtmEditModel model(access.get());
    CUIController controller;
    controller.SetEditModel(&model);
    const BuildContext context{&view, &controller};
    // Owns the controls until the picture is taken. Declared after the view, the model and the
    // controller, it is also destroyed before them if the test ends early.
    std::vector<std::unique_ptr<IFdtControl>> controls;
    // The running position of the column; place moves it on by the control's height, at least 24,
    // plus 8. A control 20 high at y = 8 puts the next one at 40.
    int y = 8;
    const auto place = [&](IFdtControl* control) { PlaceInColumn(control, y); };
    const auto enumDescriptor = [&] {
        // Asks the factory at the time of the call: the combo box row takes its text before the
        // pick, the rows of the custom combo box and the option control after it.
        auto* d = dynamic_cast<CEnumParameterDescriptor*>(descriptors.GetParameterDescription(kOnlineKind, enumId));
        return d->GetLabel() + L" = " + d->GetValue() + L" (" + d->GetCurrentChoice() + L"), " +
               IntToString(static_cast<int>(d->GetChoices().size())) + L" choices";
    };

    // --- caption, button and image: from the layout only
    {
        auto caption = BuildCaptionControl(
            L"FdtCaptionControl",
            ReadElementLayout(Element(L"FdtCaptionControl", 1, L"label='Quillon gas detector'", false),
                              ElementReads::Size),
            context);
        // Starting at x = 8, a width of 700 ends at 708, inside the host's 760.
        dynamic_cast<ILayoutItem*>(caption.get())->SetAvailableWidth(700);
        place(caption.get());
        controls.push_back(std::move(caption));
        auto button = BuildButtonControl(
            L"FdtButtonControl",
            ReadElementLayout(Element(L"FdtButtonControl", 2, L"label='Self test' actionId='5'", false),
                              ElementReads::ActionId),
            context);
        place(button.get());
        // The host runs on DefWindowProcW, which reflects no notices to its children. The test
        // therefore sends the reflected OCM_COMMAND itself, here and for the boxes and buttons
        // below.
        SendMessage(dynamic_cast<CFdtButtonControl*>(button.get())->m_hWnd, OCM_COMMAND, MAKEWPARAM(0, BN_CLICKED), 0);
        EXPECT_EQ(model.sent, L"action 5");
        Row(L"FdtButtonControl", L"(layout only) label 'Self test'", L"click", model.sent, L"-", L"-", L"-");
        controls.push_back(std::move(button));
        auto image = BuildImageControl(
            L"FdtImageControl",
            ReadElementLayout(Element(L"FdtImageControl", 3,
                                      L"imagePath='" + Utf8ToWide(QUILLON_SOURCE_DIR "/ui/resources/control/102.bmp") +
                                          L"' width='32' height='32'",
                                      false),
                              ElementReads::Image | ElementReads::ActionId),
            context);
        // Has to hold before place, which uses the control without a null check.
        ASSERT_TRUE(image);
        place(image.get());
        controls.push_back(std::move(image));
    }

    // --- the enumeration in its three kinds
    const XmlNode enumData = ControlDataOf(enumId);
    // The DTM's own choices, read before any pick; the three enumeration blocks look up the
    // expected values here by index.
    CChoiceCollection dtmChoices = ReadChoices(enumData);
    const std::wstring first = dtmChoices.GetAt(0).GetValue();
    const std::wstring second = dtmChoices.GetAt(1).GetValue();
    {
        auto built = BuildComboBoxControl(
            L"FdtComboBoxControl",
            ReadElementLayout(Element(L"FdtComboBoxControl", enumId), ElementReads::Choices | ElementReads::Unit),
            context);
        auto* combo = dynamic_cast<CFdtComboBoxControl*>(built.get());
        combo->Update(ControlDataOf(enumId));
        const std::wstring descriptor = enumDescriptor();
        SetFocus(combo->m_hWnd);
        // Still holds "action 5" from the button, which would otherwise look like something the
        // update sent.
        model.sent.clear();
        combo->Update(ControlDataOf(enumId));
        const std::wstring focusUpdate = model.sent.empty() ? L"shown, nothing sent" : L"SENT " + model.sent;
        EXPECT_TRUE(model.sent.empty());
        // Picks an entry other than the current one, so that the pick is a real change: with entry
        // 1 current it takes 0, with entry 0, 2 or none it takes 1.
        const int target = dtmChoices.SelectByValue(GetXmlNodeValue(enumData, L"./@value", L"")) == 1 ? 0 : 1;
        CChoiceCollection choices = dtmChoices;
        // CB_SETCURSEL from a program raises no CBN_SELCHANGE, so the notice follows by hand. The
        // control sends at this notice, without waiting for the list to close.
        SendMessage(combo->m_hWnd, CB_SETCURSEL, static_cast<WPARAM>(target), 0);
        SendMessage(combo->m_hWnd, OCM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), 0);
        const std::wstring sent = model.sent;
        EXPECT_EQ(sent, choices.GetAt(target).GetValue());
        EXPECT_EQ(model.answer, L"");
        // Read anew from the DTM: the pick still showing after this update proves that the DTM
        // stored it, not merely that the box kept it.
        combo->Update(ControlDataOf(enumId));
        EXPECT_EQ(combo->GetCurSel(), target);
        const std::wstring commit = L"DTM value " + GetXmlNodeValue(ControlDataOf(enumId), L"./@value", L"") +
                                    L", shows '" + choices.GetAt(target).GetDisplayText() + L"'";
        // A value the enumeration lacks: the DTM refuses it with its message.
        CChoiceCollection withForeign = dtmChoices;
        // Added to a copy, so dtmChoices stays as the DTM gave it. The entry goes to the end: with
        // three choices of the DTM it gets index 3, which is GetCount() - 1.
        withForeign.Add(CChoice(L"foreign", L"999"));
        combo->SetChoices(withForeign);
        SendMessage(combo->m_hWnd, CB_SETCURSEL, static_cast<WPARAM>(withForeign.GetCount() - 1), 0);
        SendMessage(combo->m_hWnd, OCM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), 0);
        EXPECT_FALSE(model.answer.empty()) << "the DTM takes 999";
        // The same message has gone from the DTM through Send and the event into the control, and
        // on to the tooltip of its state icon.
        EXPECT_EQ(combo->GetSemanticErrorText(), model.answer);
        EXPECT_EQ(view.tooltips[combo->GetStateIconWindow()], model.answer);
        Row(L"FdtComboBoxControl", descriptor, L"pick '" + choices.GetAt(target).GetDisplayText() + L"'", sent,
            focusUpdate, commit, L"999: '" + model.answer + L"' (icon 30)");
        // The ControlData brings the DTM's own choices and value, which take the place of the
        // foreign entry before the picture is made.
        combo->Update(ControlDataOf(enumId));
        place(combo);
        controls.push_back(std::move(built));
    }
    {
        auto built = BuildCustomComboBoxControl(
            L"FdtCustomComboBoxControl",
            ReadElementLayout(Element(L"FdtCustomComboBoxControl", enumId), ElementReads::Choices | ElementReads::Unit),
            context);
        auto* combo = dynamic_cast<CFdtCustomComboBoxControl*>(built.get());
        combo->Update(ControlDataOf(enumId));
        SetFocus(combo->m_hWnd);
        // Needed here because the refused 999 of the combo box is still recorded.
        model.sent.clear();
        combo->Update(ControlDataOf(enumId));
        EXPECT_TRUE(model.sent.empty());
        const int shown = combo->GetCurSel();
        // With entry 0 shown it takes 1; with any other, or with no selection (-1), it takes 0.
        const int target = shown == 0 ? 1 : 0;
        SendMessage(combo->m_hWnd, CB_SETCURSEL, static_cast<WPARAM>(target), 0);
        SendMessage(combo->m_hWnd, OCM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), 0);
        EXPECT_TRUE(model.sent.empty()) << "a pick alone sends nothing";
        // Closing the list is what sends the pick; the change of selection before it must not.
        SendMessage(combo->m_hWnd, OCM_COMMAND, MAKEWPARAM(0, CBN_CLOSEUP), 0);
        const std::wstring sent = model.sent;
        EXPECT_EQ(sent, dtmChoices.GetAt(target).GetValue());
        combo->Update(ControlDataOf(enumId));
        EXPECT_EQ(combo->GetCurSel(), target);
        Row(L"FdtCustomComboBoxControl", enumDescriptor(), L"pick and close the list", sent, L"shown, nothing sent",
            L"shows the pick", L"as the combo box");
        place(combo);
        controls.push_back(std::move(built));
    }
    {
        auto built = BuildOptionControl(
            L"FdtOptionControl",
            ReadElementLayout(Element(L"FdtOptionControl", enumId, L"horizontal='1' itemsEachLine='3'"),
                              ElementReads::Choices | ElementReads::Arrangement),
            context);
        auto* option = dynamic_cast<CFdtOptionControl*>(built.get());
        option->Update(ControlDataOf(enumId));
        const int shown = option->GetChoices().GetSelectedIndex();
        const int target = shown == 0 ? 1 : 0;
        // The buttons stand in the order of the choices, so one index serves for both.
        const HWND button = option->GetButtons()[static_cast<std::size_t>(target)]->m_hWnd;
        SetFocus(button);
        model.sent.clear();
        option->Update(ControlDataOf(enumId));
        EXPECT_TRUE(model.sent.empty());
        // BM_CLICK works the button itself; the reflected notice after it is what tells the
        // control, which then sends the choice.
        SendMessage(button, BM_CLICK, 0, 0);
        SendMessage(button, OCM_COMMAND, MAKEWPARAM(0, BN_CLICKED), 0);
        const std::wstring sent = model.sent;
        EXPECT_EQ(sent, dtmChoices.GetAt(target).GetValue());
        option->Update(ControlDataOf(enumId));
        EXPECT_EQ(option->GetChoices().GetSelectedIndex(), target);
        Row(L"FdtOptionControl", enumDescriptor(), L"click option " + IntToString(target), sent, L"shown, nothing sent",
            L"option " + IntToString(target) + L" checked", L"as the combo box");
        place(option);
        controls.push_back(std::move(built));
    }

    // --- the bit enumeration
    {
        auto built = BuildBitEnumeratedControl(
            L"FdtBitEnumeratedControl",
            ReadElementLayout(Element(L"FdtBitEnumeratedControl", bitsId), ElementReads::Lines), context);
        auto* bits = dynamic_cast<CFdtBitEnumeratedControl*>(built.get());
        bits->Update(ControlDataOf(bitsId));
        auto* d = dynamic_cast<CBitEnumParameterDescriptor*>(descriptors.GetParameterDescription(kOnlineKind, bitsId));
        const std::wstring descriptor =
            d->GetLabel() + L" = " + d->GetValue() + L", " + IntToString(d->GetBitEnumerators().GetCount()) + L" bits";
        // A parameter without a value shows as no bits set, so empty text is compared as 0.
        EXPECT_EQ(UIntToString(bits->GetValue()), d->GetValue().empty() ? L"0" : d->GetValue());
        const HWND box = bits->GetCheckBoxes()[0]->m_hWnd;
        SetFocus(box);
        model.sent.clear();
        bits->Update(ControlDataOf(bitsId));
        EXPECT_TRUE(model.sent.empty());
        // Kept from before the click to work out the expected text: the click flips just the first
        // bit and leaves the others. With mask 1, a value of 5 goes out as 4, and 4 as 5.
        const std::uint32_t before = bits->GetValue();
        SendMessage(box, BM_CLICK, 0, 0);
        SendMessage(box, OCM_COMMAND, MAKEWPARAM(0, BN_CLICKED), 0);
        const std::wstring sent = model.sent;
        EXPECT_EQ(sent, UIntToString(before ^ d->GetBitEnumerators().GetAt(0).GetMask()));
        // Either answer passes here: the DTM may take the new mask or refuse it, and the row
        // reports which it was.
        const std::wstring answer = model.answer;
        bits->Update(ControlDataOf(bitsId));
        const std::wstring commit =
            answer.empty() ? L"value " + UIntToString(bits->GetValue()) : L"refused: '" + answer + L"' (icon 30)";
        Row(L"FdtBitEnumeratedControl", descriptor, L"click '" + d->GetBitEnumerators().GetAt(0).GetLabel() + L"'",
            sent, L"shown, nothing sent", commit, answer.empty() ? L"-" : answer);
        place(bits);
        controls.push_back(std::move(built));
    }

    // --- an address as text of the device's descriptor parameter
    {
        auto built = BuildIPAddressControl(
            L"FdtIPAddressControl", ReadElementLayout(Element(L"FdtIPAddressControl", controlapitest::kDescriptor), 0),
            context);
        auto* address = dynamic_cast<CFdtIPAddressControl*>(built.get());
        address->Update(ControlDataOf(controlapitest::kDescriptor));
        SetFocus(address->GetField(0));
        // Only the fourth field is filled. The parameter's text is no address, so the other three
        // fields count as 0 and the whole goes out as 0.0.0.7.
        SetWindowTextW(address->GetField(3), L"7");
        // Letting go of Enter in a field is what commits the address; setting the text alone is
        // not relied on to send it.
        SendMessage(address->GetField(3), WM_KEYUP, VK_RETURN, 0);
        const std::wstring sent = model.sent;
        EXPECT_EQ(sent, L"0.0.0.7");
        address->Update(ControlDataOf(controlapitest::kDescriptor));
        const std::wstring shown = address->GetAddressText();
        Row(L"FdtIPAddressControl", L"descriptor text (no address)", L"field 4 = 7, Enter", sent,
            L"shown, nothing sent", L"shows " + shown, model.answer.empty() ? L"-" : model.answer);
        place(address);
        controls.push_back(std::move(built));
    }
    {
        auto dialog =
            BuildCustomDialogControl(L"FdtCustomDialogControl",
                                     ReadElementLayout(Element(L"FdtCustomDialogControl", 9, L"", false), 0), context);
        // The control is built all the same, only disabled. It is kept with the others but not
        // placed, so it takes no room in the column.
        EXPECT_FALSE(dialog->IsEnabled()) << "no dialog registered: an empty place";
        controls.push_back(std::move(dialog));
    }
    // Lets the waiting paint messages run, so that the picture shows the controls' latest state.
    quillon::test::PumpPending();
    quillon::ui::SaveWindowImage(window, QUILLON_UI_PICTURE_DIR "/parameter-controls.png");
    std::wofstream(QUILLON_UI_PICTURE_DIR "/parameter-controls-with-dtm.md") << table;
    std::cout << WideToUtf8(table);
    // The controls go before the host, while their windows and the view they were built with still
    // exist. The host must go too: TearDown waits until the process has no more user objects than
    // at the start.
    controls.clear();
    DestroyWindow(window);
}

}  // namespace
}  // namespace uicontrolstest
