// Web links: only absolute http and https URLs with a host reach the opener; everything else is
// refused with a reason and nothing is opened.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/UrlOpener.h"

namespace quillon::test {
namespace {

class Recorder : public ui::UrlOpener {
public:
    bool Open(const ui::WebUrl& url, std::wstring&) override
    {
        opened.push_back(url);
        return true;
    }
    std::vector<ui::WebUrl> opened;
};

class UrlOpenerTest : public testing::Test {
protected:
    void SetUp() override { previous = ui::SetUrlOpener(&recorder); }
    void TearDown() override { ui::SetUrlOpener(previous); }
    Recorder recorder;
    ui::UrlOpener* previous = nullptr;
};

TEST_F(UrlOpenerTest, WebUrlsOpenWithTheirSchemeAndHost)
{
    const struct {
        const wchar_t* text;
        const wchar_t* scheme;
        const wchar_t* host;
    } cases[] = {
        {L"https://www.example.com/gas/detector?x=1#top", L"https", L"www.example.com"},
        {L"HTTP://Example.COM", L"http", L"example.com"},
        {L"http://192.0.2.7:8080/", L"http", L"192.0.2.7"},
        {L"https://[2001:db8::1]/index.html", L"https", L"[2001:db8::1]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.text)));
        recorder.opened.clear();
        std::wstring reason;
        EXPECT_TRUE(ui::OpenWebUrl(c.text, reason));
        ASSERT_EQ(recorder.opened.size(), 1u);
        EXPECT_EQ(recorder.opened[0].scheme, c.scheme);
        EXPECT_EQ(recorder.opened[0].host, c.host);
        EXPECT_EQ(recorder.opened[0].text, c.text);
    }
}

TEST_F(UrlOpenerTest, EverythingElseIsRefusedAndNothingOpens)
{
    for (const wchar_t* text :
         {L"", L"www.example.com", L"/etc/passwd", L"file:///etc/passwd", L"C:\\Windows\\notepad.exe",
          L"javascript:alert(1)", L"ftp://example.com/", L"mailto:a@example.com", L"http:///path",
          L"http://user:secret@example.com/", L"http://exa mple.com/", L"http://example.com/a b",
          L"http://example.com:80x/", L"http://-x.com/", L"https://example.com/\n", L"xdg-open https://x.com",
          L"https//example.com"}) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(text)));
        std::wstring reason;
        EXPECT_FALSE(ui::OpenWebUrl(text, reason));
        EXPECT_FALSE(reason.empty());
    }
    EXPECT_TRUE(recorder.opened.empty());
}

}  // namespace
}  // namespace quillon::test
