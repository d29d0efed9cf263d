/*
 * Checks the converters between FDT enumeration numbers and their XML texts, driven by two tables.
 * Each table entry pairs a converter's function pointer with the rows it must satisfy and with
 * inputs it must not recognise, and a parameterised suite runs its tests once per entry. Two
 * further tests tie the directions together: one sends numbers through a writer and back through
 * the reader, the other pins the offset between the two numberings of message buttons. A new
 * converter is covered by adding a table entry, without a new test.
 */
#include "dtm/xml/FdtEnumerations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Serves both directions: the value is the input and the text the expectation for a writer, and
// the reverse for a reader.
struct Row {
    std::int32_t value;
    const wchar_t* text;
};

// One enumeration's number-to-text converter: every listed row, and the numbers outside the
// enumeration with the text they fall back to.
struct ToTextCase {
    // Becomes the last part of the generated test name, so it must be unique within its table and
    // consist of letters, digits and underscores only, as GoogleTest requires.
    const char* name;
    _bstr_t (*convert)(std::int32_t);
    std::vector<Row> rows;
    // Holds the numbers next to the ends of the enumeration. One that counts from 1, such as
    // StatusFlag with 1 to 4, lists 0 and 5; one that counts from 0, such as UserLevel with 0 to
    // 3, lists 4 and -1.
    std::vector<std::int32_t> outside;
    // Either empty or one of the enumeration's own texts. In the second case the output does not
    // reveal a bad number: MessageType 7 gives messageInformation, just as 1 does.
    const wchar_t* fallback;
};

// GoogleTest finds this overload through the argument's type and uses it to show the parameter;
// without it the struct would be printed as raw bytes.
void PrintTo(const ToTextCase& c, std::ostream* os) { *os << c.name; }

// The numbering is part of what is tested, so the rows spell out literal numbers instead of
// deriving them from the enumerations.
const std::vector<ToTextCase> kToText = {
    {"CommunicationError",
     CommunicationErrorToString,
     {{1, L"abort"},
      {2, L"noConnection"},
      {3, L"invalidCommunicationReference"},
      {4, L"notSupportedFeature"},
      {5, L"busy"},
      {6, L"noParallelServices"},
      {7, L"timeout"},
      {8, L"noPendingRequest"},
      {9, L"dtmSpecific"},
      {10, L"unknownError"},
      {11, L"sequenceTimeExpired"}},
     {0, 12, -1},
     L""},
    {"MessageType",
     MessageTypeToString,
     {{0, L"messageExclamation"}, {1, L"messageInformation"}, {2, L"messageQuestion"}, {3, L"messageStop"}},
     {4, 7, -1},
     L"messageInformation"},
    {"MessageButtons",
     MessageButtonsToString,
     {{0, L"buttonsAbortRetryIgnore"},
      {1, L"buttonsOk"},
      {2, L"buttonsOkCancel"},
      {3, L"buttonsRetryCancel"},
      {4, L"buttonsYesNo"},
      {5, L"buttonsYesNoCancel"}},
     {6, 9, -1},
     L"buttonsOk"},
    {"MessageButton",
     MessageButtonToString,
     {{0, L"buttonAbort"},
      {1, L"buttonRetry"},
      {2, L"buttonIgnore"},
      {3, L"buttonOk"},
      {4, L"buttonCancel"},
      {5, L"buttonYes"},
      {6, L"buttonNo"}},
     {7, -1},
     L""},
    {"OperationPhase",
     OperationPhaseToString,
     {{0, L"notSupported"}, {1, L"engineering"}, {2, L"commissioning"}, {3, L"runtime"}, {4, L"service"}},
     {5, -1},
     L"notSupported"},
    {"UserLevel",
     UserLevelToString,
     {{0, L"observer"}, {1, L"operator"}, {2, L"maintenance"}, {3, L"planningEngineer"}},
     {4, -1},
     L"observer"},
    {"DataSetState",
     DataSetStateToString,
     {{0, L"default"}, {1, L"validModified"}, {2, L"invalidModified"}, {3, L"allDataLoaded"}},
     {4, -1},
     L"default"},
    {"FdtVersion", FdtVersionToString, {{0, L"Fdt 1.2"}, {1, L"Fdt 1.2.1"}}, {2, -1}, L"Fdt 1.2"},
    {"DeviceGraphicState",
     DeviceGraphicStateToString,
     {{0, L"device"}, {1, L"diagnosis"}, {2, L"oem"}},
     {3, -1},
     L""},
    {"DocumentClassification",
     DocumentClassificationToString,
     {{0, L"help"}, {1, L"technicalDocumentation"}, {2, L"orderingInformation"}, {3, L"miscellaneous"}},
     {4, -1},
     L""},
    {"BusCategoryUsage", BusCategoryUsageToString, {{0, L"supported"}, {1, L"required"}}, {2, -1}, L""},
    {"LevelOfSupport", LevelOfSupportToString, {{0, L"full"}, {1, L"partial"}}, {2, -1}, L""},
    {"ApplicationId",
     ApplicationIdToString,
     {{1, L"fdtAdjustSetValue"},
      {2, L"fdtAssetManagement"},
      {3, L"fdtAuditTrail"},
      {4, L"fdtConfiguration"},
      {5, L"fdtDiagnosis"},
      {6, L"fdtForce"},
      {7, L"fdtManagement"},
      {8, L"fdtObserve"},
      {9, L"fdtOfflineCompare"},
      {10, L"fdtOfflineParameterize"},
      {11, L"fdtOnlineCompare"},
      {12, L"fdtOnlineParameterize"},
      {13, L"fdtIdentify"},
      {14, L"fdtCalibration"},
      {15, L"fdtMainOperation"},
      {16, L"fdtNetworkManagement"}},
     {0, 17, -1},
     L""},
    {"DataType",
     DataTypeToString,
     {{1, L"byte"},        {2, L"float"},        {3, L"double"},      {4, L"int"},          {5, L"unsigned"},
      {6, L"enumerator"},  {7, L"bitEnumerator"}, {8, L"index"},       {9, L"ascii"},        {10, L"packedAscii"},
      {11, L"password"},   {12, L"bitString"},   {13, L"hexString"},  {14, L"date"},        {15, L"time"},
      {16, L"dateAndTime"}, {17, L"duration"},   {18, L"binary"},     {19, L"structured"},  {20, L"dtmSpecific"}},
     {0, 21, -1},
     L""},
    {"StatusFlag",
     StatusFlagToString,
     {{1, L"ok"}, {2, L"warning"}, {3, L"error"}, {4, L"invalid"}},
     {0, 5, -1},
     L""},
};

class EnumToText : public testing::TestWithParam<ToTextCase> {};

TEST_P(EnumToText, EveryNumberGivesItsText)
{
    // EXPECT lets the loop go on after a mismatch, so one run reports every wrong row, and the
    // number in the message tells which one.
    for (const Row& row : GetParam().rows)
        EXPECT_EQ(GetParam().convert(row.value).str(), row.text) << "number " << row.value;
}

TEST_P(EnumToText, NumbersOutsideGiveTheFallback)
{
    for (std::int32_t value : GetParam().outside)
        EXPECT_EQ(GetParam().convert(value).str(), GetParam().fallback) << "number " << value;
}

// The generator turns the entry's name into the test name, for example
// Fdt/EnumToText.EveryNumberGivesItsText/UserLevel, so that a single converter can be picked with
// a filter.
INSTANTIATE_TEST_SUITE_P(Fdt, EnumToText, testing::ValuesIn(kToText),
                         [](const auto& info) { return std::string(info.param.name); });

// One enumeration's text-to-number converter: every listed text, and texts it does not know
// (which all give 0).
struct ToValueCase {
    const char* name;
    std::int32_t (*convert)(const _bstr_t&);
    std::vector<Row> rows;
    // Near misses of real texts: other capitals, a trailing space or newline, the plural of a
    // button text. They pin that matching is exact, with no trimming or case folding.
    std::vector<const wchar_t*> unknown;
    _bstr_t (*writer)(std::int32_t);  // the converter the other way with the same numbering, or null
};

void PrintTo(const ToValueCase& c, std::ostream* os) { *os << c.name; }

// In each entry 0 also belongs to a listed text, such as observer or notSupported, so a caller
// cannot tell an unknown text from that one by the result.
const std::vector<ToValueCase> kToValue = {
    {"MessageButton",
     StringToMessageButton,
     {{0, L"nobutton"},
      {1, L"buttonAbort"},
      {2, L"buttonRetry"},
      {3, L"buttonIgnore"},
      {4, L"buttonOk"},
      {5, L"buttonCancel"},
      {6, L"buttonYes"},
      {7, L"buttonNo"}},
     {L"", L"ButtonYes", L"buttonYes ", L"buttonsOk", L"yes"},
     nullptr},
    {"OperationPhase",
     StringToOperationPhase,
     {{0, L"notSupported"}, {1, L"engineering"}, {2, L"commissioning"}, {3, L"runtime"}, {4, L"service"}},
     {L"", L"Engineering", L"RUNTIME", L"engineering "},
     OperationPhaseToString},
    {"UserLevel",
     StringToUserLevel,
     {{0, L"observer"}, {1, L"operator"}, {2, L"maintenance"}, {3, L"planningEngineer"}},
     {L"", L"Operator", L"planningengineer", L"administrator"},
     UserLevelToString},
    {"DataSetState",
     StringToDataSetState,
     {{0, L"default"}, {1, L"validModified"}, {2, L"invalidModified"}, {3, L"allDataLoaded"}},
     {L"", L"ValidModified", L"allDataLoaded\n", L"modified"},
     DataSetStateToString},
};

class EnumToValue : public testing::TestWithParam<ToValueCase> {};

// The number 0 is among the rows too, but as unknown texts also give 0, that row alone does not
// prove its text is recognised.
TEST_P(EnumToValue, EveryTextGivesItsNumber)
{
    for (const Row& row : GetParam().rows)
        EXPECT_EQ(GetParam().convert(row.text), row.value) << "text \"" << _bstr_t(row.text).utf8() << "\"";
}

TEST_P(EnumToValue, UnknownTextsGiveZero)
{
    for (const wchar_t* text : GetParam().unknown)
        EXPECT_EQ(GetParam().convert(text), 0) << "text \"" << _bstr_t(text).utf8() << "\"";
}

INSTANTIATE_TEST_SUITE_P(Fdt, EnumToValue, testing::ValuesIn(kToValue),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(EnumRoundTrip, EachReaderReadsBackWhatItsWriterWrites)
{
    for (const ToValueCase& c : kToValue) {
        if (!c.writer) continue;  // the answer and the default button use two numberings
        // For instance, OperationPhase 3 is written as runtime and must be read back as 3.
        for (const Row& row : c.rows) EXPECT_EQ(c.convert(c.writer(row.value)), row.value) << c.name;
    }
}

// The writer numbers the buttons from 0 and the reader from 1, since the reader keeps 0 for
// nobutton. Thus buttonOk is written for 3 but read as 4, and a number from one side must not be
// passed to the other unconverted.
TEST(MessageButtonNumbering, TheAnswerIsOneAboveTheDefaultButtonOfTheSameText)
{
    EXPECT_EQ(MessageButtonToString(DialogCode(DefaultButton::Ok)).str(), L"buttonOk");
    EXPECT_EQ(StringToMessageButton(L"buttonOk"), DialogCode(MessageAnswer::Ok));
    // Walks the default buttons as consecutive codes, from buttonAbort, 0 read as 1, to buttonNo,
    // 6 read as 7.
    for (std::int32_t button = DialogCode(DefaultButton::Abort); button <= DialogCode(DefaultButton::No); ++button)
        EXPECT_EQ(StringToMessageButton(MessageButtonToString(button)), button + 1);
}

}  // namespace
