#include "ui/shell/StatusArea.h"

#include "platform/ui/StatusBar.h"
#include "ui/shell/AreaWindow.h"

namespace {

constexpr int kStatusBarId = 1002;

}  // namespace

CStatusArea::~CStatusArea()
{
    if (m_hwnd && IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
}

HWND CStatusArea::Create(HWND parent)
{
    m_hwnd = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 0, 0, parent,
                             reinterpret_cast<HMENU>(static_cast<LONG_PTR>(kStatusBarId)), nullptr, nullptr);
    return m_hwnd;
}

int CStatusArea::GetHeight() const { return WindowHeight(m_hwnd); }

int CStatusArea::ConnectionStateFromText(const std::wstring& state)
{
    if (state == L"Online") return 0;
    if (state == L"GoingOnline") return 2;
    if (state == L"Aborted") return 5;
    if (state == L"GoingOffline") return 3;
    if (state == L"CommunicationSet") return 4;
    return 1;
}

void CStatusArea::SetVisible(bool visible)
{
    m_visible = visible;
    if (m_hwnd) ShowWindow(m_hwnd, visible ? SW_SHOW : SW_HIDE);
}
