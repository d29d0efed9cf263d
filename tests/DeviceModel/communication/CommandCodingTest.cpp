// The coding of request and response data: a table of parameter types, masks and constants run
// in both directions, and what a short or garbled answer leaves behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "DeviceModel/communication/CommandDataBase.h"
#include "DeviceModel/parameters/CollectionParameters.h"
#include "dtm/interfaces/NotificationIds.h"
#include "dtm/runtime/errors/BaseException.h"
#include "tests/DeviceModel/communication/CommunicationTestSupport.h"

namespace {
using namespace hartservicetest;

// One parameter's round trip: text is set before encoding, other before decoding, and the decoded
// value must match back, or text where back is null.
struct Value {
    std::int32_t id;
    const wchar_t* text;
    const wchar_t* other;            // a different value the decoding must overwrite
    const wchar_t* back = nullptr;   // what comes back, when not the text itself
};

// The items serve as both request and response of one command. The wire text is hexadecimal, two
// digits a byte; it is the expected request and is then fed back as the answer. A row without
// values checks the encoding and length, and that decoding runs through.
struct CodingCase {
    const char* name;
    std::vector<Item> items;
    std::vector<Value> values;
    const wchar_t* wire;
};

// Fills a store with parameters of different types under fixed ids, which the tests then use in
// their items. Ids 10 to 12 serve the mask rows: two single bytes that can share one, and a 16-bit
// value for a mask wider than a byte.
class CommandCoding : public testing::Test {
protected:
    CommandCoding()
    {
        store.Numeric(1, EUInt8);
        store.Numeric(2, EUInt16);
        store.Numeric(3, EUInt24);
        store.Numeric(4, EUInt32);
        store.Numeric(5, EInt8);
        store.Numeric(6, EInt16);
        store.Numeric(7, EFloat);
        store.Primitive(store.factory.CreateStringParameter(8, L"tag", EPackedAscii, 8));
        store.Primitive(store.factory.CreateDateParameter(9, L"date"));
        store.Numeric(10, EUInt8);
        store.Numeric(11, EUInt8);
        store.Numeric(12, EUInt16);
        store.Numeric(13, EInt32);
        auto* units = static_cast<CPrimitiveParameter*>(store.factory.CreateEnumParameter(14, L"units", EEnum8));
        auto* collection = static_cast<CStandardCollectionParameter*>(store.factory.CreateCollection(100, L"rec"));
        // Member 1 of collection 100 is parameter 2, so an indexed item with the path 1 reads and
        // writes that parameter.
        collection->AddRecordMember(1, 2, L"", L"");
        (void)units;
    }

    // Files the items as the request and the response of command number.
    void File(std::uint32_t number, const std::vector<Item>& items)
    {
        // Everything goes into transaction 0, the one the tests ask for.
        auto* command = new CHARTCommand(number);
        for (const Item& item : items) {
            switch (item.kind) {
            case Item::Constant:
                command->AddRequestConstant(static_cast<std::uint8_t>(item.id), 0);
                command->AddResponseConstant(static_cast<std::uint8_t>(item.id), 0);
                break;
            case Item::Parameter:
                command->AddRequestParameter(item.id, 0, item.mask, -1, item.width);
                command->AddResponseParameter(item.id, 0, item.mask, -1, item.width);
                break;
            case Item::Indexed:
                // Indexed items are filed for the response only, so a command with them cannot be
                // checked through its request.
                command->AddResponseIndexedParameter(item.id, item.path, 0, item.mask, -1, item.width);
                break;
            }
        }
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(assembler.AddCommand(command, static_cast<std::int32_t>(number)));
    }

    TestStore store;
    // Declared after store, whose members it points to, so that it is built after them and
    // destroyed before them.
    CCommandAssembler assembler{&store.services, &store.registry, nullptr};
};

// Each row is encoded, compared, overwritten in the store and decoded again. The plain rows show
// the byte order: 258 is 0x0102, and -16909061 is FEFDFCFB in two's complement. The date 0F037C is
// day 15, month 3 and year 1900 + 124. ABCD is packed at six bits a character, and the four spaces
// that fill the tag up to eight give 820820.
TEST_F(CommandCoding, ATableOfItemsTravelsMostSignificantByteFirstInBothDirections)
{
    // Masked values are shifted to their mask's lowest bit: 20 under 0xF8 becomes 0xA0, and 5
    // under 0x07 joins it to make A5. Items share bytes only while their masks do not overlap and
    // have the same width. Two masks of 0x0F therefore give 01 02, and 171 under 0x0FF0 takes two
    // new bytes, 0AB0, after the 03. Bits outside the mask are lost: 13 under 0x07 goes out and
    // comes back as 5.
    const std::vector<CodingCase> table = {
        {"unsigned 16", {P(2)}, {{2, L"258", L"7"}}, L"0102"},
        {"unsigned 24 and 32", {P(3), P(4)}, {{3, L"66051", L"1"}, {4, L"16909060", L"1"}}, L"01020301020304"},
        {"signed 8 and 16", {P(5), P(6)}, {{5, L"-2", L"3"}, {6, L"-2", L"3"}}, L"FEFFFE"},
        {"IEEE float", {P(7)}, {{7, L"1.5", L"-2"}}, L"3FC00000"},
        {"packed ASCII as stored", {P(8)}, {{8, L"ABCD", L"ZZZZ"}}, L"0420C4820820"},
        {"date as stored", {P(9)}, {{9, L"2024-03-15", L"2013-01-01"}}, L"0F037C"},
        {"two masks share a byte", {P(10, 0xF8), P(11, 0x07)}, {{10, L"20", L"1"}, {11, L"5", L"1"}}, L"A5"},
        {"an overlapping mask opens a new byte", {P(10, 0x0F), P(11, 0x0F)}, {{10, L"1", L"9"}, {11, L"2", L"9"}},
         L"0102"},
        {"a wider mask opens a new group", {P(10, 0x0F), P(12, 0x0FF0)}, {{10, L"3", L"1"}, {12, L"171", L"1"}},
         L"030AB0"},
        {"a mask keeps only its bits", {P(10, 0x07), P(1)}, {{10, L"13", L"1", L"5"}, {1, L"7", L"1"}}, L"0507"},
        {"constants around parameters", {K(254), P(1), K(0x10)}, {{1, L"7", L"1"}}, L"FE0710"},
        {"enumeration", {P(14)}, {}, L"00"},
        {"signed 32", {P(13)}, {{13, L"-16909061", L"5"}}, L"FEFDFCFB"},
    };
    std::uint32_t number = 0;
    for (const CodingCase& row : table) {
        SCOPED_TRACE(row.name);
        // Each row gets a number of its own, since the assembler still holds the commands of the
        // rows before.
        File(++number, row.items);
        for (const Value& value : row.values) store.Set(value.id, value.text);

        EXPECT_EQ(assembler.GetRequestHexString(number, 0), row.wire);
        EXPECT_EQ(assembler.GetExpectedResponseLength({static_cast<std::int32_t>(number), 0}),
                  std::wcslen(row.wire) / 2);

        // Overwritten first, so that a decoding that stored nothing would not pass on the values
        // left from encoding.
        for (const Value& value : row.values) store.Set(value.id, value.other);
        assembler.AnalyseHexStringByteArray(row.wire, {static_cast<std::int32_t>(number), 0});
        for (const Value& value : row.values) {
            // Compared with the parameter's own rendering of the expected text.
            const std::wstring decoded = store.Get(value.id);
            // The decoded text has to be read before this line, which overwrites it so that the
            // store renders the expected text in the same format.
            store.Set(value.id, value.back ? value.back : value.text);
            EXPECT_EQ(decoded, store.Get(value.id)) << value.id;
        }
    }
}

TEST_F(CommandCoding, AResponseConstantHoldsTheByteThatArrivedAndAnIndexedItemReachesItsMember)
{
    // One byte for the constant and two for parameter 2 behind collection 100 make the expected
    // three. No collection 101 was created, so the last item adds nothing.
    File(1, {K(254), {Item::Indexed, 100, 0, 0, {{1, false}}}, {Item::Indexed, 101, 0, 0, {{1, false}}}});
    EXPECT_EQ(assembler.GetExpectedResponseLength({1, 0}), 3u) << "an item whose path leads nowhere is no byte";
    // 0x77 arrives where the table has 254: a differing constant is no error, and the response
    // item takes on the received byte. 0102 goes to parameter 2 as 258, and the two FF bytes lie
    // beyond the table.
    assembler.AnalyseHexStringByteArray(L"770102FFFF", {1, 0});
    EXPECT_EQ(assembler.GetCommand(1)->GetTransaction(0)->GetResponseItems()[0].GetConstant(), 0x77);
    EXPECT_EQ(store.Get(2), L"258");
}

// A byte whose text cannot be made when it holds 0xEE, as a kind whose text may fail.
class FailingTextParameter : public TestByteParameter {
public:
    using TestByteParameter::TestByteParameter;
    std::wstring GetEngineeringValue() const override
    {
        // Only the text fails; the byte itself can be decoded and stored.
        if (GetValue() == 0xEE) throw std::runtime_error("no text for this value");
        return TestByteParameter::GetEngineeringValue();
    }
};

// One answer for one parameter, decoded once with a log that keeps traces and once with a log that
// does not.
struct TraceCase {
    const char* name;
    std::int32_t id;
    const wchar_t* answer;
    const wchar_t* trace;   // the entry a log that keeps traces gets; null: none
    const char* failure;    // the error the command ends with, whatever the log keeps; "": none
    bool mayFail = false;   // the text is made (and handed to the log) whatever the log keeps
};

// Leaving out the text when no trace is kept must not change how a command ends. Ordinary kinds
// may skip it, but a kind whose text may throw has to make it either way, or the same answer would
// fail with one log setting and pass with the other.
TEST_F(CommandCoding, DecodedValuesAreTracedOnlyForALogThatKeepsTracesAndTextsThatMayFailFailAlike)
{
    store.Primitive(store.factory.CreateStringParameter(15, L"text", EAscii, 4));
    store.online.AddParameter(new FailingTextParameter(L"failing", &store.online, 16), 16);
    // The packed row fills all eight characters, so no padding shows. In the text row, 41 42 are A
    // and B, and the zero bytes after them do not appear in the trace.
    const std::vector<TraceCase> table = {
        {"number", 1, L"07", L"Parameter name p1: 7", ""},
        {"packed ASCII", 8, L"0420C41461C8", L"Parameter name tag: ABCDEFGH", ""},
        {"date", 9, L"0F037C", L"Parameter name date: 2024-03-15", ""},
        // Stored and shown as it came: no calendar check on device data.
        {"date no calendar knows", 9, L"000D00", L"Parameter name date: 1900-13-00", ""},
        {"text", 15, L"41420000", L"Parameter name text: AB", ""},
        {"a kind whose text may fail, made", 16, L"07", L"Parameter name failing: 7", "", true},
        {"a kind whose text may fail, failing", 16, L"EE", nullptr, "no text for this value", true},
    };
    std::uint32_t number = 0;
    for (const TraceCase& row : table) {
        File(++number, {P(row.id)});
        for (const bool keeps : {true, false}) {
            SCOPED_TRACE(std::string(row.name) + (keeps ? ", traces kept" : ", no traces kept"));
            // Both passes and all rows share one logger, so entries left from the pass before
            // would be counted again.
            store.services.logger.entries.clear();
            store.services.logger.keepsTraces = keeps;
            // Stays empty when nothing is thrown, which is what rows with an empty failure expect.
            std::string failure;
            try {
                assembler.AnalyseHexStringByteArray(row.answer, {static_cast<std::int32_t>(number), 0});
            } catch (const std::exception& error) {
                failure = error.what();
            }
            EXPECT_EQ(failure, row.failure);
            std::vector<std::wstring> traced;
            // Only entries with this prefix are compared, so other log entries do not disturb the
            // result. Description and text are joined into the form the table uses.
            for (const LogEntry& entry : store.services.logger.entries)
                if (entry.description.starts_with(L"Parameter name ")) traced.push_back(entry.description + L": " + entry.text);
            std::vector<std::wstring> expected;
            // The failing row has no trace in either pass: its text is never finished, so there is
            // nothing to log.
            if ((keeps || row.mayFail) && row.trace) expected.push_back(row.trace);
            EXPECT_EQ(traced, expected);
        }
    }
}

// Covers three kinds of nothing: command 1 has no items, command 2 was never filed, and command 1
// has no transaction 3. All code as empty text or length 0.
TEST_F(CommandCoding, EmptyTransactionsAndMissingCommandsCodeNothing)
{
    File(1, {});
    EXPECT_EQ(assembler.GetRequestHexString(1, 0), L"");
    EXPECT_EQ(assembler.GetExpectedResponseLength({1, 0}), 0u);
    EXPECT_EQ(assembler.GetRequestHexString(2, 0), L"");
    EXPECT_EQ(assembler.GetRequestHexString(1, 3), L"");
    EXPECT_EQ(assembler.GetExpectedResponseLength({2, 0}), 0u);
    // These two calls have no result to compare; they pass by not throwing.
    assembler.AnalyseHexStringByteArray(L"0102", {2, 0});
    assembler.InvalidateResponseParameters({2, 0});
}

TEST_F(CommandCoding, AShortOrGarbledAnswerChangesNoParameter)
{
    // The items need 1 + 2 + 4 = 7 bytes.
    File(1, {P(1), P(2), P(4)});
    store.Set(1, L"9");
    store.Set(2, L"9");
    store.Set(4, L"9");
    // The answers are three bytes where seven are needed, an odd number of digits, and the right
    // length with two characters that are not hexadecimal.
    for (const wchar_t* answer : {L"010203", L"01020304050", L"0102XX03040506"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(answer)));
        bool refused = false;
        try {
            assembler.AnalyseHexStringByteArray(answer, {1, 0});
        } catch (const CBaseException& error) {
            refused = true;
            // Only the plainly short answer is held to an error code; the garbled ones may be
            // refused with either kind of exception.
            if (std::wstring(answer) == L"010203") {
                EXPECT_EQ(error.GetErrorCode(), 555);
            }
        } catch (const std::exception&) {
            refused = true;
        }
        EXPECT_TRUE(refused);
        // The first byte, 01, is readable in all three answers, yet parameter 1 keeps its 9: an
        // answer is taken whole or not at all.
        EXPECT_EQ(store.Get(1), L"9");
        EXPECT_EQ(store.Get(2), L"9");
        EXPECT_EQ(store.Get(4), L"9");
    }
    // Nine bytes for a table of seven: 01, 0002 and 00000003 are stored, the two FF bytes are left
    // over.
    assembler.AnalyseHexStringByteArray(L"01000200000003FFFF", {1, 0});
    EXPECT_EQ(store.Get(4), L"3") << "bytes beyond the table are ignored";
}

TEST_F(CommandCoding, InvalidatingMarksTheResponseParametersAndTellsTheControls)
{
    // The constant has no parameter behind it, so one observer gets two notices for three items.
    File(1, {K(1), P(1), P(2, 0x0F)});
    store.online.AddObserver(L"Ctrl");
    // Drops whatever was notified during the set-up, so that only the notices of the invalidation
    // are counted.
    store.controls.notifications.clear();
    assembler.InvalidateResponseParameters({1, 0});
    EXPECT_FALSE(store.Find(1)->IsValueValid());
    EXPECT_FALSE(store.Find(2)->IsValueValid());
    EXPECT_EQ(store.controls.notifications.size(), 2u);
    // Three bytes are enough although parameter 2 has 16 bits, because its mask 0x0F fits in one
    // byte.
    assembler.AnalyseHexStringByteArray(L"010203", {1, 0});
    EXPECT_TRUE(store.Find(1)->IsValueValid()) << "device data makes the value valid again";
}

// The controls as they see an answer's notices: each parameter told of, with the value the store
// held of it as the notice was given.
class SeeingControls : public IUIManager {
public:
    explicit SeeingControls(TestStore& store) : store_(store) {}
    void Notify(const std::wstring&, std::int32_t notificationId, const std::wstring& text) override
    {
        // The notice carries the parameter's id as decimal text. The value is read at once, within
        // the notice, so an entry shows what a control would have found at that moment.
        if (notificationId == NotificationId::ParameterNotice)
            seen.push_back(text + L" = " + store_.Get(std::stoi(text)));
    }
    void NotifyAll(std::int32_t, const std::wstring&) override {}

    std::vector<std::wstring> seen;

private:
    // Not owned; the store must outlive this object.
    TestStore& store_;
};

struct UnitOrderCase {
    const char* name;
    std::vector<Item> items;
    const wchar_t* answer;
};

// A unit and a value measured in it, as the gas reading's command brings them: a change of the
// unit tells of the value too. A control that reads the value at its notice sees what the answer
// brought, wherever the unit stands in the answer.
TEST_F(CommandCoding, AnAnswersValuesAreAllStoredBeforeTheControlsHearOfOne)
{
    constexpr std::int32_t kUnit = 20;
    constexpr std::int32_t kReading = 21;
    store.Numeric(kUnit, EUInt8);
    store.Numeric(kReading, EFloat);
    // Makes the reading a dependant of the unit, so a change of the unit gives notice of the
    // reading as well. With the unit first in the answer, that notice could come before the new
    // reading was stored.
    store.Find(kUnit)->AddDependant(store.Find(kReading));
    SeeingControls controls(store);
    store.online.SetUIManager(&controls);
    store.online.AddObserver(L"Ctrl");
    // The same two values in either order: the byte 39 is unit 57, and 40A3851F is a float of
    // about 5.11.
    const std::vector<UnitOrderCase> table = {
        {"the unit first", {P(kUnit), P(kReading)}, L"3940A3851F"},
        {"the reading first", {P(kReading), P(kUnit)}, L"40A3851F39"},
    };
    std::uint32_t number = 0;
    for (const UnitOrderCase& row : table) {
        SCOPED_TRACE(row.name);
        File(++number, row.items);
        // Back to values that differ from the answer's, so that the second row changes both
        // parameters again.
        store.Set(kUnit, L"1");
        store.Set(kReading, L"0");
        controls.seen.clear();
        assembler.AnalyseHexStringByteArray(row.answer, {static_cast<std::int32_t>(number), 0});
        // Built after decoding, so these are the final values that the notices are measured
        // against.
        const std::wstring unit = std::to_wstring(kUnit) + L" = " + store.Get(kUnit);
        const std::wstring reading = std::to_wstring(kReading) + L" = " + store.Get(kReading);
        // Were the reading still 0, a notice given too early would look the same as a right one
        // and the checks below would prove nothing.
        ASSERT_NE(store.Get(kReading), L"0") << "the answer's reading is stored";
        // A notice given before everything was stored would read, say, "21 = 0" and match neither
        // text. Each also holds for an empty list, so the two Contains checks make sure that both
        // parameters were told of.
        EXPECT_THAT(controls.seen, testing::Each(testing::AnyOf(unit, reading)));
        EXPECT_THAT(controls.seen, testing::Contains(unit));
        EXPECT_THAT(controls.seen, testing::Contains(reading));
    }
}

// The shift is the number of zero bits below the lowest set bit: 0xF8 is 11111000 in binary and
// gives 3, and an empty mask gives 32. The byte count reaches up to the highest set bit, whatever
// lies below it, so 0x010000 needs three bytes although its lower two are zero.
TEST(CommandDataBase, MaskShiftAndByteCount)
{
    EXPECT_EQ(CCommandDataBase::GetMaskShift(0), 32u);
    EXPECT_EQ(CCommandDataBase::GetMaskShift(0xF8), 3u);
    EXPECT_EQ(CCommandDataBase::GetMaskShift(0x80000000), 31u);
    EXPECT_EQ(CCommandDataBase::GetByteCount(0), 0u);
    EXPECT_EQ(CCommandDataBase::GetByteCount(0x07), 1u);
    EXPECT_EQ(CCommandDataBase::GetByteCount(0x0FF0), 2u);
    EXPECT_EQ(CCommandDataBase::GetByteCount(0x010000), 3u);
    EXPECT_EQ(CCommandDataBase::GetByteCount(0x01000000), 4u);
}

}  // namespace
