// Message boxes as the platform's own: buttons named in the layer's language, each pressed by its
// key (alone on a box, and with Alt), and a dialog's frame that the window system keeps at its
// size, over its owner.
#include <cwctype>
#include <string>
#include <vector>

#include "platform/ui/UiLanguage.h"
#include "platform/ui/UrlOpener.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

constexpr long kEnglish = 1033;
constexpr long kGerman = 1031;

struct Key {
    wchar_t character;
    bool alt;
};

struct BoxCase {
    const char* name;
    long language;
    UINT type;
    std::vector<std::pair<int, std::wstring>> buttons;  // id, text
    std::vector<Key> keys;                              // typed in turn; only the last is a button's
    int answer;
};

const BoxCase kCases[] = {
    {"English yes by Y",
     kEnglish,
     MB_YESNOCANCEL,
     {{IDYES, L"&Yes"}, {IDNO, L"&No"}, {IDCANCEL, L"Cancel"}},
     {{L'y', false}},
     IDYES},
    {"English no by Alt+N", kEnglish, MB_YESNO, {{IDYES, L"&Yes"}, {IDNO, L"&No"}}, {{L'n', true}}, IDNO},
    {"English: J is no key",
     kEnglish,
     MB_YESNO,
     {{IDYES, L"&Yes"}, {IDNO, L"&No"}},
     {{L'j', false}, {L'N', false}},
     IDNO},
    {"German yes by J",
     kGerman,
     MB_YESNOCANCEL,
     {{IDYES, L"&Ja"}, {IDNO, L"&Nein"}, {IDCANCEL, L"Abbrechen"}},
     {{L'j', false}},
     IDYES},
    {"German no by Alt+N",
     kGerman,
     MB_YESNOCANCEL,
     {{IDYES, L"&Ja"}, {IDNO, L"&Nein"}, {IDCANCEL, L"Abbrechen"}},
     {{L'n', true}},
     IDNO},
    {"German yes by Alt+J", kGerman, MB_YESNO, {{IDYES, L"&Ja"}, {IDNO, L"&Nein"}}, {{L'j', true}}, IDYES},
    {"German: Y is no key",
     kGerman,
     MB_YESNO,
     {{IDYES, L"&Ja"}, {IDNO, L"&Nein"}},
     {{L'y', true}, {L'n', false}},
     IDNO},
    {"German retry by W",
     kGerman,
     MB_ABORTRETRYIGNORE,
     {{IDABORT, L"&Abbrechen"}, {IDRETRY, L"&Wiederholen"}, {IDIGNORE, L"&Ignorieren"}},
     {{L'w', false}},
     IDRETRY},
    {"German ignore by Alt+I",
     kGerman,
     MB_ABORTRETRYIGNORE,
     {{IDABORT, L"&Abbrechen"}, {IDRETRY, L"&Wiederholen"}, {IDIGNORE, L"&Ignorieren"}},
     {{L'i', true}},
     IDIGNORE},
    {"German retry or cancel",
     kGerman,
     MB_RETRYCANCEL,
     {{IDRETRY, L"&Wiederholen"}, {IDCANCEL, L"Abbrechen"}},
     {{L'W', true}},
     IDRETRY},
    {"German OK", kGerman, MB_OKCANCEL, {{IDOK, L"OK"}, {IDCANCEL, L"Abbrechen"}}, {}, IDOK},
};

std::wstring TextOf(HWND hwnd)
{
    wchar_t text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    return text;
}

// What the box showed, taken while it is open.
struct Seen {
    HWND box = nullptr;
    std::vector<std::pair<int, std::wstring>> buttons;
    DWORD titleBar = 0;
    bool resizable = true;
    HWND standsOver = nullptr;
    SIZE size{};
    SIZE sizeAfterResize{};
};

const BoxCase* running = nullptr;
Seen seen;

HWND ShownBox()
{
    const HWND focus = GetFocus();
    const HWND box = focus ? GetAncestor(focus, GA_ROOT) : nullptr;
    wchar_t name[16] = {};
    return box && GetClassNameW(box, name, 16) && std::wstring(name) == WC_DIALOG && IsWindowVisible(box) &&
                   TextOf(box) == L"Quillon"
               ? box
               : nullptr;
}

SIZE SizeOf(HWND hwnd)
{
    RECT r{};
    GetWindowRect(hwnd, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// Looks at the box, then types the case's keys into its focus; Enter where it has none.
void CALLBACK LookAndType(HWND, UINT, UINT_PTR id, DWORD)
{
    const HWND box = ShownBox();
    if (!box) return;
    KillTimer(nullptr, id);
    seen.box = box;
    for (const auto& [button, text] : running->buttons)
        if (HWND item = GetDlgItem(box, button)) seen.buttons.emplace_back(button, TextOf(item));
    seen.titleBar = ui::TitleBarButtons(box);
    seen.resizable = ui::ResizableByWindowSystem(box);
    seen.standsOver = ui::TransientOwner(box);
    seen.size = SizeOf(box);
    ui::SimulateWindowSystemResize(box, SIZE{seen.size.cx + 200, seen.size.cy + 100});
    seen.sizeAfterResize = SizeOf(box);
    if (std::string(running->name) == "German yes by J")
        ui::SaveWindowImage(box, QUILLON_UI_PICTURE_DIR "/message-box-de.png");
    for (const Key& key : running->keys)
        ui::SimulateKey(GetFocus(), static_cast<int>(std::towupper(key.character)), key.character, false, key.alt);
    if (running->keys.empty()) ui::SimulateKey(GetFocus(), VK_RETURN, L'\r');
}

class MessageBoxes : public testing::Test {
protected:
    void TearDown() override
    {
        ui::SetUserInterfaceLanguage(kEnglish);
        if (IsWindow(owner)) DestroyWindow(owner);
        PumpPending();
    }
    HWND owner = CreateWindowExW(0, WC_DIALOG, L"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 80, 640, 480, nullptr,
                                 nullptr, nullptr, nullptr);
};

// Each box names its buttons as the platform's own do in the language, and each button's key
// presses it (a key of another language's button does nothing); the box is a dialog the window
// system shows over its owner, without minimise or maximise, and cannot resize.
TEST_F(MessageBoxes, ButtonsSpeakTheLanguageAndTheirKeysPressThem)
{
    ASSERT_NE(owner, nullptr);
    EXPECT_TRUE(ui::ResizableByWindowSystem(owner)) << "a frame window keeps its sizing border";
    for (const BoxCase& c : kCases) {
        running = &c;
        seen = Seen{};
        ui::SetUserInterfaceLanguage(c.language);
        SetTimer(nullptr, 0, 10, LookAndType);
        EXPECT_EQ(MessageBoxW(owner, L"Der Datensatz enthält Änderungen. Vor dem Schließen übernehmen?", L"Quillon",
                              c.type | MB_ICONQUESTION),
                  c.answer)
            << c.name;
        EXPECT_EQ(seen.buttons, c.buttons) << c.name;
        EXPECT_EQ(seen.titleBar, WS_SYSMENU) << c.name << ": the close box, no minimise or maximise";
        EXPECT_FALSE(seen.resizable) << c.name;
        EXPECT_EQ(seen.standsOver, owner) << c.name;
        EXPECT_EQ(seen.sizeAfterResize.cx, seen.size.cx) << c.name;
        EXPECT_EQ(seen.sizeAfterResize.cy, seen.size.cy) << c.name;
    }
    running = nullptr;
}

// A box shown while the keyboard is in a field of the window (the DTM's notices and questions, the
// print's question before a file is replaced), closed by its key: the keyboard is back in the
// field with its caret where it was, so that the next letter typed at the window goes on there.
struct BackCase {
    const char* name;
    UINT type;
    int key;
    wchar_t typed;
    int answer;
};

const BackCase kBackCases[] = {
    {"a notice closed with Enter", MB_OK, VK_RETURN, L'\r', IDOK},
    {"a question answered No", MB_YESNO | MB_DEFBUTTON2, VK_RETURN, L'\r', IDNO},
    {"a question cancelled with Escape", MB_YESNOCANCEL, VK_ESCAPE, L'\x1b', IDCANCEL},
};

const BackCase* answering = nullptr;

void CALLBACK Answer(HWND, UINT, UINT_PTR id, DWORD)
{
    const HWND box = ShownBox();
    if (!box) return;
    KillTimer(nullptr, id);
    ui::SimulateWindowSystemKey(box, answering->key, answering->typed);
}

TEST_F(MessageBoxes, TheKeyboardIsBackInTheFieldItWasTakenFrom)
{
    const HWND first = CreateWindowExW(0, WC_EDIT, L"first", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 10, 120, 24, owner,
                                       nullptr, nullptr, nullptr);
    const HWND field = CreateWindowExW(0, WC_EDIT, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 10, 40, 120, 24, owner,
                                       nullptr, nullptr, nullptr);
    ASSERT_TRUE(first && field);
    for (const BackCase& c : kBackCases) {
        SetWindowTextW(field, L"66");
        SetFocus(field);
        SendMessageW(field, EM_SETSEL, 2, 2);
        answering = &c;
        SetTimer(nullptr, 0, 10, Answer);
        EXPECT_EQ(MessageBoxW(owner, L"printed.pdf already exists. Do you want to replace it?", L"Quillon",
                              c.type | MB_ICONQUESTION),
                  c.answer)
            << c.name;
        PumpPending();
        ui::SimulateWindowSystemKey(owner, '7', L'7');
        PumpUntil([&] { return TextOf(field) != L"66"; });
        EXPECT_EQ(TextOf(field), L"667") << c.name;
        EXPECT_EQ(TextOf(first), L"first") << c.name;
    }
    answering = nullptr;
}

// Why a link did not open is said in the layer's language, as a control shows it under the link.
TEST_F(MessageBoxes, TheLayersOtherWordsSpeakTheLanguageToo)
{
    const struct {
        long language;
        const wchar_t* refused;
        const wchar_t* noBrowser;
        const wchar_t* caption;
    } rows[] = {
        {kEnglish, L"not an absolute http or https URL: mailto:info@example.com",
         L"the desktop has no browser for https://example.com", L"Error"},
        {kGerman, L"Keine vollständige http- oder https-Adresse: mailto:info@example.com",
         L"Auf diesem Desktop ist kein Browser für https://example.com eingerichtet", L"Fehler"},
        {2055, L"Keine vollständige http- oder https-Adresse: mailto:info@example.com",
         L"Auf diesem Desktop ist kein Browser für https://example.com eingerichtet", L"Fehler"},
    };
    for (const auto& row : rows) {
        ui::SetUserInterfaceLanguage(row.language);
        std::wstring reason;
        EXPECT_FALSE(ui::OpenWebUrl(L"mailto:info@example.com", reason));
        EXPECT_EQ(reason, row.refused) << row.language;
        EXPECT_EQ(ui::TextOf(ui::LayerText::NoBrowser, L"https://example.com"), row.noBrowser) << row.language;
        EXPECT_EQ(ui::TextOf(ui::LayerText::ErrorCaption), row.caption) << row.language;
    }
}

}  // namespace
}  // namespace quillon::test
