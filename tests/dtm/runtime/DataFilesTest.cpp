// The data files shipped beside the DTM library: the language file in every language it
// lists, and the settings file with its defaults.
#include <gtest/gtest.h>

#include "dtm/runtime/errors/DefaultErrorTexts.h"
#include "dtm/runtime/errors/ErrorCodes.h"
#include "dtm/runtime/text/LanguageSupportImpl.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "dtm/xml/XMLUtilities.h"
#include "platform/xml/Xml.h"

namespace {

// The literals are joined to QUILLON_SOURCE_DIR at compile time, so the macro must expand to a
// string literal.
const _bstr_t kLanguageFile = QUILLON_SOURCE_DIR "/NLS/Language.xml";
const _bstr_t kSettingsFile = QUILLON_SOURCE_DIR "/XML/DTMSettings.xml";

}  // namespace

TEST(ShippedLanguageFile, EveryErrorCodeHasItsTextInEveryListedLanguage)
{
    // 1033 and 1031 are full locale ids and 9 and 7 their primary languages: 1033 & 0x3FF = 9 and
    // 1031 & 0x3FF = 7. Each one must load a complete table.
    for (const wchar_t* lcid : {L"1033", L"9", L"1031", L"7"}) {
        SCOPED_TRACE(_bstr_t(lcid).utf8());
        CLanguageSupportImpl table;
        table.SetLanguageFromFile(kLanguageFile, lcid, false);
        EXPECT_EQ(table.GetLanguage(), _bstr_t(lcid));
        // Both ends count, so 74 codes are looked up per language. A new code above 585 is covered
        // only once this bound and the one in the next test are raised.
        for (WORD code = 512; code <= 585; ++code) {
            EXPECT_TRUE(table.HasText(table.GetErrorTextKey(code))) << code;
        }
    }
}

TEST(ShippedLanguageFile, EnglishErrorTextsAreTheDefaultTexts)
{
    // The English file and the built-in defaults hold the same texts twice. This comparison fails
    // as soon as one of them is changed alone.
    CLanguageSupportImpl table;
    table.SetLanguageFromFile(kLanguageFile, L"1033", false);
    for (WORD code = 512; code <= 585; ++code) {
        EXPECT_EQ(table.GetText(table.GetErrorTextKey(code)), GetDefaultErrorTexts().GetText(code)) << code;
    }
    // Our own code for a command the device refused.
    EXPECT_EQ(table.GetText(table.GetErrorTextKey(ErrorCode::RefusedByDevice)),
              GetDefaultErrorTexts().GetText(ErrorCode::RefusedByDevice));
    // The key is spelled out here instead of coming from GetErrorTextKey, which pins its form. The
    // umlaut also shows that the file's encoding survives loading.
    CLanguageSupportImpl german;
    german.SetLanguageFromFile(kLanguageFile, L"1031", false);
    EXPECT_EQ(german.GetText(L"ERROR_TEXT_526"), _bstr_t(L"Ungültiges XML-Format"));
}

TEST(ShippedSettingsFile, HoldsTheLoggerAndReadingDefaults)
{
    const XmlDocument settings = GetXMLLoader()->LoadFromFile(kSettingsFile, false, GetNullNamespaceManager());
    struct Case {
        const wchar_t* xpath;
        const wchar_t* attribute;
        const wchar_t* value;
    };
    const Case cases[] = {
        {L"//add[@key='Logger']", L"LogLevel", L"1"},
        {L"//add[@key='Logger']", L"LogFilename", L""},
        {L"//add[@key='Logger']", L"Truncate", L"1"},
        {L"//add[@key='Logger']", L"AppBaseRelativePath", L"Dorwick/DTMlogging"},
        {L"//add[@key='Logger']", L"maxSizeInBytes", L"1048576"},
        {L"//add[@key='Logger']", L"numberOfMaxLogFiles", L"3"},
        {L"//add[@key='CyclicParameterReading']", L"TimeInterval", L"10000"},
        {L"//add[@key='DispatchMessageOnWaitForResponse']", L"TurnedOn", L"0"},
    };
    // Values are compared as text, so a number must be written in the file exactly as it is here.
    for (const Case& c : cases) {
        EXPECT_EQ(CXMLUtilities::GetAttributeValue(settings, c.xpath, c.attribute, true), _bstr_t(c.value))
            << _bstr_t(c.attribute).utf8();
    }
}
