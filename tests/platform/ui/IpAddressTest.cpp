// The IP-address control: the address messages' answers, its four edit fields, a change typed
// into a field reaching the parent as the control's EN_CHANGE, and that it leaves nothing behind.
#include <string>
#include <vector>

#include "platform/ui/IpAddress.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

// Drives the IP-address control both through its own messages and through the edits inside it,
// which answer to ids 1 to 4. The fixture places a fresh control on the parent for each test. The
// typing test gives that parent ParentProc, which logs WM_COMMAND here, so that the test can wait
// for the change and check who it is said to come from.
std::vector<std::pair<WORD, WORD>> commands;  // (id, code) the parent received

LRESULT ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND)
        commands.emplace_back(LOWORD(static_cast<DWORD>(wParam)), HIWORD(static_cast<DWORD>(wParam)));
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class IpAddress : public CountedControls {
protected:
    void SetUp() override
    {
        CountedControls::SetUp();
        commands.clear();
        ip = Make(WC_IPADDRESSW, WS_TABSTOP, RECT{10, 10, 160, 34});
    }
    std::pair<LRESULT, DWORD> Read()
    {
        DWORD address = 0;
        LRESULT filled = SendMessageW(ip, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address));
        return {filled, address};
    }
    HWND ip = nullptr;
};

TEST_F(IpAddress, AddressGoesIntoFourFieldsAndComesBack)
{
    ASSERT_NE(ip, nullptr);
    struct Case {
        const char* what;
        const wchar_t* fields[4];
        LRESULT filled;
        DWORD address;
    };
    const std::vector<Case> cases = {
        {"all blank", {L"", L"", L"", L""}, 0, 0},
        {"an address", {L"192", L"168", L"0", L"7"}, 4, static_cast<DWORD>(MAKEIPADDRESS(192, 168, 0, 7))},
        {"a blank field reads as 0", {L"10", L"", L"1", L"2"}, 3, static_cast<DWORD>(MAKEIPADDRESS(10, 0, 1, 2))},
        {"more than a byte is 255", {L"300", L"1", L"1", L"1"}, 4, static_cast<DWORD>(MAKEIPADDRESS(255, 1, 1, 1))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one control, so all four fields are rewritten each time and nothing is
        // left from the case before.
        for (int i = 0; i < 4; ++i) SetWindowTextW(GetDlgItem(ip, i + 1), c.fields[i]);
        EXPECT_EQ(Read(), std::make_pair(c.filled, c.address));
        EXPECT_EQ(SendMessageW(ip, IPM_ISBLANK, 0, 0), c.filled == 0 ? TRUE : FALSE);
    }
    SendMessageW(ip, IPM_SETADDRESS, 0, MAKEIPADDRESS(10, 20, 30, 40));
    wchar_t text[8] = {};
    GetWindowTextW(GetDlgItem(ip, 3), text, 8);
    EXPECT_EQ(std::wstring(text), L"30");
    wchar_t className[16] = {};
    GetClassNameW(GetDlgItem(ip, 1), className, 16);
    EXPECT_EQ(std::wstring(className), L"Edit");  // the fields are edits the caller may subclass
    SendMessageW(ip, IPM_CLEARADDRESS, 0, 0);
    EXPECT_TRUE(SendMessageW(ip, IPM_ISBLANK, 0, 0));
}

TEST_F(IpAddress, TypingInAFieldReachesTheParentAsTheControlsChange)
{
    SetWindowLongPtrW(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ParentProc));
    PumpPending();
    HWND second = GetDlgItem(ip, 2);
    SetFocus(second);
    ASSERT_TRUE(ui::SimulateKey(second, '7', L'7'));
    // Other notifications, such as those for focus, may arrive first, so the wait looks for
    // EN_CHANGE among all entries.
    ASSERT_TRUE(PumpUntil([] {
        for (auto [id, code] : commands)
            if (code == EN_CHANGE) return true;
        return false;
    }));
    // The id is the control's own 5, not the 2 of the edit that was typed into.
    EXPECT_EQ(commands.back(), std::make_pair(WORD{5}, EN_CHANGE));
    // One filled field, with 7 in the second byte from the top: 0x00070000. The blank ones read as
    // 0.
    EXPECT_EQ(Read(), std::make_pair(LRESULT{1}, static_cast<DWORD>(MAKEIPADDRESS(0, 7, 0, 0))));
    EXPECT_TRUE(ui::SaveWindowImage(parent, QUILLON_UI_PICTURE_DIR "/ip-address.png"));
}

}  // namespace
}  // namespace quillon::test
