/*
 * Wraps a popup menu that lives as long as its handler, and fills the default one with two
 * commands that collapse or expand the whole tree. Show only tracks the menu; the choice reaches
 * the owner window as WM_COMMAND, and that window passes it to Command.
 */
#include "ui/shell/PopupHandler.h"

#include "ui/shell/INavigationArea.h"
#include "ui/shell/ITextResource.h"

namespace {

// "Collapse" and "Expand".
constexpr unsigned long kCollapseText = 31;
constexpr unsigned long kExpandText = 32;

}  // namespace

CPopupHandler::CPopupHandler() : m_menu(CreatePopupMenu()) {}

CPopupHandler::~CPopupHandler()
{
    if (m_menu) DestroyMenu(m_menu);
}

void CPopupHandler::Show(HWND owner, POINT screenPoint)
{
    if (m_menu) TrackPopupMenu(m_menu, TPM_RIGHTBUTTON, screenPoint.x, screenPoint.y, 0, owner, nullptr);
}

CDefaultPopupHandler::CDefaultPopupHandler(INavigationArea* navigationArea, ITextResource* textProvider)
    : m_navigationArea(navigationArea)
{
    // The base constructor has already created the menu; without a text resource the English words
    // are used.
    const std::wstring collapse = textProvider ? textProvider->GetTextById(kCollapseText) : L"Collapse";
    const std::wstring expand = textProvider ? textProvider->GetTextById(kExpandText) : L"Expand";
    AppendMenuW(m_menu, MF_STRING, kCollapse, collapse.c_str());
    AppendMenuW(m_menu, MF_STRING, kExpand, expand.c_str());
}

void CDefaultPopupHandler::Command(UINT commandId)
{
    if (!m_navigationArea) return;
    if (commandId == kExpand)
        m_navigationArea->ExpandAll();
    else
        m_navigationArea->CollapseAll();
}
