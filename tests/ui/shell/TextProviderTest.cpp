#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

#include "dtm/runtime/text/LanguageSupportImpl.h"
#include "platform/base/Utf8.h"
#include "tests/ui/shell/FakeControlDtm.h"
#include "ui/shell/TextProvider.h"

namespace uishelltest {
namespace {

class TextProviderTest : public testing::Test {
protected:
    void SetUp() override
    {
        dtm = MakeFakeDtm();
        provider.BindBaseServices(dtm.get());
    }
    ComPtr<FakeControlDtm> dtm;
    CTextProvider provider;
};

TEST_F(TextProviderTest, NumberedTextFallsBackToBuiltInEnglish)
{
    EXPECT_EQ(provider.GetTextById(17), L"OK");
    EXPECT_EQ(provider.GetTextById(48), L"Planning Engineer");
    EXPECT_EQ(provider.GetTextById(2), L"##UI_TEXT_2");
    EXPECT_EQ(provider.GetTextById(12), L"##UI_TEXT_12");
    EXPECT_EQ(DefaultTextTable().size(), 49U);
}

TEST_F(TextProviderTest, DtmTextWinsAndStaysUnicode)
{
    dtm->texts[L"UI_TEXT_17"] = L"Gut – ✓ Ω";
    dtm->texts[L"ONLINEUI_MSGBOX_TITLE"] = L"Überwachung";
    EXPECT_EQ(provider.GetTextById(17), L"Gut – ✓ Ω");
    EXPECT_EQ(provider.GetTextByName(L"ONLINEUI_MSGBOX_TITLE"), L"Überwachung");
    EXPECT_EQ(provider.GetTextByName(L"MISSING_KEY"), L"##MISSING_KEY");
}

TEST_F(TextProviderTest, TranslateNameKeepsUnknownKeys)
{
    EXPECT_EQ(provider.TranslateName(L"DEVICE_NAME"), L"Quillon Gasmelder – Ω ✓");
    EXPECT_EQ(provider.TranslateName(L"Q-1 detector"), L"Q-1 detector");
}

TEST(TextProviderUnbound, AnswersTheMarkerOrTheDefault)
{
    CTextProvider provider;
    EXPECT_EQ(provider.GetTextByName(L"KEY"), L"##KEY");
    EXPECT_EQ(provider.GetTextById(0), L"Connected");
    EXPECT_EQ(provider.TranslateName(L"KEY"), L"KEY");
}

// The data-target pane's texts as the control has them without a DTM; the DTM's language file
// may word them shorter for the pane.
TEST(TextProviderUnbound, TheDataTargetTextsAreTheControlsOwn)
{
    const std::pair<unsigned long, const wchar_t*> texts[] = {
        {8, L"Data set"},       {9, L"Data set locked"},  {10, L"Device"},
        {11, L"Device locked"}, {33, L"Device/Data set"}, {34, L"Device/Data set locked"}};
    for (const auto& [number, english] : texts) EXPECT_EQ(CTextProvider::GetDefaultText(number), english) << number;
}

// The DTM's language file holds every numbered text in both languages, so the control follows the
// DTM's language throughout: the English text is the control's own, the German one its own
// translation (the same word only where German uses it too).
TEST(TextProviderLanguageFile, HoldsEveryNumberedTextInEnglishAndGerman)
{
    CLanguageSupportImpl english;
    english.SetLanguageFromFile(QUILLON_SOURCE_DIR "/NLS/Language.xml", L"1033", false);
    CLanguageSupportImpl german;
    german.SetLanguageFromFile(QUILLON_SOURCE_DIR "/NLS/Language.xml", L"1031", false);
    const std::set<std::wstring> sameInGerman{L"OK", L"Administrator"};
    // The language file's own, shorter English for the pane beside its icon.
    const std::map<unsigned long, std::wstring> ownEnglish{{34, L"Device/data locked"}};
    for (const auto& [number, builtIn] : DefaultTextTable()) {
        const std::wstring key = L"UI_TEXT_" + std::to_wstring(number);
        SCOPED_TRACE(WideToUtf8(key));
        ASSERT_TRUE(english.HasText(key.c_str()));
        ASSERT_TRUE(german.HasText(key.c_str()));
        EXPECT_EQ(english.GetText(key.c_str()).str(), ownEnglish.contains(number) ? ownEnglish.at(number) : builtIn);
        const std::wstring translated = german.GetText(key.c_str()).str();
        EXPECT_FALSE(translated.empty());
        if (!sameInGerman.contains(builtIn)) {
            EXPECT_NE(translated, builtIn);
        }
        // The validators fill their placeholders in either language.
        for (const wchar_t* placeholder : {L"{min}", L"{max}", L"{step}"})
            EXPECT_EQ(translated.find(placeholder) == std::wstring::npos,
                      builtIn.find(placeholder) == std::wstring::npos)
                << WideToUtf8(placeholder);
    }
}

}  // namespace
}  // namespace uishelltest
