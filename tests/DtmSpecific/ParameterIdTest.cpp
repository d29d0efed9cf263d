/*
 * Checks that the names used for parameter ids are used and are right. One test reads the source
 * text of two tables and searches it with a regular expression for numbers standing where a name
 * belongs, so it judges the spelling and not the compiled values. A second test runs the same
 * expression over sample lines to show what it catches and what it lets pass. The last test goes
 * from the id behind a name to the parameter tables and compares the name of the row found there.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "DtmSpecific/initializers/ParameterTables.h"
#include "DtmSpecific/methods/ParameterId.h"

namespace parameterids {

using namespace QuillonContent;

// Returns the whole file, with the path taken from the source root. A file that can't be opened is
// reported here and gives an empty text.
std::string SourceText(const std::string& path)
{
    std::ifstream file(std::string(QUILLON_SOURCE_DIR) + "/" + path);
    EXPECT_TRUE(file) << path;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A number where a table helper takes a parameter: P(133), R(5), V(146, ...), Reads({4, ...}),
// Writes({120}), the selector after a read list, or a menu node built with a literal id.
const char* const kBareId = R"((\b(P|R|V|VariableSlot|VariableSlotReads)\(\s*[0-9])|)"
                            R"((\b(Reads|Writes)\(\{\s*[0-9])|(\}, [0-9]+\)[,}])|(MenuNode::Parameter, [0-9]))";

struct TableFile {
    const char* path;
};

class NoBareParameterId : public testing::TestWithParam<TableFile> {};

// Runs once for each file listed in the instantiation below; another table is covered by adding
// its path there.
TEST_P(NoBareParameterId, TheTableNamesEveryParameter)
{
    const std::string text = SourceText(GetParam().path);
    // An empty text has no match and would pass the search, so a file that was not read has to
    // stop the test here.
    ASSERT_FALSE(text.empty());
    std::smatch found;
    // The search ends at the first match, so a failure names one bare id, and a second one shows
    // only after the first is replaced.
    EXPECT_FALSE(std::regex_search(text, found, std::regex(kBareId))) << GetParam().path << ": " << found.str();
}

INSTANTIATE_TEST_SUITE_P(Tables, NoBareParameterId,
                         testing::Values(TableFile{"DtmSpecific/initializers/MenuInitializer.cpp"},
                                         TableFile{"DtmSpecific/initializers/CommandTables.cpp"}));

// The check itself: each line a table could hold with a bare id is caught, each named form is not.
TEST(NoBareParameterIdPattern, CatchesNumbersAndPassesNames)
{
    // The samples cover the alternatives of the expression. "Reads({snsrUnits}, 147)," is caught
    // by its selector, the number after "}, " that is followed by ")" and a comma. A number that
    // opens a row, as in "{133, {}, ...", passes because it is no parameter, and "K(254)" passes
    // because K is not among the helpers listed.
    const struct {
        const char* line;
        bool bare;
    } cases[] = {
        {"{R(133), P(134)}", true},
        {"{P(119, 0xF8)}", true},
        {"V(146, 11)", true},
        {"Reads({93, 115})", true},
        {"Writes({120})", true},
        {"Reads({snsrUnits}, 147),", true},
        {"{MenuNode::Parameter, 4, L\"\"}", true},
        {"{R(loopCurrent), P(loop_alarm_code)}", false},
        {"P(hardware_revision, 0xF8)", false},
        {"Reads({snsrUnits, snsrValue}, device_variable_code),", false},
        {"{133, {}, {P(minValue)}, {}, Reads({minValue}), kDeviceSpecific},", false},
        {"K(254), Gas(1), Analog(21)", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::regex_search(std::string(c.line), std::regex(kBareId)), c.bare) << c.line;
}

// The names stand for the rows of the parameter table that carry them.
TEST(ParameterIdNames, MatchTheParameterTable)
{
    const struct {
        std::int32_t id;
        const wchar_t* name;
    } cases[] = {
        {ParameterId::snsrValue, L"snsrValue"},
        {ParameterId::snsrUnits, L"snsrUnits"},
        {ParameterId::calMode, L"calMode"},
        {ParameterId::cal_abort, L"cal_abort"},
        {ParameterId::relaySettings, L"relaySettings"},
        {ParameterId::loop_current_mode, L"loop_current_mode"},
        {ParameterId::longTag, L"longTag"},
        {ParameterId::message, L"message"},
        {ParameterId::loopCurrent, L"loopCurrent"},
        {ParameterId::device_specific_status_0, L"device_specific_status_0"},
        {ParameterId::device_variable_trim_code, L"device_variable_trim_code"},
        {ParameterId::unit_date, L"unit_date"},
    };
    // Searches the four tables in turn and returns the name of the first row with the id. An
    // unknown id gives an empty string, which equals none of the names above and so fails the
    // comparison.
    auto nameOf = [](std::int32_t id) -> std::wstring {
        for (const auto& row : NumericRows())
            if (row.id == id) return row.name;
        for (const auto& row : EnumRows())
            if (row.id == id) return row.name;
        for (const auto& row : TextRows())
            if (row.id == id) return row.name;
        for (const auto& row : IndexRows())
            if (row.id == id) return row.name;
        return L"";
    };
    for (const auto& c : cases) EXPECT_EQ(nameOf(c.id), c.name) << c.id;
}

}  // namespace parameterids
