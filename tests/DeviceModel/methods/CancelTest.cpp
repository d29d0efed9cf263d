// A cancel belongs to the run it arrives in: one that arrives between pages (while the method
// talks to the device) ends the run's next page at once; none reaches a later run.
#include <gtest/gtest.h>

#include "dtm/runtime/text/LanguageSupport.h"
#include "tests/DeviceModel/methods/MethodTestSupport.h"

namespace {

using namespace methodtest;

constexpr std::int32_t kMethod = 20000;
const std::wstring kKey = L"QuillonOnline.UICtrl";

std::vector<std::int32_t> Ids(const std::vector<Notification>& notifications)
{
    std::vector<std::int32_t> ids;
    for (const Notification& n : notifications) ids.push_back(n.id);
    return ids;
}

class MethodCancel : public testing::Test {
protected:
    TestContent content;
    MethodRig rig{content};
};

TEST_F(MethodCancel, ACancelBetweenPagesEndsTheNextPageAtOnce)
{
    bool finished = false;
    rig.AddMethod(kMethod, L"m",
                  [&](TestMethod& m) {
                      m.Library().PutMessage(L"first");
                      rig.operations->Cancel();  // as if it arrived while a command went to the device
                      m.Library().PutMessage(L"second");
                      finished = true;
                      return std::wstring();
                  })
        ->SetShowStartScreen(false);
    rig.control.Answer({AnswerText(L"ok")});  // the first page only: the second must not wait
    rig.operations->RunMethod(kMethod, kKey);
    EXPECT_FALSE(finished) << "the second page waited for an answer instead of ending cancelled";
    EXPECT_EQ(Ids(rig.control.Notifications()), (std::vector<std::int32_t>{5000, 5000, 5001}));
    EXPECT_FALSE(rig.operations->IsMethodRunning());
}

TEST_F(MethodCancel, ACancelLeftFromAnEarlierRunReachesNoPageOfTheNext)
{
    int pagesAnswered = 0;
    TestMethod* method = rig.AddMethod(kMethod, L"m", [&](TestMethod& m) {
        if (m.runs == 1) return std::wstring();  // the first run shows no page
        m.Library().PutMessage(L"page");
        ++pagesAnswered;
        return std::wstring();
    });
    method->SetShowStartScreen(false);
    rig.operations->RunMethod(kMethod, kKey);
    method->Cancel();  // late: the run it was meant for has ended
    rig.control.Answer({AnswerText(L"ok")});
    rig.operations->RunMethod(kMethod, kKey);
    EXPECT_EQ(pagesAnswered, 1) << "the new run's page ended as cancelled";
    EXPECT_EQ(Ids(rig.control.Notifications()), (std::vector<std::int32_t>{5001, 5000, 5001}));
}

}  // namespace
