#include "ui/shell/ToolbarArea.h"

#include "platform/ui/CommonControls.h"
#include "platform/ui/Toolbar.h"
#include "ui/shell/AreaWindow.h"

namespace {

constexpr int kToolbarId = 1001;

}  // namespace

CToolbarArea::~CToolbarArea()
{
    if (m_hwnd && IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
}

HWND CToolbarArea::Create(HWND parent)
{
    m_hwnd = CreateWindowExW(WS_EX_CONTROLPARENT, TOOLBARCLASSNAMEW, L"",
                             WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | CCS_NODIVIDER | CCS_NORESIZE, 0, 0, 0, 24,
                             parent, reinterpret_cast<HMENU>(static_cast<LONG_PTR>(kToolbarId)), nullptr, nullptr);
    return m_hwnd;
}

int CToolbarArea::GetHeight() const { return WindowHeight(m_hwnd); }
