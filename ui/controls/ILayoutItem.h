// What a layout manager sees of a control: its size, its place, and the hints that decide
// where it goes (a group sharing a line, a new row, the right column, the width on offer).
#pragma once

class ILayoutItem {
public:
    virtual ~ILayoutItem() = default;
    // The size of the control's bounding rectangle, in pixels.
    virtual void GetSize(int& width, int& height) const = 0;
    // The bounding rectangle's top-left corner in the owner view's client coordinates; (0, 0)
    // without windows.
    virtual void GetPosition(int& x, int& y) const = 0;
    // Moves all of the control's windows together so that the bounding rectangle's top-left
    // corner lands on (x, y).
    virtual void Move(int x, int y) = 0;
    virtual int GetGroupType() const { return m_groupType; }
    // Called by the layout managers after Move.
    virtual void OnLaidOut() {}
    virtual bool GetNewRow() const { return m_newRow; }
    virtual void SetNewRow(bool newRow) { m_newRow = newRow; }
    virtual int GetColumn() const { return m_column; }
    virtual void SetColumn(int column) { m_column = column; }
    virtual void SetAvailableWidth(int width) = 0;

    // Written directly by the factories from the element's "groupType".
    int m_groupType = 0;

protected:
    bool m_newRow = true;
    int m_column = 0;
};
