// Location lines are derived from the source location; a typed function text is written only as
// FixedLocation. The check reads the system's sources, as a reviewer's grep would.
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
        }
    }
    EXPECT_GT(files, 100);
}

}  // namespace locationtexts
