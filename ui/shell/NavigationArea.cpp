#include "ui/shell/NavigationArea.h"

#include "platform/ui/TreeView.h"

CNavigationArea::~CNavigationArea()
{
    if (m_hwnd && IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
}

HWND CNavigationArea::Create(HWND parent, DWORD style, DWORD exStyle)
{
    m_hwnd = CreateWindowExW(exStyle, WC_TREEVIEWW, L"", style, 0, 0, 0, 0, parent, nullptr, nullptr, nullptr);
    return m_hwnd;
}

void CNavigationArea::Clear()
{
    if (m_hwnd) SendMessageW(m_hwnd, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
}

void CNavigationArea::Enable(bool enable)
{
    if (m_hwnd) EnableWindow(m_hwnd, enable ? TRUE : FALSE);
}
