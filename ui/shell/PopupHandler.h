// What the navigation tree shows on a right click; the navigation area owns its handler.
#pragma once

#include "platform/ui/Menus.h"

class INavigationArea;
class ITextResource;

class CPopupHandler {
public:
    // The menu starts empty.
    CPopupHandler();
    CPopupHandler(const CPopupHandler&) = delete;
    CPopupHandler& operator=(const CPopupHandler&) = delete;
    virtual ~CPopupHandler();

    virtual void Command(UINT commandId) = 0;
    // Tracks the menu at the screen point, owned by the window, which hears the chosen command.
    virtual void Show(HWND owner, POINT screenPoint);

protected:
    HMENU m_menu = nullptr;
};

// Collapse (100) and Expand (101) of the whole tree.
class CDefaultPopupHandler : public CPopupHandler {
public:
    static constexpr UINT kCollapse = 100;
    static constexpr UINT kExpand = 101;

    CDefaultPopupHandler(INavigationArea* navigationArea, ITextResource* textProvider);
    void Command(UINT commandId) override;

private:
    INavigationArea* m_navigationArea;
};
