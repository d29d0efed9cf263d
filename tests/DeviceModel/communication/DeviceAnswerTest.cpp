// The one judgement of a device's answer: by the HART class the command's table gives the code,
// HART's own meaning for the codes every command may give, and the words the user reads.
#include <gtest/gtest.h>

#include <memory>

#include "DeviceModel/communication/DeviceAnswer.h"
#include "DeviceModel/communication/HARTResponseCode.h"
#include "DeviceModel/communication/HARTTransaction.h"
#include "tests/DeviceModel/communication/CommunicationTestSupport.h"

namespace {
using namespace hartservicetest;

// One case for the judgement. The command picks what the table can say: 1 has codes of its own, 13
// is in the table without codes, and 99 is not in it.
struct Row {
    const char* name;
    std::int32_t command;
    CDataExchangeStatus status;
    EAnswerVerdict verdict;
    const wchar_t* words;  // empty: accepted
};

// Code(0x82) has its high bit set, which in HART marks a communication error, so the row that uses
// it expects the number 130 (0x82) to be named as an error and not as a response code.
CDataExchangeStatus Code(std::uint8_t code) { return CDataExchangeStatus(0, code); }

class DeviceAnswers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Code 32 is entered as a plain miscellaneous error, so the Busy verdict expected for
        // command 1 cannot come from this class. Code 9 is a process error here but a data-entry
        // warning on the transaction below; taking the command's entry first would turn the
        // expected "nearest" into "applied_process_too_high".
        CHARTCommand* read = AddCommand(table, 1, {}, {});
        for (const auto& [code, type, key] :
             {std::tuple{0, EResponseSuccess, L"success"}, std::tuple{8, EResponseMiscWarning, L"update_failure"},
              std::tuple{14, EResponseDataEntryWarning, L"span_too_small"},
              std::tuple{7, EResponseModeError, L"in_write_protect_mode"},
              std::tuple{9, EResponseProcessError, L"applied_process_too_high"},
              std::tuple{32, EResponseMiscError, L"busy"}})
            read->AddResponseCode(std::make_unique<CHARTResponseCode>(code, type, key));
        // A transaction's own entry goes before the command's.
        dynamic_cast<CHARTTransaction*>(read->GetTransaction(0))
            ->AddResponseCode(std::make_unique<CHARTResponseCode>(9, EResponseDataEntryWarning, L"nearest"));
        // Without codes of its own, command 13 shows what HART's meanings alone give: 16, 24, 32
        // and 64 are known, while 5 stays undefined.
        AddCommand(table, 13, {}, {});
    }

    // The store has to be declared before the table, since members are built in this order and the
    // table takes the address of the store's registry.
    TestStore store;
    CCommandAssembler table{nullptr, &store.registry, nullptr};
};

TEST_F(DeviceAnswers, AreJudgedByTheirHartClassAndToldInTheDevicesWords)
{
    const Row rows[] = {
        {"success", 1, Code(0), EAnswerVerdict::Accepted, L""},
        {"success of a command without codes", 13, Code(0), EAnswerVerdict::Accepted, L""},
        {"misc warning", 1, Code(8), EAnswerVerdict::Warning,
         L"HART command 1, transaction 0 answered with response code 8: update_failure"},
        {"data-entry warning", 1, Code(14), EAnswerVerdict::Warning,
         L"HART command 1, transaction 0 answered with response code 14: span_too_small"},
        {"the transaction's entry first", 1, Code(9), EAnswerVerdict::Warning,
         L"HART command 1, transaction 0 answered with response code 9: nearest"},
        {"mode error", 1, Code(7), EAnswerVerdict::Refused,
         L"HART command 1, transaction 0 answered with response code 7: in_write_protect_mode"},
        {"busy whatever class the table gives it", 1, Code(32), EAnswerVerdict::Busy,
         L"HART command 1, transaction 0: the device stayed busy."},
        {"busy where the table lacks it", 13, Code(32), EAnswerVerdict::Busy,
         L"HART command 13, transaction 0: the device stayed busy."},
        {"access restricted where the table lacks it", 13, Code(16), EAnswerVerdict::Refused,
         L"HART command 13, transaction 0 answered with response code 16: access_restricted"},
        {"not implemented where the table lacks it", 13, Code(64), EAnswerVerdict::Refused,
         L"HART command 13, transaction 0 answered with response code 64: Command_not_implemented"},
        {"a code neither defines", 13, Code(5), EAnswerVerdict::Undefined,
         L"HART command 13, transaction 0 answered with response code 5, which the command does not define."},
        {"a command the table lacks", 99, Code(5), EAnswerVerdict::Undefined,
         L"HART command 99, transaction 0 answered with response code 5, which the command does not define."},
        {"a warning of HART's where the table lacks it", 13, Code(24), EAnswerVerdict::Warning,
         L"HART command 13, transaction 0 answered with response code 24: command_specific_warning"},
        {"8 is a warning of HART's for a command the table lacks", 99, Code(8), EAnswerVerdict::Warning,
         L"HART command 99, transaction 0 answered with response code 8: command_specific_warning"},
        {"communication error", 1, Code(0x82), EAnswerVerdict::CommunicationError,
         L"HART command 1, transaction 0 failed with the communication error 130."},
    };
    // The trace puts the row's name into a failure message; without it a mismatch would not tell
    // which row it came from.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CDeviceAnswer answer = CDeviceAnswer::Judge(&table, CCommandIdentifier(row.command, 0), row.status);
        EXPECT_EQ(answer.GetVerdict(), row.verdict);
        // A warning counts as carried out just like an accepted answer; Refused, Busy, Undefined
        // and CommunicationError do not.
        EXPECT_EQ(answer.IsCarriedOut(),
                  row.verdict == EAnswerVerdict::Accepted || row.verdict == EAnswerVerdict::Warning);
        EXPECT_EQ(answer.Words(), row.words);
    }
}

TEST_F(DeviceAnswers, AMethodsCodeIsJudgedAsTheAnswerItCameWith)
{
    // Code 14 is taken from command 1's own entries, whereas 32 on command 13 has no entry and
    // still gives Busy with the description "busy".
    EXPECT_EQ(CDeviceAnswer::JudgeCode(&table, 1, 14).GetVerdict(), EAnswerVerdict::Warning);
    EXPECT_EQ(CDeviceAnswer::JudgeCode(&table, 13, 32).GetVerdict(), EAnswerVerdict::Busy);
    EXPECT_EQ(CDeviceAnswer::JudgeCode(&table, 13, 32).Description(), L"busy");
    // Without a table only HART's own codes are known: its warnings and the codes of every command.
    EXPECT_EQ(CDeviceAnswer::JudgeCode(nullptr, 1, 16).GetVerdict(), EAnswerVerdict::Refused);
    // Codes 14 and 100 are warnings without a table, but 13 is not, so a neighbouring number says
    // nothing about a code's class. An undefined code has no definition, and callers of
    // GetDefinition must expect null.
    EXPECT_EQ(CDeviceAnswer::JudgeCode(nullptr, 1, 14).GetVerdict(), EAnswerVerdict::Warning);
    EXPECT_EQ(CDeviceAnswer::JudgeCode(nullptr, 1, 100).GetVerdict(), EAnswerVerdict::Warning);
    EXPECT_EQ(CDeviceAnswer::JudgeCode(nullptr, 1, 13).GetVerdict(), EAnswerVerdict::Undefined);
    EXPECT_EQ(CDeviceAnswer::JudgeCode(nullptr, 1, 13).GetDefinition(), nullptr);
}

}  // namespace
