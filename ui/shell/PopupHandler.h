// What the navigation tree shows on a right click; the navigation area owns its handler.
#pragma once

class CPopupHandler {
public:
    virtual ~CPopupHandler() = default;
};
