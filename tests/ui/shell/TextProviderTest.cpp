#include <gtest/gtest.h>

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

}  // namespace
}  // namespace uishelltest
