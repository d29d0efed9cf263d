// The edit control's limit and password styles: what the person may type, and the answers.
#include <cwctype>
#include <string>

#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

class EditControl : public CountedControls {
protected:
    std::wstring Text(HWND edit)
    {
        wchar_t text[32] = {};
        GetWindowTextW(edit, text, 32);
        return text;
    }
};

TEST_F(EditControl, TheLimitStopsWhatThePersonTypes)
{
    HWND edit = Make(WC_EDIT, ES_PASSWORD, RECT{10, 10, 160, 34});
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
    SendMessageW(edit, EM_LIMITTEXT, 2, 0);
    EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 2);
    PumpPending();
    for (wchar_t c : std::wstring(L"abc")) ASSERT_TRUE(ui::SimulateKey(edit, std::towupper(c), c));
    ASSERT_TRUE(PumpUntil([&] { return Text(edit) == L"ab"; })) << Text(edit).size();
    SendMessageW(edit, EM_LIMITTEXT, 0, 0);
    EXPECT_EQ(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0), 0x7FFFFFFE);
    ASSERT_TRUE(ui::SimulateKey(edit, 'D', L'd'));
    ASSERT_TRUE(PumpUntil([&] { return Text(edit) == L"abd"; }));
}

}  // namespace
}  // namespace quillon::test
