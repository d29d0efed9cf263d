// Two columns of items; an item that starts a new row aligns both columns below everything
// above it. An etched line may divide the columns.
#pragma once

#include <vector>

#include "ui/shell/ILayoutManager.h"

class CDoubleColumnLayout : public ILayoutManager {
public:
    static constexpr int kLeftX = 22;
    static constexpr int kRightOffset = 110;  // right column x = widest left item + this
    static constexpr int kDividerOffset = 66;
    static constexpr int kVerticalGap = 8;
    static constexpr int kFirstRowY = 20;
    static constexpr int kExtraScrollWidth = 100;

    CDoubleColumnLayout() = default;
    CDoubleColumnLayout(const CDoubleColumnLayout&) = delete;
    CDoubleColumnLayout& operator=(const CDoubleColumnLayout&) = delete;
    ~CDoubleColumnLayout() override;

    void AddItem(ILayoutItem* item) override;
    void Arrange(POINT origin) override;
    void SetView(IApplicationViewLayout* view) override { m_view = view; }
    void SetVerticalDivider(bool divider) { m_divider = divider; }
    bool HasVerticalDivider() const { return m_divider; }
    HWND GetDividerWindow() const { return m_dividerWindow; }

private:
    void MakeDivider(int x, int height);

    IApplicationViewLayout* m_view = nullptr;
    std::vector<ILayoutItem*> m_items;
    HWND m_dividerWindow = nullptr;
    bool m_divider = false;
};
