#include "ui/controls/FdtBitControl.h"

#include <algorithm>
#include <stdexcept>

#include "platform/com/ComError.h"
#include "platform/xml/XmlNodeList.h"
#include "ui/controls/BlockEvents.h"
#include "ui/controls/CurrentLabelWidth.h"
#include "ui/shell/IApplicationView.h"

namespace {

constexpr int kLineAdvance = 25;
constexpr int kLampAndGap = 25;  // the lamp and the gap before its label

}  // namespace

CFdtBitControl::CFdtBitControl(int controlId, IApplicationView* ownerView, IUIController* controller,
                               bool iconTooltipEnabled, bool showInstanceDatasetIcon)
    : CFdtControlBase(controlId, ownerView, controller, iconTooltipEnabled, showInstanceDatasetIcon)
{
    m_labelWidth = CurrentLabelWidth;
    m_labelHeight = 32;
    m_gapBeforeStateIcon = 0;
    m_gapAfterStateIcon = 10;
    m_controlWidth = 20;
    m_controlHeight = 20;
}

CFdtBitControl::~CFdtBitControl() { DestroyWindows(); }

void CFdtBitControl::Create()
{
    m_window = CreateLedStateIcon(*this, m_gapBeforeStateIcon, 0);
    LayoutLamps();
}

void CFdtBitControl::DestroyWindows()
{
    ClearLedItems(m_lamps, m_ownerView);
    if (::IsWindow(m_window)) {
        if (m_ownerView) m_ownerView->RemoveTooltip(m_window);
        ::DestroyWindow(m_window);
    }
    m_window = nullptr;
}

void CFdtBitControl::Update(XmlNode controlData)
{
    CBlockEvents block(&m_eventsBlocked);
    m_refreshing = false;
    // What was set before a failure stays; the rest waits for the next update.
    UpdateQuietly([&] {
        if (!controlData) _com_issue_error(E_POINTER);
        ReadAvailable(controlData);
        ReadSemanticError(controlData);
        UpdateTooltip(controlData, m_window);
        ReadRefreshing(controlData);
        ReadModified(controlData);
        const std::uint32_t value = ReadLedNumber(controlData, L"./@value");
        for (const XmlNode& entry : controlData.selectNodes(L".//BitEnumerator")) UpdateLamp(entry, value);
        ReadInconsistentFlag(controlData);
        m_enabled = true;  // the view data's enabled flag does not grey a status display
        ApplyEnabled();
        UpdateStateIcon();
    });
}

void CFdtBitControl::UpdateLamp(const XmlNode& entry, std::uint32_t value)
{
    const std::uint32_t key = ReadLedNumber(entry, L"./@value");
    if (key != m_bitMask) return;
    CLedItem* lamp = FindLedItem(m_lamps, key);
    if (!lamp) {
        try {
            m_lamps.push_back(std::make_unique<CLedItem>(GetParentWindow(), key));
        } catch (const _com_error&) {
            return;  // no lamp window: the entry is left out
        }
        lamp = m_lamps.back().get();
    }
    ShowLedEntry(*this, *lamp, entry, value);
}

void CFdtBitControl::ApplyEnabled() { EnableLedItems(m_lamps, IsEnabled()); }

void CFdtBitControl::LayoutLamps() { PlaceLedItemsBeside(*this, m_window, m_gapAfterStateIcon, m_lamps); }

void CFdtBitControl::GetSize(int& width, int& height) const
{
    width = height = 0;
    if (!m_window) return;
    int widest = 0;
    for (const auto& lamp : m_lamps) widest = std::max(widest, lamp->GetLabelWidth() + kLampAndGap);
    width = m_gapBeforeStateIcon + m_gapAfterStateIcon + widest + kLedStateIconSize;
    // Lamps stand 25 apart and the last needs 20; without a lamp the control takes no height
    // (never a negative one, which would pull the next row over it).
    height = std::max(0, kLineAdvance * static_cast<int>(m_lamps.size()) - 5);
}

void CFdtBitControl::GetPosition(int& x, int& y) const { GetWindowPosition(m_window, x, y); }

void CFdtBitControl::Move(int x, int y)
{
    MoveWindowsTo({m_window}, x, y);
    LayoutLamps();
}
