// What the open controls hear from the Quillon DTM, as two test controls registered under the
// online and the offline control's ProgIDs receive it through the user-interface manager: each
// notice with its id, its fixed text form and its target.
#include <gtest/gtest.h>

#include <algorithm>

#include "DeviceModel/model/IObserveService.h"
#include "DeviceModel/parameters/IParameters.h"
#include "DeviceModel/parameters/IVirtualMemory.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "DeviceModel/ui/IUIService.h"
#include "dtm/functions/EditActionPage.h"
#include "dtm/interfaces/NotificationIds.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "platform/xml/XmlDocument.h"
#include "platform/xml/XmlNodeList.h"
#include "tests/DtmSpecific/QuillonTestDTM.h"
#include "tests/dtm/device/WiredDTMTest.h"
#include "tests/dtm/functions/FunctionTestDoubles.h"
#include "tests/dtm/runtime/ThreadTestSupport.h"

namespace notices_test {

using namespace devicetest;
using runtime_test::Eventually;

constexpr const wchar_t* kOnline = L"QuillonOnline.UICtrl";
constexpr const wchar_t* kOffline = L"QuillonOffline.UICtrl";

// (id, text) of a delivery, for comparing whole sequences.
using Notice = std::pair<LONG, std::wstring>;

class ControlNotices : public WiredDTMTest<QuillonTestDTM> {
protected:
    // This body runs before the members are destroyed, so the frame thread and both test controls
    // still exist while the manager shuts down and the DTM is released. Leaving the order to the
    // base class would destroy them first.
    ~ControlNotices() override
    {
        controls.Shutdown();
        dtm.reset();
    }

    // Both controls are created and then registered from within the frame thread. The
    // fatal-failure check stops here when the DTM could not be built, before anything uses it.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(CreateWithModel(Managers::Wired));
        online = frame.NewControl();
        offline = frame.NewControl();
        frame.Run([&] {
            controls.RegisterControl(kOnline, L"invoke-online", online.get());
            controls.RegisterControl(kOffline, L"invoke-offline", offline.get());
        });
    }

    void Forget()
    {
        // A marker delivered to both: once both have it, everything before it was delivered.
        controls.NotifyAll(9999, L"marker");
        Eventually([&] {
            return !online->Deliveries().empty() && online->Deliveries().back().id == 9999 &&
                   !offline->Deliveries().empty() && offline->Deliveries().back().id == 9999;
        });
        // The base is the number of deliveries including the marker, so it is the index of the
        // first notice that comes after it. Notices from the set-up thus never count in a test.
        base[0] = online->Deliveries().size();
        base[1] = offline->Deliveries().size();
    }
    // The notices since the last Forget, after a closing marker has come through.
    std::pair<std::vector<Notice>, std::vector<Notice>> Since()
    {
        // Call Forget before each Since. The base is not moved here, and a closing marker left
        // from an earlier call would satisfy the wait at once.
        controls.NotifyAll(9998, L"end");
        std::vector<Notice> result[2];
        const fntest::TestControl* each[2] = {online.get(), offline.get()};
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(Eventually([&] {
                const auto deliveries = each[i]->Deliveries();
                return !deliveries.empty() && deliveries.back().id == 9998;
            }));
            const auto deliveries = each[i]->Deliveries();
            // The last delivery is the closing marker and is left out. With a base of 3 and 5
            // deliveries, index 3 is taken and index 4, the marker, is not.
            for (std::size_t d = base[i]; d + 1 < deliveries.size(); ++d)
                result[i].emplace_back(deliveries[d].id, deliveries[d].text);
        }
        return {result[0], result[1]};
    }

    fntest::FrameThread frame;
    ComPtr<fntest::TestControl> online;
    ComPtr<fntest::TestControl> offline;
    // Index 0 belongs to the online control and index 1 to the offline one, the same order as in
    // Since.
    std::size_t base[2] = {0, 0};
};

}  // namespace notices_test

using namespace notices_test;

TEST_F(ControlNotices, ANewLanguageIsAStatusNoticeToEveryControl)
{
    // Drops what the controls heard during set-up, so that the whole sequence can be compared, not
    // just searched for the language notice.
    Forget();
    dtm->Callback_SetLanguage(L"1031");
    const auto [toOnline, toOffline] = Since();
    const std::vector<Notice> expectedNotices{{1, L"<DTMInfo languageChanged='1'/>"}};
    EXPECT_EQ(toOnline, expectedNotices);
    EXPECT_EQ(toOffline, expectedNotices);
}

// A device answer for a parameter is a parameter notice whose text is the parameter id, to the
// control registered with that parameter's store only.
TEST_F(ControlNotices, ParameterNoticesReachTheControlOfTheirStoreOnly)
{
    // Store 2 belongs to the online control and store 1 to the offline one.
    IParameters* stores = dtm->GetDeviceModel()->GetParameters();
    IVirtualMemory* onlineStore = stores->GetVirtualMemory(2);
    IVirtualMemory* offlineStore = stores->GetVirtualMemory(1);
    const auto answer = [](IVirtualMemory* store, std::int32_t id) {
        CPrimitiveParameter* parameter = store->GetPrimitiveParameter(id);
        // The answer is the parameter's own current transmit data, so its size fits and the value
        // stays as it was; the notice is expected all the same. The bytes are copied first, so the
        // store is not handed the parameter's own buffer as its source.
        std::vector<std::uint8_t> bytes(parameter->GetTransmitData(),
                                        parameter->GetTransmitData() + parameter->GetTransmitSize());
        store->SetTransmittedData(id, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    };
    Forget();
    // Two different ids are used so that a notice sent to the wrong control would show up as a
    // wrong text or an additional entry.
    answer(onlineStore, 4);
    answer(offlineStore, 5);
    const auto [toOnline, toOffline] = Since();
    EXPECT_EQ(toOnline, (std::vector<Notice>{{100, L"4"}}));
    EXPECT_EQ(toOffline, (std::vector<Notice>{{100, L"5"}}));
}

TEST_F(ControlNotices, AChangedObserveListIsAnEmptyNoticeToEveryControl)
{
    IObserveService* observe = dtm->GetDeviceModel()->GetObserveService();
    ASSERT_NE(observe, nullptr);
    Forget();
    // Adding and removing are two changes, so two equal notices are expected; they are not merged,
    // although the list ends as it began.
    observe->AddObservedParameter(4);
    observe->RemoveObservedParameter(4);
    const auto [toOnline, toOffline] = Since();
    const std::vector<Notice> expectedNotices{{1700, L""}, {1700, L""}};
    EXPECT_EQ(toOnline, expectedNotices);
    EXPECT_EQ(toOffline, expectedNotices);
}

// The page of a running edit action, in the current language, and the notice that it is done.
TEST_F(ControlNotices, AnEditActionIsAPageThenAnEmptyNotice)
{
    // The spaces in front and the tab behind are deliberate: the label checked below must come out
    // without them.
    GetLanguageSupport()->SetText(L"DTMCOREIMPL_EDITACTION_RUN", L"  Action is running ...\t");
    Forget();
    // The test sends both notices itself, so no edit action runs. What is checked is the built
    // page and its way to the controls.
    controls.NotifyAll(NotificationId::EditActionPage, CEditActionPage::Build().c_str());
    controls.NotifyAll(NotificationId::EditActionFinished, L"");
    const auto [toOnline, toOffline] = Since();
    // Fatal, because the entries are indexed below. Comparing the two sequences next lets the
    // remaining checks look at the online control's copy alone.
    ASSERT_EQ(toOnline.size(), 2u);
    EXPECT_EQ(toOffline, toOnline);
    EXPECT_EQ(toOnline[0].first, 1600);
    EXPECT_EQ(toOnline[1], (Notice{1601, L""}));
    const std::wstring page = toOnline[0].second;
    // Searching backwards from position 0 can match only at the start, so this fails if anything,
    // such as an XML declaration, stands before the root element.
    EXPECT_EQ(page.rfind(L"<MethodPage>", 0), 0u) << "no declaration: " << page;
    XmlDocument document = GetXMLLoader()->LoadFromString(page.c_str(), false, GetNullNamespaceManager());
    ASSERT_TRUE(document);
    XmlNodeList views = document.selectNodes(L"/MethodPage/UILayoutDescription/ApplicationArea/GenericView");
    ASSERT_EQ(views.length(), 1);
    EXPECT_EQ(views.item(0).getAttributeNode(L"viewId").text(), L"1");
    EXPECT_EQ(views.item(0).getAttributeNode(L"layoutManager").text(), L"SingleColumnLayout");
    // Takes the child elements of any name, so the count of one also rules out further controls
    // beside the caption.
    XmlNodeList captions = views.item(0).selectNodes(L"*");
    ASSERT_EQ(captions.length(), 1);
    EXPECT_EQ(captions.item(0).nodeName(), L"FdtCaptionControl");
    EXPECT_EQ(captions.item(0).getAttributeNode(L"controlId").text(), L"1");
    EXPECT_EQ(captions.item(0).getAttributeNode(L"label").text(), L"Action is running ...");
    EXPECT_TRUE(document.selectSingleNode(L"/MethodPage/ControlData"));
    EXPECT_TRUE(document.selectSingleNode(L"/MethodPage/Response"));
}
