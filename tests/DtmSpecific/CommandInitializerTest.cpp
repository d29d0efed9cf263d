/*
 * Runs the command initializer afresh for each test and checks what it leaves in the two objects
 * it fills. The assembler gives back each command with its items and response codes, and the
 * selector names the command that reads or writes a parameter. One test walks the content rows and
 * compares totals, one compares fixed choices per parameter, and the last runs the initializer a
 * second time and expects a logged failure. The assembler gets null for its parameter registry,
 * since no answer is decoded here.
 */
#include <gtest/gtest.h>

#include "DeviceModel/communication/CommandAssembler.h"
#include "DeviceModel/communication/CommandSelector.h"
#include "DeviceModel/communication/HARTCommand.h"
#include "DeviceModel/communication/HARTResponseCode.h"
#include "DeviceModel/communication/Transaction.h"
#include "DtmSpecific/initializers/CommandTables.h"
#include "DtmSpecific/initializers/CommunicationInitializers.h"
#include "dtm/runtime/errors/BaseException.h"
#include "tests/DeviceModel/parameters/ParameterTestSupport.h"
#include "tests/dtm/runtime/RecordingLog.h"

namespace {

class CommandContent : public testing::Test {
protected:
    void SetUp() override { CCommandInitializer(&assembler, &selector).Initialize(); }

    CHARTCommand* Command(std::int32_t number) { return dynamic_cast<CHARTCommand*>(assembler.GetCommand(number)); }
    // Pairs the command number with the preset parameter id so that one comparison covers both: id
    // 8 gives {9, 125}, id 4 gives {1, 0}.
    std::pair<std::int32_t, std::int32_t> Read(std::int32_t id)
    {
        const CCommandIdentifier identifier = selector.GetCommandIdentifierForParameter(id, false);
        return {identifier.GetCommandNumber(), identifier.GetPresetParameterId()};
    }

    // Declared before the assembler and the selector, which take its address, so it is built first
    // and destroyed last.
    FakeCommonServices services;
    CCommandAssembler assembler{&services, nullptr, nullptr};
    CCommandSelector selector{&services};
};

}  // namespace

TEST_F(CommandContent, EveryCommandIsFiledWithItsItemsAndCodes)
{
    std::size_t requestItems = 0, responseItems = 0, codes = 0;
    for (const auto& row : QuillonContent::CommandRows()) {
        CHARTCommand* command = Command(row.number);
        // Fatal, because the lines below use the pointer; it is also null when the filed command
        // is not a CHARTCommand.
        ASSERT_NE(command, nullptr) << row.number;
        ASSERT_NE(command->GetTransaction(1), nullptr) << "the empty second transaction";
        EXPECT_TRUE(command->GetTransaction(1)->GetRequestItems().empty());
        requestItems += command->GetTransaction(0)->GetRequestItems().size();
        responseItems += command->GetTransaction(0)->GetResponseItems().size();
        for (const auto& code : row.codes) {
            const CHARTResponseCode* filed = command->FindResponseCode(code.code);
            ASSERT_NE(filed, nullptr) << row.number << "/" << code.code;
            EXPECT_EQ(filed->GetType(), code.type);
            ++codes;
        }
        // The lookup holds the command number as text under the number plus 30000, so command 173
        // is the name "173" with id 30173.
        EXPECT_EQ(services.lookup.GetNameForID(row.number + 30000), std::to_wstring(row.number));
    }
    // 65 commands of the device and the four that the methods send besides.
    EXPECT_EQ(QuillonContent::CommandRows().size(), 69u);
    // Device-specific 20 + standard 24 + commands 36/37/41/83 one.
    EXPECT_EQ(requestItems, 20u + 24u + 1u);
    // Device-specific 39 + standard 78 + 61 indexed + 4 constants + command 83 one.
    EXPECT_EQ(responseItems, 39u + 78u + 61u + 4u + 1u);
    // The sum is 468. The loop proves that each listed code is filed; the total also catches a
    // code missing from the rows themselves, which the loop could not notice.
    EXPECT_EQ(codes, 259u + 180u + 8u + 8u + 4u + 9u);

    const auto& items130 = Command(130)->GetTransaction(0)->GetResponseItems();
    ASSERT_EQ(items130.size(), 2u);
    EXPECT_EQ(items130[0].GetId(), 27);
    EXPECT_EQ(items130[1].GetId(), 28);
    EXPECT_EQ(Command(173)->FindResponseCode(33)->GetDescription(), L"CMD_173_33_Descr");
    EXPECT_EQ(Command(172)->FindResponseCode(33), nullptr);
    EXPECT_EQ(Command(138), nullptr);
}

TEST_F(CommandContent, FirstRegistrationChoosesTheCommand)
{
    using Choice = std::pair<std::int32_t, std::int32_t>;
    // Each entry is the parameter id, then the expected command number and preset parameter id.
    const std::pair<std::int32_t, Choice> reads[] = {
        {4, {1, 0}},   {5, {1, 0}},    {8, {9, 125}},  {11, {9, 125}}, {12, {14, 0}},  {15, {15, 0}},
        {18, {80, 147}}, {102, {0, 0}}, {120, {0, 0}}, {2, {13, 0}},   {131, {13, 0}}, {55, {144, 0}},
        {27, {130, 0}}, {47, {134, 0}},
    };
    for (const auto& [id, choice] : reads) EXPECT_EQ(Read(id), choice) << id;
    for (std::int32_t id : {92, 99, 36, 37, 38, 42, 43, 54, 56, 61})
        EXPECT_FALSE(selector.HasReadCommand(id)) << id;

    // Parameter id and writing command. Reading and writing are separate choices: id 18 is read
    // with command 80 and written with 177.
    const std::pair<std::int32_t, std::int32_t> writes[] = {
        {1, 6}, {97, 6}, {129, 17}, {2, 18}, {131, 18}, {132, 19}, {124, 22}, {138, 35}, {139, 35}, {121, 59},
        {18, 177}, {26, 178}, {27, 173}, {32, 176}, {48, 181}, {49, 180}, {53, 187}, {120, 172},
    };
    for (const auto& [id, number] : writes)
        EXPECT_EQ(selector.GetCommandIdentifierForParameter(id, true).GetCommandNumber(), number) << id;
    for (std::int32_t id : {5, 55, 36, 42, 54, 133, 148}) EXPECT_FALSE(selector.HasWriteCommand(id)) << id;
}

TEST_F(CommandContent, ASecondTableFailsAndIsLoggedOnce)
{
    // SetUp has already filled both objects, so the log is emptied to count just what the second
    // run writes.
    quillon::test::ClearLog();
    EXPECT_THROW(CCommandInitializer(&assembler, &selector).Initialize(), CBaseException);
    const auto entries = quillon::test::LoggedEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].location.rfind(L"CCommandInitializer::Initialize (.\\DtmSpecific\\CommunicationInitializers:", 0),
              0u);
    EXPECT_NE(entries[0].description.find(L"129"), std::wstring::npos) << entries[0].description;
}
