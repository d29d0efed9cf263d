// The texts of the HART communication in the shipped language file fit the values the code
// formats into them, in every language, so no user sees the built-in fallback by accident.
#include <gtest/gtest.h>

#include <vector>

#include "DeviceModel/communication/CommunicationTexts.h"
#include "dtm/runtime/text/LanguageSupport.h"

namespace {

using Check = std::optional<std::wstring> (*)(const std::wstring& pattern);

// Pairs a text with a function that formats it the way the communication code does. The check is a
// plain function pointer, so the lambdas used for it must not capture anything.
struct Template {
    const ParameterText* text;
    Check format;  // the template formatted with values of the kinds the code passes
};

// Kept at namespace scope because the lambdas below have no captures and could not use a local
// string.
const std::wstring kLabel = L"label";

TEST(CommunicationTexts, TheLanguageFileHoldsEveryTextWithFittingPlaceholders)
{
    using namespace CommunicationTexts;
    // Formats with an empty list of values, so a placeholder in a text that should have none is
    // noticed.
    const Check none = [](const std::wstring& p) { return FormatChecked(p, {}); };
    const Check text = [](const std::wstring& p) { return FormatChecked(p, {kLabel}); };
    // Each entry must pass values of the same number and types as the code does. The values
    // themselves are samples. A new text needs an entry here to be covered.
    const std::vector<Template> templates = {
        {&kNoReadCommand, none},
        {&kNoWriteCommand, none},
        {&kErrorReading, text},
        {&kErrorWriting, text},
        {&kParameterMissing, [](const std::wstring& p) { return FormatChecked(p, {std::int32_t{7}}); }},
        {&kDeviceCommunicationError, none},
        {&kCommSyncError, none},
        {&kRetriesExceeded,
         [](const std::wstring& p) { return FormatChecked(p, {std::uint32_t{1}, std::int32_t{0}}); }},
        {&kResponseCodeMessage,
         [](const std::wstring& p) {
             // The order follows the values for this message: an unsigned number, two signed ones
             // and then the text. A template asking for another type at one of these places yields
             // no result.
             return FormatChecked(p, {std::uint32_t{1}, std::int32_t{0}, std::int32_t{16}, kLabel});
         }},
        {&kUnknownResponseCodeMessage,
         [](const std::wstring& p) {
             return FormatChecked(p, {std::uint32_t{1}, std::int32_t{0}, std::int32_t{5}});
         }},
        {&kCommunicationErrorMessage,
         [](const std::wstring& p) {
             return FormatChecked(p, {std::uint32_t{1}, std::int32_t{0}, std::int32_t{130}});
         }},
        {&kCommandCarries, text},
        {&kResponseCodeTitle, none},
        {&kIdentification, none},
        {&kCannotConnect, none},
        {&kErrorReadingCommand0, none},
        {&kMismatchCommand0,
         [](const std::wstring& p) {
             return FormatChecked(p, {std::int32_t{1}, std::int32_t{2}, std::int32_t{3}, std::int32_t{4},
                                      std::int32_t{5}, std::int32_t{6}});
         }},
    };
    // The file is loaded anew for each language, so each template is checked against both sets of
    // texts.
    for (const wchar_t* lcid : {L"1033", L"1031"}) {
        GetLanguageSupport()->SetLanguageFromFile(QUILLON_SOURCE_DIR L"/NLS/Language.xml", lcid, false);
        for (const Template& entry : templates) {
            SCOPED_TRACE(testing::PrintToString(std::wstring(entry.text->key)) + " in " +
                         testing::PrintToString(std::wstring(lcid)));
            // Checked before the lookup, because a missing text would otherwise be replaced by a
            // fallback and the placeholder check would say nothing about the file.
            ASSERT_TRUE(GetLanguageSupport()->HasText(entry.text->key));
            const std::wstring pattern = GetLanguageText(entry.text->key).str();
            const std::optional<std::wstring> formatted = entry.format(pattern);
            // An empty result means that the pattern and the values do not match. EXPECT lets the
            // loop go on, so one run can report several unfitting texts.
            EXPECT_TRUE(formatted.has_value()) << "the placeholders do not fit";
            // English is also compared with the text built into the code, so that the file and the
            // fallback cannot drift apart. Translations have no such counterpart.
            if (std::wstring(lcid) == L"1033") {
                EXPECT_EQ(pattern, entry.text->english);
            }
        }
    }
    // The loaded texts are global and would change what later tests see, for instance those that
    // expect a key to stand for itself.
    GetLanguageSupport()->Clear();
}

}  // namespace
