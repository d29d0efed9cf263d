// The second set of parameter controls against the real Quillon DTM, online to the simulated
// device: the gas reading on the analog display, the loop current on the float bar, a picture
// with one control of each kind showing the device's values, and one table each for the bit
// control and the date picker (what the DTM describes, what the device holds, what is sent).
#include <cmath>
#include <fstream>

#include "platform/ui/UserInterface.h"
#include "sim/DeviceParameters.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/controls/ControlsTestDoubles.h"
#include "tests/ui/controls/ControlsWithDtmFixture.h"
#include "ui/controls/FdtAnalogDisplayControl.h"
#include "ui/controls/FdtBitControl.h"
#include "ui/controls/FdtDatePickerControl.h"
#include "ui/controls/FdtFloatBarControl.h"
#include "ui/controls/SecondControlRows.h"
#include "ui/edit/BitEnumParameterDescriptor.h"
#include "ui/edit/Conversions.h"
#include "ui/edit/DateOrTimeParameterDescriptor.h"
#include "ui/edit/EditModelBase.h"
#include "ui/edit/ParameterDescriptionFactory.h"
#include "ui/shell/TextProvider.h"
#include "ui/shell/UIController.h"
#include "ui/shell/UIEvents.h"

namespace uicontrolstest {
namespace {

using controlapitest::kOnlineKind;

// The device's parameters by id: the sensor's gas reading and the 4-20 mA loop current.
constexpr LONG kGasReading = 4;
constexpr LONG kLoopCurrent = 133;
// The relay settings (bits the device keeps, which the DTM reads with a command of its own) and
// the device's date.
constexpr LONG kRelaySettings = 55;
constexpr LONG kDate = 131;

class DisplayOnlyModel : public CEditModelBase2 {
public:
    void Init() override {}
    bool IsEditAllowed() override { return true; }
};

// Hands the date picker's generic set to the DTM's online data set, as the edit travel does; a
// refusal comes back on the event with the DTM's message.
class DateToDtmModel : public CEditModelBase2 {
public:
    explicit DateToDtmModel(IParameterAccess* access) : access_(access) {}
    void Init() override {}
    bool IsEditAllowed() override { return true; }
    bool OnGenericSet(CGenericSetEvent& event) override
    {
        sent.push_back(IntToString(event.GetType()) + L" " + event.GetText());
        BSTR error = nullptr;
        EXPECT_EQ(access_->SetEngineeringValue(kOnlineKind, static_cast<LONG>(StringToULong(event.GetTag(), 10)),
                                               _bstr_t(event.GetText().c_str()), &error),
                  S_OK);
        answer = controlapitest::Text(error);
        SysFreeString(error);
        if (!answer.empty()) event.SetEditError(answer);
        return true;
    }

    std::vector<std::wstring> sent;
    std::wstring answer;

private:
    IParameterAccess* access_;
};

std::wstring Shown(const CFdtDatePickerControl& picker)
{
    const auto date = picker.GetDate();
    return date ? CFdtDatePickerControl::FormatDate(*date) : L"no date";
}

// The user picks a day in the calendar: the picker takes it and its notice comes back to it.
void Pick(CFdtDatePickerControl& picker, WORD year, WORD month, WORD day)
{
    NMDATETIMECHANGE change;
    change.nmhdr = {picker.m_hWnd, 0, DTN_DATETIMECHANGE};
    change.st.wYear = year;
    change.st.wMonth = month;
    change.st.wDay = day;
    SendMessage(picker.m_hWnd, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&change.st));
    SendMessage(picker.m_hWnd, OCM_NOTIFY, 0, reinterpret_cast<LPARAM>(&change));
}

void CloseCalendar(CFdtDatePickerControl& picker)
{
    NMHDR header{picker.m_hWnd, 0, DTN_CLOSEUP};
    SendMessage(picker.m_hWnd, OCM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header));
}

std::wstring DeviceDate(const sim::Bytes& bytes)
{
    if (bytes.size() != 3) return L"?";
    wchar_t text[16];
    std::swprintf(text, 16, L"%04d-%02d-%02d", 1900 + bytes[2], bytes[1], bytes[0]);
    return text;
}

class SecondControlsWithDtm : public ControlsWithDtmFixture {
protected:
    // The first parameter whose ControlData has a number as value and passes the test.
    template <class Test>
    LONG FindNumeric(Test test)
    {
        for (LONG id = 0; id <= 2000; ++id) {
            const XmlNode data = ControlDataOf(id);
            if (!data) continue;
            const std::wstring value = GetXmlNodeValue(data, L"./@value", L"");
            try {
                if (value.empty() || std::isnan(StringToDouble(value))) continue;
            } catch (...) {
                continue;
            }
            if (test(data)) return id;
        }
        return -1;
    }
    XmlNode Element(const std::wstring& kind, LONG id, const std::wstring& extra = L"")
    {
        return LayoutElement(kind, id, extra, false);
    }

    // The worker has taken every read and write it was given; the last one may still be in its
    // hands.
    void Settle()
    {
        ASSERT_TRUE(WaitUntil([&] { return Device().GetWorkerQueueSize() == 0 && OnlineRequestDone(); }));
    }
    // The DTM reads a value only when it has not read it since; forgetting its reads makes it
    // read the device's value anew, even while a request it took before (a write, or the read
    // before) is still in the worker's hands. The DTM's text of the value is awaited when given:
    // the worker may be done before the channel's answer is in.
    void ReadFromDevice(LONG id, const std::wstring& expected = L"")
    {
        ForgetReads();
        EXPECT_TRUE(Read(id)) << "the DTM refuses to read " << id;
        Settle();
        if (!expected.empty()) {
            EXPECT_TRUE(WaitUntil([&] { return GetXmlNodeValue(ControlDataOf(id), L"./@value", L"") == expected; }))
                << WideToUtf8(expected);
        }
    }
    // The layout element with the ControlData's entries, as a view holds it.
    XmlNode ElementWithEntries(const std::wstring& kind, LONG id, const std::wstring& extra)
    {
        return LayoutElement(kind, id, extra, true);
    }
    HWND MakeWindow()
    {
        return CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr, nullptr,
                               nullptr);
    }
    static void WriteTable(const char* name, const std::wstring& table)
    {
        std::wofstream(std::string(QUILLON_UI_PICTURE_DIR "/") + name) << table;
        std::cout << WideToUtf8(table);
    }
};

TEST_F(SecondControlsWithDtm, BitControlLampsFollowTheDevicesBits)
{
    RegisterBoth();
    GoOnline();
    ReadFromDevice(kRelaySettings);
    auto access = As<IParameterAccess>();
    CParameterDescriptionFactory descriptors(access.get());
    auto* described =
        dynamic_cast<CBitEnumParameterDescriptor*>(descriptors.GetParameterDescription(kOnlineKind, kRelaySettings));
    ASSERT_NE(described, nullptr);
    const CBitEnumeratorList& bits = described->GetBitEnumerators();
    ASSERT_GE(bits.GetCount(), 2);

    const HWND window = MakeWindow();
    RecordingView view(window);
    DisplayOnlyModel model;
    CUIController controller;
    controller.SetEditModel(&model);
    const BuildContext context{&view, &controller};
    std::wstring table =
        L"| bit (descriptor from the DTM) | status | colour | set on the device | lamp | cleared on the device | "
        L"lamp |\n|---|---|---|---|---|---|---|\n";
    for (int i = 0; i < std::min(bits.GetCount(), 3); ++i) {
        const CBitEnumerator& bit = bits.GetAt(i);
        SCOPED_TRACE(WideToUtf8(bit.GetLabel()));
        auto built = BuildBitControl(
            L"FdtBitControl",
            ReadElementLayout(
                ElementWithEntries(L"FdtBitControl", kRelaySettings, L"bitMask='" + UIntToString(bit.GetMask()) + L"'"),
                ElementReads::BitMask | ElementReads::Size),
            context);
        auto* control = dynamic_cast<CFdtBitControl*>(built.get());
        ASSERT_NE(control, nullptr);
        ASSERT_EQ(control->GetLamps().size(), 1u) << "the layout's entry of the mask";
        const CLedItem& lamp = *control->GetLamps()[0];
        const XmlNode entry = ControlDataOf(kRelaySettings)
                                  .selectSingleNode(L".//BitEnumerator[@value='" + UIntToString(bit.GetMask()) + L"']");
        const std::wstring status = GetXmlNodeValue(entry, L"./@status", L"");
        EXPECT_EQ(CFdtControlBase::GetWindowTextOf(lamp.GetLabelWindow()), bit.GetLabel());

        std::uint32_t value = StringToULong(described->GetValue().empty() ? L"0" : described->GetValue(), 10);
        std::wstring results[2];
        for (const bool set : {true, false}) {
            value = set ? (value | bit.GetMask()) : (value & ~bit.GetMask());
            // The device's bit changes; the DTM reads it.
            const std::uint8_t held = static_cast<std::uint8_t>(value);
            device->SetValue(sim::id::relaySettings, sim::ByteView(&held, 1));
            ReadFromDevice(kRelaySettings, UIntToString(held));
            control->Update(ControlDataOf(kRelaySettings));
            EXPECT_EQ(lamp.IsOn(), set);
            EXPECT_EQ(lamp.GetColor(), LedStatusColor(status));
            results[set ? 0 : 1] = L"device " + UIntToString(held) + L" | " + (lamp.IsOn() ? L"on" : L"off");
        }
        // The state icon follows the DTM's marks of the value.
        const bool refreshing = GetXmlNodeValue(ControlDataOf(kRelaySettings), L"./@refreshing", L"0") == L"1";
        EXPECT_EQ(control->GetStateKind(), refreshing ? FdtControlState::Refreshing : FdtControlState::None);
        wchar_t colour[16];
        std::swprintf(colour, 16, L"0x%06X", static_cast<unsigned>(lamp.GetColor()));
        table += L"| " + bit.GetLabel() + L" (mask " + UIntToString(bit.GetMask()) + L") | " + status + L" | " +
                 colour + L" | " + results[0] + L" | " + results[1] + L" |\n";
    }
    WriteTable("bit-control-with-dtm.md", table);
    DestroyWindow(window);
}

TEST_F(SecondControlsWithDtm, DatePickerShowsSendsAndFollowsTheDevicesDate)
{
    RegisterBoth();
    GoOnline();
    ReadFromDevice(kDate, L"2024-03-01");
    auto access = As<IParameterAccess>();
    const auto described =
        CreateDateOrTimeParameterDescriptor(kOnlineKind, kDate, access.get(), Description(kOnlineKind, kDate));
    ASSERT_NE(described, nullptr);
    const HWND window = MakeWindow();
    RecordingView view(window);
    DateToDtmModel model(access.get());
    CUIController controller;
    controller.SetEditModel(&model);
    const BuildContext context{&view, &controller};
    auto built =
        BuildDatePickerControl(L"FdtDatePickerControl",
                               ReadElementLayout(ElementWithEntries(L"FdtDatePickerControl", kDate, L"label='Date'"),
                                                 ElementReads::Size | ElementReads::Lines | ElementReads::Help),
                               context);
    auto* picker = dynamic_cast<CFdtDatePickerControl*>(built.get());
    ASSERT_NE(picker, nullptr);
    std::wstring table = L"| step | DTM's value | device | shown | sent | state |\n|---|---|---|---|---|---|\n";
    const auto row = [&](const std::wstring& step) {
        std::wstring sent;
        for (const auto& text : model.sent) sent += (sent.empty() ? L"" : L", ") + text;
        table += L"| " + step + L" | " + GetXmlNodeValue(ControlDataOf(kDate), L"./@value", L"") + L" | " +
                 DeviceDate(device->Value(sim::id::date)) + L" | " + Shown(*picker) + L" | " + sent + L" | " +
                 IntToString(picker->GetStateKind()) +
                 (picker->HasSemanticError() ? L" '" + picker->GetSemanticErrorText() + L"'" : L"") + L" |\n";
        model.sent.clear();
    };

    // The descriptor and the picker show the device's date.
    picker->Update(ControlDataOf(kDate));
    wchar_t date[16];
    std::swprintf(date, 16, L"%04d-%02d-%02d", described->GetYear(), described->GetMonth(), described->GetDay());
    EXPECT_EQ(Shown(*picker), date);
    EXPECT_EQ(Shown(*picker), L"2024-03-01") << "the simulator's date";
    row(L"read from the device (descriptor " + std::wstring(date) + L")");

    // The user edits; an update of the DTM meanwhile leaves the user's date.
    SetFocus(picker->m_hWnd);
    Pick(*picker, 2025, 6, 15);
    picker->Update(ControlDataOf(kDate));
    EXPECT_EQ(Shown(*picker), L"2025-06-15");
    EXPECT_TRUE(model.sent.empty());
    row(L"picked 2025-06-15, DTM update while focused");

    // Leaving sends the date; written, the simulator holds it.
    SetFocus(window);
    EXPECT_EQ(model.sent, std::vector<std::wstring>{L"11 2025-06-15"});
    EXPECT_EQ(model.answer, L"");
    row(L"left the field");
    ASSERT_TRUE(Write(kDate));
    EXPECT_TRUE(WaitUntil([&] { return device->Value(sim::id::date) == sim::Bytes{15, 6, 125}; }));
    Settle();
    ReadFromDevice(kDate, L"2025-06-15");
    picker->Update(ControlDataOf(kDate));
    EXPECT_EQ(Shown(*picker), L"2025-06-15");
    EXPECT_EQ(picker->GetStateKind(), FdtControlState::None);
    row(L"written and read back");

    // A year the device cannot hold: the DTM refuses it with its message.
    Pick(*picker, 2200, 1, 1);
    CloseCalendar(*picker);
    EXPECT_EQ(model.sent, std::vector<std::wstring>{L"11 2200-01-01"});
    EXPECT_FALSE(model.answer.empty());
    EXPECT_EQ(picker->GetSemanticErrorText(), model.answer);
    EXPECT_EQ(view.tooltips[picker->GetStateIconWindow()], model.answer);
    row(L"picked 2200-01-01, calendar closed");

    // A date the device holds that no calendar has: no date, in error.
    const std::uint8_t noDay[3] = {0, 0, 0};
    device->SetValue(sim::id::date, sim::ByteView(noDay, 3));
    ReadFromDevice(kDate, L"1900-00-00");
    picker->Update(ControlDataOf(kDate));
    EXPECT_EQ(Shown(*picker), L"no date");
    EXPECT_EQ(picker->GetStateKind(), FdtControlState::SemanticError);
    row(L"device holds day 0 of month 0");
    WriteTable("date-picker-with-dtm.md", table);
    built.reset();
    DestroyWindow(window);
}

// The float bar's out-of-range text and the date picker's message for a date text that names no
// day come from the DTM's language file, in the language the frame set.
TEST_F(SecondControlsWithDtm, FloatBarAndDatePickerTextsAreTheDtmsInItsLanguage)
{
    struct Row {
        LONG lcid;
        const wchar_t* outOfRange;
        const wchar_t* noDate;
    };
    const Row rows[] = {
        {1033, L"The value lies outside the range of the bar.", L"The date '2014-02-30' is no valid date."},
        {1031, L"Der Wert liegt außerhalb des Bereichs des Balkens.",
         L"Das Datum '2014-02-30' ist kein gültiges Datum."},
    };
    const HWND window =
        CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 640, 200, nullptr, nullptr, nullptr, nullptr);
    RecordingView view(window);
    DisplayOnlyModel model;
    CTextProvider texts;
    texts.BindBaseServices(As<IDTMBaseServices>().get());
    CUIController controller;
    controller.SetEditModel(&model);
    controller.SetTextProvider(&texts);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.lcid);
        EXPECT_TRUE(Call([&](VARIANT_BOOL* r) { return dtm->SetLanguage(row.lcid, r); }));
        auto bar = BuildFloatBarControl(L"FdtFloatBarControl",
                                        ReadElementLayout(Element(L"FdtFloatBarControl", kLoopCurrent, L"label='Loop'"),
                                                          ElementReads::HorizontalBar),
                                        BuildContext{&view, &controller});
        auto* floatBar = dynamic_cast<CFdtFloatBarControl*>(bar.get());
        documents.push_back(CreateXmlDocument(L"<ControlData unit='mA' min='4' max='20' value='25'/>"));
        floatBar->Update(documents.back().documentElement());
        EXPECT_EQ(view.tooltips[floatBar->GetStateIconWindow()], row.outOfRange);

        CFdtDatePickerControl picker(5, &view, &controller, false, false);
        picker.Create();
        documents.push_back(CreateXmlDocument(L"<ControlData value='2014-02-30'/>"));
        picker.Update(documents.back().documentElement());
        EXPECT_EQ(picker.GetSemanticErrorText(), row.noDate);
    }
    controller.SetTextProvider(nullptr);
    DestroyWindow(window);
}

TEST_F(SecondControlsWithDtm, GasReadingAndLoopCurrentShowLive)
{
    RegisterBoth();
    GoOnline();
    const std::size_t mark = online->Count();
    ASSERT_TRUE(Read(kGasReading));
    ASSERT_TRUE(Read(kLoopCurrent));
    // Each read is done when the DTM tells its value (an empty queue alone leaves the last read
    // still on its way, and the picture then showed the loop current the DTM had not read yet).
    ASSERT_GE(online->WaitFor(100, mark, std::to_wstring(kGasReading).c_str()), 0);
    ASSERT_GE(online->WaitFor(100, mark, std::to_wstring(kLoopCurrent).c_str()), 0);
    const XmlNode gas = ControlDataOf(kGasReading);
    const XmlNode loop = ControlDataOf(kLoopCurrent);
    const std::wstring gasValue = GetXmlNodeValue(gas, L"./@value", L"");
    const std::wstring loopValue = GetXmlNodeValue(loop, L"./@value", L"");
    std::cout << "gas reading " << WideToUtf8(gasValue) << ", loop current " << WideToUtf8(loopValue) << "\n";

    const HWND window = PictureHost(640, 560);
    RecordingView view(window);
    DisplayOnlyModel model;
    CUIController controller;
    controller.SetEditModel(&model);
    const BuildContext context{&view, &controller};
    std::vector<std::unique_ptr<IFdtControl>> controls;
    int y = 8;
    const auto place = [&](IFdtControl* control) { PlaceInColumn(control, y, 600); };

    auto heading = BuildStaticControl(
        L"FdtStaticControl",
        ReadElementLayout(Element(L"FdtStaticControl", 1, L"label='Quillon gas detector'"), ElementReads::Help),
        context);
    place(heading.get());
    controls.push_back(std::move(heading));

    auto display = BuildAnalogDisplayControl(
        L"FdtAnalogDisplayControl", ReadElementLayout(Element(L"FdtAnalogDisplayControl", kGasReading), 0), context);
    auto* gauge = dynamic_cast<CFdtAnalogDisplayControl*>(display.get());
    gauge->Update(gas);
    EXPECT_DOUBLE_EQ(gauge->GetGaugeValue(), StringToDouble(gasValue));
    EXPECT_EQ(gauge->GetPrecision(), 2) << "from the DTM's %.2f";
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(gauge->GetGauge()), gasValue);
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(gauge->GetLabelWindow()), L"Gas reading");
    place(gauge);
    controls.push_back(std::move(display));

    // The loop's 4..20 mA span as a view fixes it; the value is the DTM's.
    auto bar = BuildFloatBarControl(
        L"FdtFloatBarControl",
        ReadElementLayout(Element(L"FdtFloatBarControl", kLoopCurrent, L"label='Loop'"), ElementReads::HorizontalBar),
        context);
    auto* floatBar = dynamic_cast<CFdtFloatBarControl*>(bar.get());
    documents.push_back(CreateXmlDocument(L"<ControlData label='Loop current' unit='mA' min='4' max='20' value='" +
                                          loopValue + L"'/>"));
    floatBar->Update(documents.back().documentElement());
    EXPECT_EQ(floatBar->GetBarPosition(), CFdtFloatBarControl::BarPosition(StringToDouble(loopValue), 4, 20));
    EXPECT_EQ(CFdtControlBase::GetWindowTextOf(floatBar->GetValueWindow()), loopValue + L"mA");
    place(floatBar);
    controls.push_back(std::move(bar));

    const std::wstring bits =
        L"<BitEnumerator value='1' label='Alarm 1' status='failure'/>"
        L"<BitEnumerator value='2' label='Alarm 2' status='warning'/>"
        L"<BitEnumerator value='0' label='No alarm' status='ok'/>";
    for (const wchar_t* kind : {L"FdtLEDControl", L"FdtLEDControl2"}) {
        documents.push_back(CreateXmlDocument(std::wstring(L"<") + kind + L" controlId='60' tag='60' label='Alarms'>" +
                                              bits + L"</" + kind + L">"));
        auto led =
            BuildLedControl(kind, ReadElementLayout(documents.back().documentElement(), ElementReads::Size), context);
        documents.push_back(CreateXmlDocument(L"<ControlData value='1'>" + bits + L"</ControlData>"));
        led->Update(documents.back().documentElement());
        place(led.get());
        controls.push_back(std::move(led));
    }

    auto button = BuildLabelButtonControl(
        L"FdtLabelButtonControl",
        ReadElementLayout(Element(L"FdtLabelButtonControl", 70, L"label='Loop test' buttonText='Start the loop test'"),
                          ElementReads::ActionId | ElementReads::ButtonLook),
        context);
    place(button.get());
    controls.push_back(std::move(button));

    quillon::test::PumpPending();
    quillon::ui::SaveWindowImage(window, QUILLON_UI_PICTURE_DIR "/parameter-controls-ii.png");
    controls.clear();
    DestroyWindow(window);
}

}  // namespace
}  // namespace uicontrolstest
