// What the device DTM gives the function list and tells the open controls.
#include <gtest/gtest.h>

#include "tests/dtm/device/WiredDTMTest.h"
#include "tests/dtm/functions/FunctionTestDoubles.h"
#include "tests/dtm/runtime/ThreadTestSupport.h"

namespace devicetest {
namespace {

using runtime_test::Eventually;

class ManagersTest : public WiredDTMTest<TestCoreDTM> {
protected:
    // A fatal failure inside Create would only leave Create itself; the macro also ends SetUp, and
    // googletest then skips the test body.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Create(Managers::Wired)); }
    // A missing node gives the text (none), so a wrong path shows up differently from an attribute
    // that is there but empty.
    std::wstring Select(const wchar_t* xpath)
    {
        XmlNode node = functions.GetDocument().selectSingleNode(xpath);
        return node ? node.text() : L"(none)";
    }
};

TEST_F(ManagersTest, AcceptedDeviceTypeListsTheParameterisationAndAboutFunctions)
{
    // The function list is examined only after the device type is accepted, since that is what
    // fills it.
    Accept();
    const struct {
        const wchar_t* xpath;
        const wchar_t* expected;
    } cases[] = {
        {L"//StandardFunction[@functionId='2']/appId:ApplicationId/@applicationId", L"fdtOfflineParameterize"},
        {L"//StandardFunction[@functionId='2']/@printableStandardFunction", L"1"},
        {L"//StandardFunction[@functionId='3']/appId:ApplicationId/@applicationId", L"fdtOnlineParameterize"},
        {L"//StandardFunction[@functionId='3']/@printableStandardFunction", L"1"},
        {L"//Function[@functionId='10']/@printable", L"0"},
    };
    for (const auto& c : cases) EXPECT_EQ(Select(c.xpath), c.expected) << c.xpath;
    // Goes from a function id to its control: the call document made for the id is resolved to the
    // ProgID the frame would create. The last argument pairs are the same for all three, so the id
    // alone makes the difference.
    EXPECT_EQ(functions.FindActiveXProgId(functions.CreateFunctionCall(2, false, 0, 0)), _bstr_t(L"QuillonOffline.UICtrl"));
    EXPECT_EQ(functions.FindActiveXProgId(functions.CreateFunctionCall(3, false, 0, 0)), _bstr_t(L"QuillonOnline.UICtrl"));
    EXPECT_EQ(functions.FindActiveXProgId(functions.CreateFunctionCall(10, false, 0, 0)), _bstr_t(L"Orrick.UICtrl"));
}

TEST_F(ManagersTest, AboutFunctionIsLabelledInTheFramesLanguage)
{
    Accept();
    const _bstr_t engineering = L"<FDT xmlns='x-schema:FDTOperationPhaseSchema.xml' operationPhase='engineering'/>";
    const _bstr_t list = functions.GetXML(engineering);
    EXPECT_NE(list.str().find(L"label=\"About the Quillon DTM\""), std::wstring::npos) << list.str();
    dtm->Callback_SetLanguage(L"1031");
    // The list is asked for again with the same phase document and no new Accept, so the changed
    // label shows that the text follows the current language.
    EXPECT_NE(functions.GetXML(engineering).str().find(L"label=\"Über den Quillon-DTM\""), std::wstring::npos);
}

TEST_F(ManagersTest, OpenControlsHearOfANewLanguage)
{
    fntest::FrameThread frame;
    ComPtr<fntest::TestControl> control = frame.NewControl();
    // The control is created, registered and unregistered on the frame's thread, while the
    // language changes on the test's thread.
    frame.Run([&] { controls.RegisterControl(L"QuillonOnline.UICtrl", L"invoke-1", control.get()); });

    dtm->Callback_SetLanguage(L"1031");
    // The notice arrives on its own time, so the test waits for the first delivery and then checks
    // that it is the only one.
    ASSERT_TRUE(Eventually([&] { return !control->Deliveries().empty(); }));
    const auto deliveries = control->Deliveries();
    ASSERT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(deliveries[0].id, 1);
    EXPECT_EQ(deliveries[0].text, L"<DTMInfo languageChanged='1'/>");

    dtm->Callback_SetLanguage(L"1031");  // the same language: nothing is queued
    EXPECT_EQ(controls.GetPendingNotificationCount(), 0u);
    // Uses the same invoke id as the registration, and takes the control off the list before the
    // control and its thread go.
    frame.Run([&] { controls.UnregisterControl(L"invoke-1"); });
}

}  // namespace
}  // namespace devicetest
