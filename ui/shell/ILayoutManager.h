// A layout manager places the parameter controls of one view and tells the view how large its
// scrollable area is. It keeps the items it is given without owning them (the view owns the
// controls).
#pragma once

#include "platform/ui/WinUser.h"

class ILayoutItem;
class IApplicationViewLayout;

class ILayoutManager {
public:
    virtual ~ILayoutManager() = default;
    // A null item is not added.
    virtual void AddItem(ILayoutItem* item) = 0;
    // Places the items as seen from the origin (the view's scroll offset).
    virtual void Arrange(POINT origin) = 0;
    virtual void SetView(IApplicationViewLayout* view) = 0;
};
