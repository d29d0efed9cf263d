// The second set of parameter controls against the real Quillon DTM, online to the simulated
// device: the gas reading on the analog display, the loop current on the float bar, and a
// picture with one control of each kind showing the device's values.
#include <cmath>

#include "platform/ui/UserInterface.h"
#include "tests/dtm/device/ControlAccessFixture.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/ui/controls/ControlsTestDoubles.h"
#include "ui/controls/FdtAnalogDisplayControl.h"
#include "ui/controls/FdtFloatBarControl.h"
#include "ui/controls/SecondControlRows.h"
#include "ui/edit/Conversions.h"
#include "ui/edit/EditModelBase.h"
#include "ui/shell/UIController.h"

namespace uicontrolstest {
namespace {

using controlapitest::ControlAccess;
using controlapitest::kOnlineKind;

// The device's parameters by id: the sensor's gas reading and the 4-20 mA loop current.
constexpr LONG kGasReading = 4;
constexpr LONG kLoopCurrent = 133;

class DisplayOnlyModel : public CEditModelBase2 {
public:
    void Init() override {}
    bool IsEditAllowed() override { return true; }
};

class SecondControlsWithDtm : public ControlAccess {
protected:
    void SetUp() override
    {
        userObjects = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
        ControlAccess::SetUp();
    }
    void TearDown() override
    {
        if (dtm) {
            if (channel) {
                Call([&](VARIANT_BOOL* r) { return dtm->PrepareToReleaseCommunication(r); });
                EXPECT_TRUE(WaitUntil([&] { return !frame->CallsOf(L"OnPreparedToReleaseCommunication").empty(); }));
                Call([&](VARIANT_BOOL* r) { return dtm->ReleaseCommunication(r); });
            }
            Call([&](VARIANT_BOOL* r) { return dtm->PrepareToRelease(r); });
            EXPECT_TRUE(WaitUntil([&] { return !frame->CallsOf(L"OnPreparedToRelease").empty(); }));
            dtm = nullptr;
        }
        ControlAccess::TearDown();
        EXPECT_TRUE(WaitUntil([&] {
            quillon::test::PumpPending();
            return GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS) <= userObjects;
        }));
    }
    XmlNode ControlDataOf(LONG id)
    {
        documents.push_back(CreateXmlDocument(Description(kOnlineKind, id)));
        return documents.back() ? documents.back().selectSingleNode(L"//ControlData") : XmlNode();
    }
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
        documents.push_back(CreateXmlDocument(L"<" + kind + L" controlId='" + IntToString(id) + L"' tag='" +
                                              IntToString(id) + L"' " + extra + L"/>"));
        return documents.back().documentElement();
    }

    DWORD userObjects = 0;
    std::vector<XmlDocument> documents;
};

TEST_F(SecondControlsWithDtm, GasReadingAndLoopCurrentShowLive)
{
    RegisterBoth();
    GoOnline();
    ASSERT_TRUE(Read(kGasReading));
    ASSERT_TRUE(Read(kLoopCurrent));
    // Both reads are done once the worker has nothing left.
    ASSERT_TRUE(WaitUntil([&] { return Device().GetWorkerQueueSize() == 0 && OnlineRequestDone(); }));
    const XmlNode gas = ControlDataOf(kGasReading);
    const XmlNode loop = ControlDataOf(kLoopCurrent);
    const std::wstring gasValue = GetXmlNodeValue(gas, L"./@value", L"");
    const std::wstring loopValue = GetXmlNodeValue(loop, L"./@value", L"");
    std::cout << "gas reading " << WideToUtf8(gasValue) << ", loop current " << WideToUtf8(loopValue) << "\n";

    const HWND window =
        CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 640, 560, nullptr, nullptr, nullptr, nullptr);
    RecordingView view(window);
    DisplayOnlyModel model;
    CUIController controller;
    controller.SetEditModel(&model);
    const BuildContext context{&view, &controller};
    std::vector<std::unique_ptr<IFdtControl>> controls;
    int y = 8;
    const auto place = [&](IFdtControl* control) {
        auto* item = dynamic_cast<ILayoutItem*>(control);
        item->SetAvailableWidth(600);
        item->Move(8, y);
        int width = 0;
        int height = 0;
        item->GetSize(width, height);
        y += std::max(height, 24) + 8;
    };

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
