// Whether an area takes room in the control's layout; the controller shows or hides the window.
#pragma once

class IWindowVisibility {
public:
    virtual ~IWindowVisibility() = default;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() const = 0;
};
