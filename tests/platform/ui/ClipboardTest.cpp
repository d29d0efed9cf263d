// The clipboard for Unicode text: one opener at a time, the text that is put there and read back,
// and the blocks it takes and hands out.
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/Clipboard.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

// Runs the clipboard calls as one ordered script on a clipboard held open, then from other
// threads, and tries the movable memory blocks on their own. BlockOf makes the block a step hands
// over, and Read gives what the clipboard holds after each step. The steps build on each other: a
// refused call must leave the text of the step before it.
HGLOBAL BlockOf(const std::wstring& text)
{
    // One wchar_t more than the text, zeroed by GHND: copy writes no terminator, so "4 mA" fills
    // four places of five.
    HGLOBAL block = GlobalAlloc(GHND, (text.size() + 1) * sizeof(wchar_t));
    text.copy(static_cast<wchar_t*>(GlobalLock(block)), text.size());
    GlobalUnlock(block);
    return block;
}

std::wstring Read()
{
    HANDLE block = GetClipboardData(CF_UNICODETEXT);
    // "(none)" tells a missing text from one that is there but empty.
    if (!block) return L"(none)";
    std::wstring text = static_cast<const wchar_t*>(GlobalLock(block));
    GlobalUnlock(block);
    return text;
}

TEST(Clipboard, CallsAnswerAsTheCallersExpect)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    struct Step {
        const char* what;
        std::function<bool()> call;
        bool answer;
        const wchar_t* text;  // what GetClipboardData then gives
    };
    const std::vector<Step> steps = {
        {"empty", [] { return EmptyClipboard() != FALSE; }, true, L"(none)"},
        {"no text after emptying", [] { return IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE; }, false,
         L"(none)"},
        {"a text", [] { return SetClipboardData(CF_UNICODETEXT, BlockOf(L"4 mA")) != nullptr; }, true, L"4 mA"},
        {"is there", [] { return IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE; }, true, L"4 mA"},
        {"another format is not", [] { return IsClipboardFormatAvailable(CF_TEXT) != FALSE; }, false, L"4 mA"},
        {"another format is refused", [] { return SetClipboardData(CF_TEXT, nullptr) != nullptr; }, false, L"4 mA"},
        {"a block that is no block is refused",
         [] {
             // A stack address is no memory handle; the refusal must leave "4 mA" in place.
             int local = 0;
             return SetClipboardData(CF_UNICODETEXT, &local) != nullptr;
         },
         false, L"4 mA"},
        {"a later text replaces it", [] { return SetClipboardData(CF_UNICODETEXT, BlockOf(L"20 mA")) != nullptr; },
         true, L"20 mA"},
        {"the owner is known", [] { return GetOpenClipboardWindow() == nullptr; }, true, L"20 mA"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        EXPECT_EQ(step.call(), step.answer);
        EXPECT_EQ(Read(), step.text);
    }
    // Another thread cannot open it while it is open here, and can once it is closed.
    bool opened = true;
    // Joined before opened is read, so there is no race; opened starts as true, so false can only
    // come from the call.
    std::thread([&] { opened = OpenClipboard(nullptr) != FALSE; }).join();
    EXPECT_FALSE(opened);
    EXPECT_TRUE(CloseClipboard());
    EXPECT_FALSE(CloseClipboard());
    EXPECT_EQ(GetClipboardData(CF_UNICODETEXT), nullptr);  // not open
    EXPECT_EQ(GetLastError(), ERROR_CLIPBOARD_NOT_OPEN);
    std::thread([&] {
        opened = OpenClipboard(nullptr) != FALSE;
        // Closed by the thread that opened it, or the open below would be refused.
        if (opened) CloseClipboard();
    }).join();
    EXPECT_TRUE(opened);
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(Read(), L"20 mA");  // the text outlives the opener
    CloseClipboard();
}

TEST(Clipboard, BlocksAreLockedAndFreedByHandle)
{
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 8);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 8u);
    auto* bytes = static_cast<unsigned char*>(GlobalLock(block));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(bytes[7], 0);
    EXPECT_NE(GlobalLock(block), nullptr);
    // Two locks are held: the first unlock leaves one and gives TRUE, the second leaves none and
    // gives FALSE.
    EXPECT_TRUE(GlobalUnlock(block));  // still locked once
    EXPECT_FALSE(GlobalUnlock(block));
    // GlobalFree gives null on success and the handle itself when it fails.
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(GlobalFree(block), block);  // gone: refused
    EXPECT_EQ(GlobalLock(block), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

}  // namespace
}  // namespace quillon::test
