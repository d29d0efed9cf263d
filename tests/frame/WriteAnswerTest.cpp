// A single write judged by the device's answer as the DTM tells it when the write ends, whatever
// the DTM's image showed meanwhile. The double holds the device's answers until the write is asked
// for and then hands them over in the order of the row: no timing decides the outcome.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "dtm/interfaces/IUpdateUI.h"
#include "dtm/interfaces/NotificationIds.h"
#include "frame/DtmControl.h"
#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "tests/support/NullControlDtm.h"

namespace writeanswer {
using frame::DtmControl;
using Outcome = DtmControl::WriteAnswer::Outcome;
using Notices = std::vector<std::pair<LONG, std::wstring>>;
using namespace std::chrono_literals;

class WriteDtm : public quillon::test::NullControlDtm<WriteDtm> {
public:
    Notices answers;  // handed to the control when the write is asked for

    HRESULT RegisterActiveXControl(BSTR, BSTR, IDtmActiveXControl* control, VARIANT_BOOL, VARIANT_BOOL* done) override
    {
        const HRESULT hr = control->QueryInterface(IUpdateUI::iid, reinterpret_cast<void**>(&control_));
        *done = SUCCEEDED(hr) ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT UnregisterActiveXControl(BSTR, VARIANT_BOOL, VARIANT_BOOL* done) override
    {
        control_ = nullptr;
        *done = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT RequestParameterWrite(LONG, BSTR, LONG, VARIANT_BOOL, VARIANT_BOOL* queued) override
    {
        *queued = VARIANT_TRUE;
        for (const auto& [id, text] : answers) control_->UpdateUI(id, _variant_t(text.c_str()));
        return S_OK;
    }

private:
    ComPtr<IUpdateUI> control_;
};

std::pair<LONG, std::wstring> Answer(int command, int code, int type, const wchar_t* words)
{
    return {NotificationId::ResponseCodeInformation,
            L"<ResponseCodeInfo commandNumber='" + std::to_wstring(command) +
                L"' commandTransaction='0' responseCode='" + std::to_wstring(code) + L"' responseCodeType='" +
                std::to_wstring(type) + L"' responseCodeDescription='" + words + L"' responseCodeHelp=''/>"};
}
std::pair<LONG, std::wstring> Ended(long parameter, const wchar_t* command)
{
    return {NotificationId::WriteEnded,
            L"<WriteEnded parameterId='" + std::to_wstring(parameter) + L"' commandNumber='" + command + L"'/>"};
}
// The end of a write the DTM ended for an answer no table defines, with its judgment of it.
std::pair<LONG, std::wstring> EndedByUndefined(long parameter, const wchar_t* command, int answered, int code,
                                               bool carriedOut)
{
    std::pair<LONG, std::wstring> ended = Ended(parameter, command);
    ended.second.insert(ended.second.size() - 2,
                        L" undefinedCodeCommand='" + std::to_wstring(answered) + L"' undefinedCode='" +
                            std::to_wstring(code) + L"' undefinedCodeCarriedOut='" + (carriedOut ? L"1" : L"0") + L"'");
    return ended;
}
const std::pair<LONG, std::wstring> kImage{NotificationId::ParameterNotice, L"5"};

struct Row {
    const char* name;
    Notices answers;
    Outcome outcome;
    std::string said;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

const Row kRows[] = {
    // The image shows the value being sent before the device refuses it: the refusal holds.
    {"RefusedAfterTheImageShowedTheValue",
     {kImage, Answer(35, 7, 4, L"In write protect mode"), kImage, Ended(5, L"35")},
     Outcome::Refused,
     "the device refused it (command 35 answered with response code 7: In write protect mode)"},
    {"Confirmed",
     {Answer(15, 0, 0, L"Success"), Answer(35, 0, 0, L"Success"), kImage, Ended(5, L"35")},
     Outcome::Taken,
     "the device confirmed it"},
    {"TakenWithAWarning",
     {Answer(35, 8, 1, L"Set to nearest possible value"), Ended(5, L"35")},
     Outcome::Taken,
     "the device took it with a warning (command 35 answered with response code 8: Set to nearest possible value)"},
    // A busy device is asked again: its last answer counts.
    {"BusyThenTaken",
     {Answer(35, 32, 6, L"Busy"), Answer(35, 32, 6, L"Busy"), Answer(35, 0, 0, L"Success"), Ended(5, L"35")},
     Outcome::Taken,
     "the device confirmed it"},
    // A refused read after a taken write (a read back of its companions) is none of the write's.
    {"TakenThenAReadRefused",
     {Answer(35, 0, 0, L"Success"), Answer(15, 16, 4, L"Access restricted"), Ended(5, L"35")},
     Outcome::Taken,
     "the device confirmed it"},
    {"NotSentAfterARefusedRead",
     {Answer(130, 16, 4, L"Access restricted"), kImage, Ended(5, L"131")},
     Outcome::NotSent,
     "the DTM did not send it: the device refused its read first (command 130 answered with response code 16: "
     "Access restricted)"},
    {"ABrokenExchange",
     {{NotificationId::CommunicationStatus, L"130"}, kImage, Ended(5, L"35")},
     Outcome::Unconfirmed,
     "the exchange broke down (communication status 130)"},
    {"AWriteEndedWithoutAnAnswer",
     {kImage, Ended(5, L"35")},
     Outcome::Unconfirmed,
     "the DTM reported the write failed"},
    // A code no table defines gets no 551: the write's end carries the DTM's judgment.
    {"AReadFirstAnsweredWithACodeTheCommandDoesNotDefine",
     {Answer(1, 0, 0, L"Success"), kImage, EndedByUndefined(5, L"35", 15, 7, false)},
     Outcome::NotSent,
     "the DTM did not send it: the device refused its read first (command 15 answered with response code 7: "
     "Response code the command does not define)"},
    {"TheWriteAnsweredWithACodeTheCommandDoesNotDefine",
     {Answer(15, 0, 0, L"Success"), EndedByUndefined(5, L"35", 35, 65, false)},
     Outcome::Refused,
     "the device refused it (command 35 answered with response code 65: Response code the command does not define)"},
    // A code the DTM took as carried out leaves the write unconfirmed.
    {"AnUndefinedCodeTheDtmTookAsCarriedOut",
     {EndedByUndefined(5, L"35", 35, 200, true)},
     Outcome::Unconfirmed,
     "the DTM reported the write failed"},
    // Another parameter's end is not this write's.
    {"NoEndOfItsOwn",
     {Answer(35, 0, 0, L"Success"), Ended(6, L"35")},
     Outcome::Unanswered,
     "the DTM did not end the write within the time-out"},
};

class WriteAnswers : public ::testing::TestWithParam<Row> {
protected:
    WriteAnswers()
    {
        EXPECT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
        EXPECT_EQ(WriteDtm::CreateInstance(&dtm), S_OK);
        fake = static_cast<WriteDtm*>(dtm.get());
    }
    ~WriteAnswers() override
    {
        dtm = nullptr;
        CoUninitialize();
    }
    ComPtr<IDtm> dtm;
    WriteDtm* fake = nullptr;
};

TEST_P(WriteAnswers, AreTheDevicesOwn)
{
    const Row& row = GetParam();
    fake->answers = row.answers;
    DtmControl control(dtm.get(), L"QuillonOnline.UICtrl", L"frame-test");
    // Every answer is in before the write returns, so no time-out is waited for.
    const DtmControl::WriteAnswer answer = control.Write(5, 0ms);
    EXPECT_EQ(answer.outcome, row.outcome);
    EXPECT_EQ(answer.Said(), row.said);
    // A watching control judges the same write the same way.
    const auto ended = control.WritesEnded();
    if (row.outcome != Outcome::Unanswered) {
        ASSERT_EQ(ended.size(), 1u);
        EXPECT_EQ(ended.front().first, 5);
        EXPECT_EQ(ended.front().second.outcome, row.outcome);
    }
}

INSTANTIATE_TEST_SUITE_P(Frame, WriteAnswers, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// Two writes one after the other: each is judged by what came after the one before.
TEST_F(WriteAnswers, EachOfTwoWritesIsJudgedByItsOwnAnswers)
{
    fake->answers = {Answer(35, 7, 4, L"In write protect mode"), Ended(5, L"35"), Answer(178, 0, 0, L"Success"),
                     Ended(9, L"178")};
    DtmControl control(dtm.get(), L"QuillonOnline.UICtrl", L"frame-test");
    control.Write(5, 0ms);
    const auto ended = control.WritesEnded();
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_EQ(ended[0].second.outcome, Outcome::Refused);
    EXPECT_EQ(ended[1].first, 9);
    EXPECT_EQ(ended[1].second.outcome, Outcome::Taken);
}

}  // namespace writeanswer
