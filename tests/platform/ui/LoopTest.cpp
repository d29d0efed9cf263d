// One loop on the user-interface thread: while a modal message box waits, a message sent from a
// window of another thread and a call from another apartment are served, in the order they came.
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "platform/com/Apartment.h"
#include "platform/ui/Buttons.h"
#include "tests/platform/ui/UiTestSupport.h"

namespace quillon::test {
namespace {

constexpr UINT kAsk = WM_APP + 1;

std::vector<int> served;  // user-interface thread only

LRESULT ServingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kAsk) {
        served.push_back(static_cast<int>(wParam));
        return static_cast<LRESULT>(wParam) * 10;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

class Plain final : public IUnknown {
public:
    HRESULT QueryInterface(REFIID, void** object) override
    {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++references_; }
    ULONG Release() override
    {
        ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

private:
    std::atomic<ULONG> references_{1};
};

HWND FindMessageBox()
{
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM out) {
            wchar_t name[16];
            if (IsWindowVisible(hwnd) && GetClassNameW(hwnd, name, 16) && std::wstring(name) == WC_DIALOG) {
                *reinterpret_cast<HWND*>(out) = hwnd;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

TEST(OneLoop, AModalMessageBoxServesSentMessagesAndCallsFromOtherApartments)
{
    ASSERT_EQ(CoInitialize(nullptr), S_OK);
    WNDCLASSEXW wc;
    wc.lpfnWndProc = ServingProc;
    wc.lpszClassName = L"QuillonUiServingWindow";
    RegisterClassExW(&wc);
    HWND here = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    auto stub = std::make_shared<com::Stub>(com::CurrentApartment(), new Plain);
    served.clear();

    std::atomic<bool> boxSeen{false};
    std::atomic<LRESULT> answer{0};
    std::atomic<HRESULT> called{E_FAIL};
    std::thread other([&] {
        // A window of this thread sends to the window of the user-interface thread.
        WNDCLASSEXW own;
        own.lpfnWndProc = ServingProc;
        own.lpszClassName = L"QuillonUiOtherThreadWindow";
        RegisterClassExW(&own);
        HWND there = CreateWindowExW(0, own.lpszClassName, L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        while (!boxSeen) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        answer = SendMessageW(here, kAsk, 1, reinterpret_cast<LPARAM>(there));
        called = stub->Invoke([](void*) { served.push_back(2); }, nullptr);
        PostMessageW(here, kAsk, 3, 0);
        DestroyWindow(there);
    });

    // The timer looks for the box once its loop runs and answers it when the other thread is done.
    static std::atomic<bool>* seen = nullptr;
    seen = &boxSeen;
    SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR id, DWORD) {
        HWND box = FindMessageBox();
        if (!box) return;
        *seen = true;
        if (served.size() < 3) return;
        KillTimer(nullptr, id);
        EXPECT_EQ(GetFocus(), GetDlgItem(box, IDNO));  // the second button is the default here
        SendMessageW(GetDlgItem(box, IDYES), BM_CLICK, 0, 0);
    });
    int result = MessageBoxW(nullptr, L"Apply the changes to the device?", L"Quillon", MB_YESNO | MB_DEFBUTTON2);
    other.join();

    EXPECT_EQ(result, IDYES);
    EXPECT_EQ(answer.load(), 10);
    EXPECT_EQ(called.load(), S_OK);
    EXPECT_EQ(served, (std::vector<int>{1, 2, 3}));
    stub.reset();
    DestroyWindow(here);
    CoUninitialize();
}

TEST(OneLoop, AWaitOnTheUserInterfaceThreadWakesForAMessageFromAnotherThread)
{
    served.clear();
    WNDCLASSEXW wc;
    wc.lpfnWndProc = ServingProc;
    wc.lpszClassName = L"QuillonUiWakeWindow";
    RegisterClassExW(&wc);
    HWND here = CreateWindowExW(0, wc.lpszClassName, L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        PostMessageW(here, kAsk, 9, 0);
    });
    MSG msg;
    ASSERT_EQ(GetMessageW(&msg, here, 0, 0), 1);  // sleeps in the toolkit's dispatcher until the post
    DispatchMessageW(&msg);
    other.join();
    EXPECT_EQ(served, (std::vector<int>{9}));
    DestroyWindow(here);
}

}  // namespace
}  // namespace quillon::test
