/*
 * Keeps the lamps of a status display in step with the view data and destroys their windows with
 * the control's own. Update passes the node to UpdateLeds, which reuses lamps by key and rebuilds
 * the list when the keys no longer match. Lamp positions derive from the state icon, so LayoutLeds
 * follows the creation of lamps and a move of the icon.
 */
#include "ui/controls/FdtLedControlBase.h"

#include <algorithm>
#include <stdexcept>

#include "platform/com/ComError.h"
#include "platform/xml/XmlNodeList.h"
#include "ui/controls/BlockEvents.h"
#include "ui/controls/CurrentLabelWidth.h"
#include "ui/shell/IApplicationView.h"

CFdtLedControlBase::CFdtLedControlBase(int controlId, IApplicationView* ownerView, IUIController* controller,
                                       bool iconTooltipEnabled, bool showInstanceDatasetIcon)
    : CFdtControlBase(controlId, ownerView, controller, iconTooltipEnabled, showInstanceDatasetIcon)
{
    m_labelWidth = CurrentLabelWidth;
    m_labelHeight = 32;
    m_gapBeforeStateIcon = 0;
    m_gapAfterStateIcon = 10;
}

CFdtLedControlBase::~CFdtLedControlBase() { DestroyWindows(); }

void CFdtLedControlBase::CreateStateIcon(int x, int y) { m_stateIcon = CreateLedStateIcon(*this, x, y); }

void CFdtLedControlBase::DestroyWindows()
{
    ClearLedItems(m_leds, m_ownerView);
    // IsWindow passes over a handle that was never created or that Windows already destroyed with
    // its parent. Nulling both lets the destructor run this again after an explicit call.
    for (HWND* window : {&m_stateIcon, &m_window}) {
        if (::IsWindow(*window)) ::DestroyWindow(*window);
        *window = nullptr;
    }
}

void CFdtLedControlBase::SetLabelText(const std::wstring& text)
{
    SetWindowTextIfWindow(m_window, text);
    OnHeadingChanged();
}

void CFdtLedControlBase::Update(XmlNode controlData)
{
    CBlockEvents block(&m_eventsBlocked);
    // Cleared outside the quiet part, so a failure before ReadRefreshing cannot leave an old
    // refreshing state standing.
    m_refreshing = false;
    // What was set before a failure stays; the rest waits for the next update.
    UpdateQuietly([&] {
        if (!controlData) _com_issue_error(E_POINTER);
        ReadAvailable(controlData);
        ReadSemanticError(controlData);
        UpdateLabelText(controlData, m_window);
        OnHeadingChanged();
        UpdateTooltip(controlData, m_window);
        ReadRefreshing(controlData);
        ReadModified(controlData);
        UpdateLeds(controlData);
    });
}

void CFdtLedControlBase::UpdateLeds(const XmlNode& controlData)
{
    const std::uint32_t value = ReadLedNumber(controlData, L"./@value");
    std::vector<XmlNode> entries;
    for (const XmlNode& entry : controlData.selectNodes(L".//BitEnumerator")) entries.push_back(entry);
    if (MustRebuild(entries)) ClearLedItems(m_leds, m_ownerView);
    bool created = false;
    for (const XmlNode& entry : entries) {
        const std::uint32_t key = ReadLedNumber(entry, L"./@value");
        CLedItem* led = FindLedItem(m_leds, key);
        if (!led) {
            m_leds.push_back(std::make_unique<CLedItem>(GetParentWindow(), key));
            led = m_leds.back().get();
            created = true;
        }
        ShowLedEntry(*this, *led, entry, value);
    }
    ReadInconsistentFlag(controlData);
    m_enabled = true;  // the view data's enabled flag does not grey a status display
    ApplyEnabled();
    UpdateStateIcon();
    // Reused lamps keep their places; a new layout is needed when at least one lamp was added.
    if (created) LayoutLeds();
}

// Compares keys, not order or text: lamps 1, 2, 4 stay for entries 4, 2, 1, but are rebuilt for 1,
// 2, 8 or for 1, 2 alone.
bool CFdtLedControlBase::MustRebuild(const std::vector<XmlNode>& entries) const
{
    if (m_leds.empty() || m_leds.size() != entries.size()) return true;
    return std::any_of(entries.begin(), entries.end(), [this](const XmlNode& entry) {
        return !FindLedItem(m_leds, ReadLedNumber(entry, L"./@value"));
    });
}

void CFdtLedControlBase::ApplyEnabled() { EnableLedItems(m_leds, IsEnabled()); }

void CFdtLedControlBase::UpdateStateIcon() { ShowState(m_stateIcon, ChooseState(false)); }

int CFdtLedControlBase::LampsWidth() const
{
    // Starting at -1 tells no lamps from lamps with empty labels: no lamps give 0, a widest label
    // of 0 gives 25, one of 80 gives 105.
    int widest = -1;
    for (const auto& led : m_leds) widest = std::max(widest, led->GetLabelWidth());
    return widest < 0 ? 0 : widest + 25;
}

void CFdtLedControlBase::LayoutLeds() { PlaceLedItemsBeside(*this, m_stateIcon, m_gapAfterStateIcon, m_leds); }

void CFdtLedControlBase::GetPosition(int& x, int& y) const { GetWindowPosition(m_window, x, y); }

void CFdtLedControlBase::Move(int x, int y)
{
    // The state icon moves first because LayoutLeds places the lamps relative to it.
    MoveWindowsTo({m_window, m_stateIcon}, x, y);
    LayoutLeds();
}
