#include "ui/controls/FdtLedControlBase.h"

#include <algorithm>
#include <stdexcept>

#include "platform/com/ComError.h"
#include "platform/xml/XmlNodeList.h"
#include "ui/controls/BlockEvents.h"
#include "ui/controls/CurrentLabelWidth.h"
#include "ui/edit/Conversions.h"
#include "ui/shell/IApplicationView.h"
#include "ui/shell/ResourceLibrary.h"

namespace {

constexpr DWORD kStateIconStyle = 0x50000103;  // child, visible, notify, icon
constexpr int kStateIconSize = 16;

std::uint32_t ReadNumber(const XmlNode& node, const wchar_t* xpath)
{
    return StringToULong(CFdtControlBase::ReadAttribute(node, xpath).value_or(L"0"), 10);
}

}  // namespace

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

void CFdtLedControlBase::CreateStateIcon(int x, int y)
{
    m_stateIcon = ::CreateWindowExW(0, L"STATIC", L"", kStateIconStyle, x, y, kStateIconSize, kStateIconSize,
                                    GetParentWindow(), nullptr, nullptr, nullptr);
    SetStateIcon(m_stateIcon, GetResourceIcon(GetStateIconId(FdtControlState::None)));
}

void CFdtLedControlBase::DestroyWindows()
{
    ClearLedItems(m_leds, m_ownerView);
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
    m_refreshing = false;
    try {
        if (!controlData) _com_issue_error(E_POINTER);
        ReadAvailable(controlData);
        ReadSemanticError(controlData);
        UpdateLabelText(controlData, m_window);
        OnHeadingChanged();
        UpdateTooltip(controlData, m_window);
        ReadRefreshing(controlData);
        ReadModified(controlData);
        UpdateLeds(controlData);
    } catch (const std::exception&) {
        // What was set before the failure stays; the rest waits for the next update.
    } catch (const _com_error&) {
    }
}

void CFdtLedControlBase::UpdateLeds(const XmlNode& controlData)
{
    const std::uint32_t value = ReadNumber(controlData, L"./@value");
    std::vector<XmlNode> entries;
    for (const XmlNode& entry : controlData.selectNodes(L".//BitEnumerator")) entries.push_back(entry);
    if (MustRebuild(entries)) ClearLedItems(m_leds, m_ownerView);
    bool created = false;
    for (const XmlNode& entry : entries) {
        const std::uint32_t key = ReadNumber(entry, L"./@value");
        CLedItem* led = FindLedItem(m_leds, key);
        if (!led) {
            m_leds.push_back(std::make_unique<CLedItem>(GetParentWindow(), key));
            led = m_leds.back().get();
            created = true;
        }
        ShowLedEntry(*this, *led, entry, value);
    }
    if (const auto inconsistent = ReadAttribute(controlData, L"./@inconsistentFlag"))
        SetSemanticError(*inconsistent);
    else
        ClearSemanticError();
    m_enabled = true;  // the view data's enabled flag does not grey a status display
    ApplyEnabled();
    UpdateStateIcon();
    if (created) LayoutLeds();
}

bool CFdtLedControlBase::MustRebuild(const std::vector<XmlNode>& entries) const
{
    if (m_leds.empty() || m_leds.size() != entries.size()) return true;
    return std::any_of(entries.begin(), entries.end(),
                       [this](const XmlNode& entry) { return !FindLedItem(m_leds, ReadNumber(entry, L"./@value")); });
}

void CFdtLedControlBase::ApplyEnabled() { EnableLedItems(m_leds, IsEnabled()); }

void CFdtLedControlBase::UpdateStateIcon() { ShowState(m_stateIcon, ChooseState(false)); }

int CFdtLedControlBase::LampsWidth() const
{
    int widest = -1;
    for (const auto& led : m_leds) widest = std::max(widest, led->GetLabelWidth());
    return widest < 0 ? 0 : widest + 25;
}

void CFdtLedControlBase::LayoutLeds()
{
    if (!m_stateIcon) return;
    RECT icon{};
    ::GetWindowRect(m_stateIcon, &icon);
    int x = 0;
    int top = 0;
    ScreenToView(icon, x, top);
    PlaceLedItems(m_leds, x + m_gapAfterStateIcon + kStateIconSize, top);
}

void CFdtLedControlBase::GetPosition(int& x, int& y) const
{
    x = y = 0;
    if (!m_window) return;
    RECT rect{};
    ::GetWindowRect(m_window, &rect);
    ScreenToView(rect, x, y);
}

void CFdtLedControlBase::Move(int x, int y)
{
    int fromX = 0;
    int fromY = 0;
    GetPosition(fromX, fromY);
    for (HWND window : {m_window, m_stateIcon}) MoveWindowBy(window, x - fromX, y - fromY);
    LayoutLeds();
}
