// The about control "Orrick.UICtrl": the about page read from the DTM's about file, and the control
// hosted as a frame hosts it, showing what the DTM offers (page, version, logo, home page) and
// opening the home page only through the web-link opener.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <vector>

#include "platform/ui/Buttons.h"
#include "platform/ui/UrlOpener.h"
#include "tests/platform/ui/UiTestSupport.h"
#include "tests/support/NullDtm.h"
#include "ui/about/AboutControl.h"
#include "ui/about/AboutPage.h"

namespace {

using quillon::test::PumpPending;

// Tests the reading of the about page and the control that shows it. The AboutPage tests call
// ReadAboutPage on temporary or shipped files and compare title, paragraphs and error. The
// AboutControlTest tests host a CAboutControl in the fixture's parent window: AboutDtm feeds it
// items and texts and logs its registration, and Recorder takes the place of the URL opener.
// Outcomes are read back from the control's child windows through Win32 calls. Items and texts are
// filled in before Open, which hands the DTM to the control through Init.
const std::string kShippedPage = QUILLON_SOURCE_DIR "/XML/About.html";
const std::string kShippedLogo = QUILLON_SOURCE_DIR "/XML/images/dorwick.bmp";

// Widens char by char without decoding, so the result is right for ASCII text only.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// A file that exists as long as the object does. The object's address is part of the name, so two
// of them alive at once in one process never share a path.
class TempFile {
public:
    explicit TempFile(const std::string& text)
        : path_(std::filesystem::temp_directory_path() /
                ("about-" + std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".html"))
    {
        // The stream is a temporary: it is flushed and closed at the end of this statement, so the
        // text is on disk before a test reads it.
        std::ofstream(path_) << text;
    }
    // Removing a file that is already gone returns false and does not throw, which the "no file"
    // case relies on.
    ~TempFile() { std::filesystem::remove(path_); }
    std::wstring Path() const { return Wide(path_.string()); }

private:
    std::filesystem::path path_;
};

// The French part stands first although the page names English as its own language. Asking for
// "it" must therefore give the English part, which tells that fallback apart from simply taking
// the first part.
const char kTwoLanguages[] =
    "<html xmlns='http://www.w3.org/1999/xhtml' lang='en'><body><div lang='fr'><h1>Le DTM</h1></div>"
    "<div lang='en'><h1>The DTM</h1><p>English.</p></div><div lang='de'><h1>Der DTM</h1><p>Deutsch.</p></div>"
    "</body></html>";

TEST(AboutPage, ReadsTheTitleAndTheParagraphsOfThePage)
{
    const struct {
        const char* name;
        const char* text;  // null: no file at all
        std::wstring title;
        // Whitespace is expected to be collapsed and blank paragraphs dropped: "One\n\t two."
        // becomes "One two." and "<p>  </p>" gives no entry. A later heading such as "More" counts
        // as a paragraph.
        std::vector<std::wstring> paragraphs;
        std::wstring error;  // a part of the reason
        std::wstring language = L"";
    } cases[] = {
        {"the part in the language", kTwoLanguages, L"Der DTM", {L"Deutsch."}, L"", L"de"},
        {"the page's own language's part for another", kTwoLanguages, L"The DTM", {L"English."}, L"", L"it"},
        {"the first part where the page names no language of its own",
         "<html><body><div lang='de'><p>Deutsch.</p></div><div lang='en'><p>English.</p></div></body></html>",
         L"",
         {L"Deutsch."},
         L"",
         L"it"},
        {"heading and paragraphs",
         "<html xmlns='http://www.w3.org/1999/xhtml'><head><title>T</title></head><body><h1> The\n  DTM </h1>"
         "<p>One\n\t two.</p><p>  </p><h2>More</h2><p>Three.</p></body></html>",
         L"The DTM",
         {L"One two.", L"More", L"Three."},
         L""},
        {"the page's title without a heading",
         "<html><head><title>About it</title></head><body><p>Text.</p></body></html>",
         L"About it",
         {L"Text."},
         L""},
        {"a page that says nothing", "<html><head/><body><p> </p></body></html>", L"", {}, L"says nothing"},
        {"not a page", "<html><body><p>open</body></html>", L"", {}, L"cannot be read"},
        {"no file", nullptr, L"", {}, L"cannot be read"},
    };
    for (const auto& c : cases) {
        const TempFile file(c.text ? c.text : "");
        // TempFile has just written an empty file for a null text; deleting it leaves a path with
        // nothing behind it.
        if (!c.text) std::filesystem::remove(std::filesystem::path(file.Path()));
        const AboutPage page = ReadAboutPage(file.Path(), c.language);
        EXPECT_EQ(page.title, c.title) << c.name;
        EXPECT_EQ(page.paragraphs, c.paragraphs) << c.name;
        if (c.error.empty())
            EXPECT_EQ(page.error, L"") << c.name;
        else
            EXPECT_NE(page.error.find(c.error), std::wstring::npos) << c.name << ": " << std::string(page.error.begin(), page.error.end());
    }
    // An empty path has its own reason, distinct from that of a file that cannot be read.
    EXPECT_NE(ReadAboutPage(L"").error.find(L"names no about page"), std::wstring::npos);
}

TEST(AboutPage, TheShippedPageNamesTheDtmInEnglishAndGerman)
{
    const struct {
        const wchar_t* language;
        std::wstring title;
        std::wstring first;  // a part of the first paragraph
    } rows[] = {{L"en", L"Quillon DTM", L"Quillon HART gas detector"},
                {L"de", L"Quillon-DTM", L"HART-Gaswarnger\u00e4ts Quillon"},
                {L"", L"Quillon DTM", L"Quillon HART gas detector"}};
    for (const auto& row : rows) {
        const AboutPage page = ReadAboutPage(Wide(kShippedPage), row.language);
        EXPECT_EQ(page.error, L"");
        EXPECT_EQ(page.title, row.title);
        // Fatal, because front() on an empty list would be undefined behaviour.
        ASSERT_EQ(page.paragraphs.size(), 3u);
        EXPECT_NE(page.paragraphs.front().find(row.first), std::wstring::npos);
    }
}

// The DTM's services as the about control uses them: named items, and the registration of the
// open control.
class AboutDtm : public quillon::test::NullDtm<AboutDtm, IDTMBaseServices> {
public:
    std::map<std::wstring, std::wstring> items;
    std::vector<std::wstring> calls;

    // An unknown name still answers S_OK and leaves the VARIANT as the caller passed it, so "not
    // offered" shows only in the value. For a known name the caller receives a newly allocated
    // BSTR and has to free it.
    HRESULT GetItem(BSTR name, VARIANT* value) override
    {
        const auto found = items.find(BstrText(name));
        if (found == items.end()) return S_OK;
        value->vt = VT_BSTR;
        value->bstrVal = SysAllocString(found->second.c_str());
        return S_OK;
    }
    // Logs one line per call, such as "register Orrick.UICtrl about-1 unlocked". A null control
    // adds " without control", so comparing the whole line also proves that the control passed
    // itself.
    HRESULT RegisterActiveXControl(BSTR progId, BSTR invokeId, IDtmActiveXControl* control, VARIANT_BOOL lock,
                                   VARIANT_BOOL* result) override
    {
        calls.push_back(L"register " + BstrText(progId) + L" " + BstrText(invokeId) +
                        (lock == VARIANT_TRUE ? L" locked" : L" unlocked") + (control ? L"" : L" without control"));
        *result = VARIANT_TRUE;
        return S_OK;
    }
    HRESULT UnregisterActiveXControl(BSTR invokeId, VARIANT_BOOL, VARIANT_BOOL* result) override
    {
        calls.push_back(L"unregister " + BstrText(invokeId));
        *result = VARIANT_TRUE;
        return S_OK;
    }
    // The texts of the DTM's language table; a key it lacks is answered as the DTM does.
    HRESULT GetText(BSTR key, BSTR* text) override
    {
        // A missing key comes back behind "##", for instance "##ABOUTUI_VERSION". With texts left
        // empty the control is still expected to show "Version 1.0.0" and "Home page:", so it must
        // not display such an answer as it stands.
        const auto found = texts.find(BstrText(key));
        *text = SysAllocString(found == texts.end() ? (L"##" + BstrText(key)).c_str() : found->second.c_str());
        return S_OK;
    }
    std::map<std::wstring, std::wstring> texts;
    // The rest of IDTMBaseServices, which NullDtm does not implement; without these the class
    // would stay abstract.
    HRESULT CloseRequest(BSTR) override { return E_NOTIMPL; }
    HRESULT LockDataSet(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT UnlockDataSet(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetVersionInfo(BSTR*) override { return E_NOTIMPL; }
    HRESULT GetDTMInfo(BSTR*) override { return E_NOTIMPL; }
    HRESULT SetItem(BSTR, VARIANT, VARIANT_BOOL*) override { return E_NOTIMPL; }
};

// Reports success without launching anything and keeps the addresses in the order they were
// opened.
class Recorder : public quillon::ui::UrlOpener {
public:
    bool Open(const quillon::ui::WebUrl& url, std::wstring&) override
    {
        opened.push_back(url.text);
        return true;
    }
    std::vector<std::wstring> opened;
};

std::wstring TextOf(HWND hwnd)
{
    // The zeroed buffer makes a failed read come back as an empty string. Texts are cut at 1023
    // characters, which is enough for the substring checks on the page text.
    wchar_t text[1024] = {};
    GetWindowTextW(hwnd, text, 1024);
    return text;
}

// Screen coordinates, so the rectangles of different child windows can be compared with each other
// directly.
RECT RectOf(HWND hwnd)
{
    RECT r{};
    GetWindowRect(hwnd, &r);
    return r;
}

class AboutControlTest : public quillon::test::CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        MoveWindow(parent, 0, 0, 640, 480, TRUE);
        dtm = ComPtr<AboutDtm>(new AboutDtm);
        dtm->items = {{L"ABOUT_VIEW_URL", Wide(kShippedPage)},
                      {L"DTMVersion", L"1.0.0"},
                      {L"CompanyLogoPath", Wide(kShippedLogo)},
                      {L"CompanyHomePageURL", L"https://dorwick.example/"}};
        control = ComPtr<CAboutControl>(new CAboutControl);
        // The opener is shared beyond this fixture, so the one in place before is kept for
        // TearDown to put back.
        previousOpener = quillon::ui::SetUrlOpener(&opener);
    }
    void TearDown() override
    {
        // The control is closed and released while its opener and parent are still there, before
        // the base fixture takes down its part.
        if (control) control->Close(0);
        control = nullptr;
        // The recorder is a member of this fixture and dies with it; left installed, it would
        // leave a dangling pointer for later tests.
        quillon::ui::SetUrlOpener(previousOpener);
        CountedControls::TearDown();
    }
    // Activates the control in place first and then calls Init with the DTM, the order in which
    // these tests play the frame. Failures are non-fatal because gtest's ASSERT macros need a
    // function returning void. The value returned is Init's own answer, so callers can make it
    // fatal themselves.
    VARIANT_BOOL Open(const RECT& position = {0, 0, 600, 440})
    {
        EXPECT_EQ(control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, parent, &position), S_OK);
        VARIANT_BOOL result = VARIANT_FALSE;
        EXPECT_EQ(control->Init(_bstr_t(L"about-1"), _bstr_t(L"<FunctionCall/>"), dtm.get(), &result), S_OK);
        PumpPending();
        return result;
    }
    HWND Item(int id) const { return control->ItemWindow(id); }

    ComPtr<AboutDtm> dtm;
    ComPtr<CAboutControl> control;
    Recorder opener;
    quillon::ui::UrlOpener* previousOpener = nullptr;
};

TEST_F(AboutControlTest, ShowsThePageVersionLogoAndHomePageTheDtmOffers)
{
    ASSERT_EQ(Open(), VARIANT_TRUE);
    EXPECT_EQ(TextOf(Item(CAboutControl::kTitle)), L"Quillon DTM");
    EXPECT_EQ(TextOf(Item(CAboutControl::kVersion)), L"Version 1.0.0");
    EXPECT_NE(TextOf(Item(CAboutControl::kText)).find(L"Quillon HART gas detector"), std::wstring::npos);
    EXPECT_EQ(TextOf(Item(CAboutControl::kHomePage)), L"Home page:");
    EXPECT_EQ(TextOf(Item(CAboutControl::kLink)), L"https://dorwick.example/");
    EXPECT_GT(RectOf(Item(CAboutControl::kLink)).left, RectOf(Item(CAboutControl::kHomePage)).right)
        << "the address beside its label";
    // The static control returns its bitmap handle, which is zero when no image was set.
    EXPECT_NE(SendMessageW(Item(CAboutControl::kLogo), STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    const RECT logo = RectOf(Item(CAboutControl::kLogo));
    EXPECT_EQ(logo.right - logo.left, 120) << "the logo at its own size";
    EXPECT_EQ(logo.bottom - logo.top, 40);
    EXPECT_GE(RectOf(Item(CAboutControl::kTitle)).left, logo.right) << "the title beside the logo";
    EXPECT_GE(RectOf(Item(CAboutControl::kText)).top, logo.bottom) << "the page below it";
    EXPECT_GE(RectOf(Item(CAboutControl::kLink)).top, RectOf(Item(CAboutControl::kText)).bottom);
    // Comparing the whole list shows that opening registers the control exactly once.
    EXPECT_EQ(dtm->calls, (std::vector<std::wstring>{L"register Orrick.UICtrl about-1 unlocked"}));

    VARIANT_BOOL released = VARIANT_FALSE;
    ASSERT_EQ(control->PrepareToRelease(&released), S_OK);
    EXPECT_EQ(released, VARIANT_TRUE);
    EXPECT_EQ(dtm->calls.back(), L"unregister about-1");
}

// The home page looks like a link: underlined and blue, where the other texts are black.
TEST_F(AboutControlTest, TheHomePageIsAnUnderlinedBlueLink)
{
    ASSERT_EQ(Open(), VARIANT_TRUE);
    LOGFONTW font{};
    // WM_GETFONT returns null for a window that uses the system font; GetObjectW then fails and
    // stops the test before the font is looked at.
    ASSERT_TRUE(GetObjectW(reinterpret_cast<HGDIOBJ>(SendMessageW(Item(CAboutControl::kLink), WM_GETFONT, 0, 0)),
                           sizeof(font), &font));
    EXPECT_TRUE(font.lfUnderline);
    HWND window = nullptr;
    ASSERT_EQ(control->GetWindow(&window), S_OK);
    const RECT link = RectOf(Item(CAboutControl::kLink));
    // The picture is taken of the parent, so the link's screen position has to be turned into the
    // parent's client coordinates.
    POINT origin{link.left, link.top};
    ScreenToClient(parent, &origin);
    const quillon::test::Pixels shown = quillon::test::ShownPixels(parent, QUILLON_UI_PICTURE_DIR "/about-link.png");
    int blue = 0;
    // Both loops also stop at the picture's edge, so that At is not asked for a pixel beyond its
    // width or height.
    for (int y = origin.y; y < origin.y + (link.bottom - link.top) && y < shown.height; ++y)
        for (int x = origin.x; x < origin.x + (link.right - link.left) && x < shown.width; ++x) {
            const COLORREF c = shown.At(x, y);
            // Counts strongly blue pixels with little red. White (255, 255, 255) fails on red and
            // black (0, 0, 0) on blue, so neither a white background nor black text adds to the
            // count.
            blue += GetBValue(c) > 150 && GetRValue(c) < 60;
        }
    // A low threshold, so the result does not hang on the exact shape or smoothing of the letters.
    EXPECT_GT(blue, 20);
}

// In German the page is the page's German part and the control's own words are the DTM's.
TEST_F(AboutControlTest, ThePageAndTheWordsFollowTheDtmsLanguage)
{
    // 1031 is the Windows language identifier for German (Germany). It selects the part of the
    // page, while the control's own words come from the text table below, so both have to be set
    // before Open.
    dtm->items[L"LanguageCode"] = L"1031";
    dtm->texts = {{L"ABOUTUI_HOME_PAGE", L"Homepage:"}, {L"ABOUTUI_VERSION", L"Version"}};
    ASSERT_EQ(Open(), VARIANT_TRUE);
    EXPECT_EQ(TextOf(Item(CAboutControl::kTitle)), L"Quillon-DTM");
    EXPECT_NE(TextOf(Item(CAboutControl::kText)).find(L"Sprachen: Englisch und Deutsch."), std::wstring::npos);
    EXPECT_EQ(TextOf(Item(CAboutControl::kHomePage)), L"Homepage:");
    EXPECT_EQ(TextOf(Item(CAboutControl::kVersion)), L"Version 1.0.0");
}

TEST_F(AboutControlTest, WhatTheDtmDoesNotOfferIsLeftOutAndThePageSaysWhyItIsMissing)
{
    // With no items left, each GetItem call succeeds but leaves its value untouched.
    dtm->items.clear();
    ASSERT_EQ(Open(), VARIANT_TRUE);
    EXPECT_EQ(TextOf(Item(CAboutControl::kVersion)), L"");
    EXPECT_EQ(TextOf(Item(CAboutControl::kLink)), L"");
    EXPECT_EQ(TextOf(Item(CAboutControl::kHomePage)), L"");
    EXPECT_EQ(SendMessageW(Item(CAboutControl::kLogo), STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    EXPECT_NE(TextOf(Item(CAboutControl::kText)).find(L"names no about page"), std::wstring::npos);
    // The click's own result is not checked here: what counts is that nothing reaches the opener.
    quillon::ui::SimulateClick(Item(CAboutControl::kLink), POINT{4, 4});
    EXPECT_TRUE(opener.opened.empty()) << "no home page, no link";
}

// Two plain https addresses must open, from the link and from the logo alike. A file address, and
// a web address with a command in front of it, must be refused before the opener is called and
// explained in the note.
TEST_F(AboutControlTest, AClickOnTheLogoOrTheLinkOpensOnlyAWebPage)
{
    const struct {
        const wchar_t* homePage;
        int item;
        bool opened;
    } cases[] = {
        {L"https://dorwick.example/", CAboutControl::kLink, true},
        {L"https://dorwick.example/", CAboutControl::kLogo, true},
        {L"file:///etc/passwd", CAboutControl::kLink, false},
        {L"xdg-open https://dorwick.example/", CAboutControl::kLogo, false},
    };
    for (const auto& c : cases) {
        dtm->items[L"CompanyHomePageURL"] = c.homePage;
        opener.opened.clear();
        // Each case gets a new control, opened after the item has changed, so neither the address
        // nor the note of the previous case carries over. The first round closes the control from
        // SetUp, which was never opened.
        control->Close(0);
        control = ComPtr<CAboutControl>(new CAboutControl);
        Open();
        // Fatal, because without a click that arrived, an empty list of opened addresses would
        // prove nothing.
        ASSERT_TRUE(quillon::ui::SimulateClick(Item(c.item), POINT{4, 4}));
        PumpPending();
        const std::wstring note = TextOf(Item(CAboutControl::kNote));
        if (c.opened) {
            EXPECT_EQ(opener.opened, (std::vector<std::wstring>{c.homePage}));
            EXPECT_EQ(note, L"");
        } else {
            EXPECT_TRUE(opener.opened.empty()) << std::string(note.begin(), note.end());
            EXPECT_NE(note.find(L"The home page was not opened"), std::wstring::npos);
        }
    }
}

TEST_F(AboutControlTest, TheFramesNewRectangleLaysThePageOutAgain)
{
    Open();
    const struct {
        RECT position;
    } places[] = {{{0, 0, 600, 440}}, {{10, 20, 330, 420}}};
    // The second place is 330 - 10 = 320 wide, so the text must be 320 - 24 = 296 wide; the first
    // gives 600 - 24 = 576. Its offset of 10, 20 checks that the size comes from the difference of
    // the edges and not from right alone.
    for (const auto& place : places) {
        ASSERT_EQ(control->SetObjectRects(&place.position, &place.position), S_OK);
        HWND window = nullptr;
        ASSERT_EQ(control->GetWindow(&window), S_OK);
        RECT client{};
        GetClientRect(window, &client);
        // A client rectangle starts at 0, so its right edge is the width.
        EXPECT_EQ(client.right, place.position.right - place.position.left);
        const RECT text = RectOf(Item(CAboutControl::kText));
        EXPECT_EQ(text.right - text.left, client.right - 24) << "the page fills the width within its margins";
    }
}

TEST_F(AboutControlTest, WithoutTheDtmsServicesInitAnswersFalse)
{
    const RECT position{0, 0, 300, 200};
    // Activated by hand, since Open would pass the fixture's DTM.
    ASSERT_EQ(control->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, parent, &position), S_OK);
    // Starts as the opposite of the expected answer, so the check fails if Init leaves it
    // unwritten. Init itself still returns S_OK: the refusal is carried by the result alone.
    VARIANT_BOOL result = VARIANT_TRUE;
    ASSERT_EQ(control->Init(_bstr_t(L"about-2"), _bstr_t(L""), nullptr, &result), S_OK);
    EXPECT_EQ(result, VARIANT_FALSE);
    VARIANT_BOOL released = VARIANT_FALSE;
    // A control that never received a DTM must still agree to be released, though it has nothing
    // to unregister from.
    EXPECT_EQ(control->PrepareToRelease(&released), S_OK);
    EXPECT_EQ(released, VARIANT_TRUE);
}

}  // namespace
