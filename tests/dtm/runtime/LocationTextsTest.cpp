// Location lines are derived from the source location; a typed function text is written only as
// FixedLocation, whatever helper, constant or conditional it would be handed to. The check reads
// the system's sources, as a reviewer's grep would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace locationtexts {

namespace fs = std::filesystem;

// FormatLocation(L"...") or LogCaughtException(level, context, L"...").
const char* const kTypedLocation = R"((FormatLocation\(\s*L")|(LogCaughtException\([^;()]*,[^;()]*(\([^;()]*\))?[^;()]*,\s*L"))";

// A function text "CClass::Function" (with "()" or a " (Interface)" after it, as some are
// written), the whole of a text literal: what any location helper, constant or conditional
// would be handed. A message that begins with a function's name goes on after it and is no
// location.
const char* const kFunctionText = R"(L"C\w+::~?\w+(\(\))?( \(\w+\))?")";

// The first function text in the source that is not the argument of FixedLocation; empty
// when there is none.
std::string TypedFunctionText(const std::string& source)
{
    const std::regex text(kFunctionText);
    for (auto it = std::sregex_iterator(source.begin(), source.end(), text); it != std::sregex_iterator(); ++it) {
        std::string before = source.substr(0, static_cast<std::size_t>(it->position()));
        before.erase(before.find_last_not_of(" \t\r\n") + 1);
        const std::string fixed = "FixedLocation(";
        if (before.size() < fixed.size() || before.compare(before.size() - fixed.size(), fixed.size(), fixed) != 0)
            return it->str();
    }
    return {};
}

TEST(LocationTexts, ThePatternCatchesTypedTextsOnly)
{
    const struct {
        const char* line;
        bool typed;
    } cases[] = {
        {"throw CBaseException(FormatLocation(L\"CFoo::Bar\"), code, L\"\");", true},
        {"ConvertCurrentException(FormatLocation(\n    L\"CFoo::Bar\"));", true},
        {"LogCaughtException(LOG_LEVEL_ERROR, _bstr_t(), L\"CFoo::Bar\");", true},
        {"throw CBaseException(CurrentLocation(), code, L\"\");", false},
        {"throw CBaseException(FixedLocation(L\"CFoo::Bar\"), code, L\"\");", false},
        {"FormatLocation(location)", false},
        {"LogCaughtException(LOG_LEVEL_ERROR, L\">>DeviceModel<<\");", false},
        {"LogCaughtException(LOG_LEVEL_ERROR, _bstr_t(), FixedLocation(L\"\"));", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::regex_search(std::string(c.line), std::regex(kTypedLocation)), c.typed) << c.line;
}

TEST(LocationTexts, TheFunctionTextCheckCatchesTypedTextsOnly)
{
    const struct {
        const char* line;
        bool typed;
    } cases[] = {
        {"RunWithLocation(L\"CFoo::Bar\", [&] { Work(); });", true},
        {"LogCaught(L\"CFoo::~CFoo\");", true},
        {"const wchar_t* const location = L\"CFoo::Bar\";", true},
        {"constexpr wchar_t kLocation[] = L\"CFoo::Bar\";", true},
        {"Log(kError, L\"Unknown request\", L\"CFoo::Bar\");", true},
        {"const wchar_t* operation = write ? L\"CFoo::BarWrite\" : L\"CFoo::BarRead\";", true},
        {"const FdtCall call{L\"CFoo::_Bar (IPersistInit)\", DTMCondition::InitNew};", true},
        {"RunContentBody(L\"CFoo::Initialize\", L\".\\\\Foo\", __LINE__, body);", true},
        {"Step(L\"CFoo::Bar2\", [&] { Work(); });", true},
        {"RunWithLocation(FixedLocation(L\"CFoo::Bar\"), [&] { Work(); });", false},
        {"Provider(FixedLocation(\n    L\"CFoo::Bar\")).IsOnline();", false},
        {"Log(kError, L\"Unknown request\", FixedLocation(L\"CFoo::Bar\").Function());", false},
        {"RunWithLocation([&] { Work(); });", false},
        {"ThrowStreamError(L\"CFoo::Bar: Failed writing to stream. HRESULT={0}\", hr);", false},
        {"LogError(L\"CFoo::Bar - failed to create <DocumentVariable> for Parameter\", text);", false},
        {"LogError(L\"Error in CFoo::Bar - there is no view builder available\");", false},
        {"repository.SetItem(L\"ChannelProperty::CH1::tag\", value);", false},
    };
    for (const auto& c : cases) EXPECT_EQ(!TypedFunctionText(c.line).empty(), c.typed) << c.line;
}

TEST(LocationTexts, NoSourceTypesALocationOutsideFixedLocation)
{
    const std::regex typed(kTypedLocation);
    int files = 0;
    for (const char* folder : {"DeviceModel", "DtmSpecific", "dtm", "frame", "platform", "sim", "ui"}) {
        const fs::path root = fs::path(QUILLON_SOURCE_DIR) / folder;
        if (!fs::exists(root)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const fs::path& path = entry.path();
            if (path.extension() != ".cpp" && path.extension() != ".h") continue;
            // The functions that make location lines are defined here, not used.
            if (path.filename() == "BaseException.cpp" || path.filename() == "FixedLocation.h") continue;
            std::ifstream file(path);
            std::ostringstream text;
            text << file.rdbuf();
            ++files;
            std::smatch found;
            const std::string content = text.str();
            EXPECT_FALSE(std::regex_search(content, found, typed)) << path << ": " << found.str();
            EXPECT_EQ(TypedFunctionText(content), "") << path;
        }
    }
    EXPECT_GT(files, 100);
}

}  // namespace locationtexts
