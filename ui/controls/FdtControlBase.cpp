/*
 * Keeps a control's runtime state and turns it into one state icon. The readers copy attributes of
 * a data node into fields, ChooseState reduces those fields to a single kind, and ShowState puts
 * that kind on the icon window and tells the owner view when it changed. Reading alone repaints no
 * icon, so an update reads first and shows the state last. The remaining helpers create, measure
 * and move the row's windows, and most of them skip a handle that is null or no longer a window.
 */
#include "ui/controls/FdtControlBase.h"

#include <algorithm>

#include "platform/com/ComError.h"
#include "platform/ui/Buttons.h"
#include "ui/controls/CurrentLabelWidth.h"
#include "ui/edit/Conversions.h"
#include "ui/shell/IApplicationView.h"
#include "ui/shell/ITextResource.h"
#include "ui/shell/IUIController.h"
#include "ui/shell/ResourceLibrary.h"
#include "ui/shell/TextProvider.h"
#include "ui/shell/UIUtilities.h"

namespace {

// Tooltip text numbers of the state kinds.
unsigned long StateTooltipTextId(int kind)
{
    // Zero means no text: GetStateTooltipText then returns an empty string. ShowState never asks
    // for the number of SemanticError, since that kind brings its own message.
    switch (kind) {
    case FdtControlState::Refreshing: return 29;
    case FdtControlState::InstanceDataset: return 36;
    case FdtControlState::Modified: return 30;
    case FdtControlState::SemanticError: return 35;
    case FdtControlState::NotAvailable: return 28;
    default: return 0;
    }
}

}  // namespace

// The label width is copied here, so a later change of CurrentLabelWidth does not by itself reach
// a control already built.
CFdtControlBase::CFdtControlBase(int controlId, IApplicationView* ownerView, IUIController* controller,
                                 bool iconTooltipEnabled, bool showInstanceDatasetIcon)
    : m_ownerView(ownerView),
      m_controller(controller),
      m_controlId(controlId),
      m_showInstanceDatasetIcon(showInstanceDatasetIcon),
      m_labelWidth(CurrentLabelWidth),
      m_iconTooltipEnabled(iconTooltipEnabled)
{
}

bool CFdtControlBase::IsEnabled() const
{
    if (!m_enabled) return false;
    // The controller is asked on each call, so the answer can change between two updates of the
    // control.
    return !m_controller || m_controller->IsEditAllowed();
}

void CFdtControlBase::SetStateIcon(HWND iconWindow, HICON icon)
{
    if (IsWindow(iconWindow)) SendMessage(iconWindow, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
}

void CFdtControlBase::SetLabelLines(unsigned int count)
{
    m_labelLines = count;
    // Three lines at a text height of 16 give 48. A count of 0 or 1 leaves the height already set.
    if (count >= 2) m_labelHeight = static_cast<int>(count) * MeasureTextHeight(GetParentWindow(), L"(");
}

void CFdtControlBase::SetSemanticError(const std::wstring& text)
{
    // The flag is kept apart from the text, so an error with an empty text still counts as one: it
    // shows the error icon without a tooltip.
    m_semanticError = true;
    m_semanticErrorText = text;
}

void CFdtControlBase::ClearSemanticError()
{
    m_semanticErrorText.clear();
    m_semanticError = false;
}

std::optional<std::wstring> CFdtControlBase::ReadAttribute(const XmlNode& node, const std::wstring& xpath)
{
    const XmlNode found = node.selectSingleNode(xpath.c_str());
    // A missing node and an empty one are different answers: nullopt lets callers keep or default
    // a value, while an empty string is a value that was given.
    if (!found) return std::nullopt;
    return found.text();
}

bool CFdtControlBase::ReadRuntimeFlag(const XmlNode& node, const std::wstring& xpath)
{
    const auto text = ReadAttribute(node, xpath);
    return !text || StringToBool(*text);
}

// An empty optional equals no text, so a missing attribute reads as not modified, and so does any
// text other than exactly "1". Nothing is converted, so odd text raises no error.
void CFdtControlBase::ReadModified(const XmlNode& node) { m_modified = ReadAttribute(node, L"./@modified") == L"1"; }
// The comparison is reversed to make the default true: a missing attribute differs from "0" and
// leaves the control available.
void CFdtControlBase::ReadAvailable(const XmlNode& node) { m_available = ReadAttribute(node, L"./@available") != L"0"; }
void CFdtControlBase::ReadRefreshing(const XmlNode& node)
{
    m_refreshing = ReadAttribute(node, L"./@refreshing") == L"1";
}

void CFdtControlBase::UpdateQuietly(const std::function<void()>& steps)
{
    // _com_error does not derive from std::exception, so each needs its own handler; an exception
    // of any other type still reaches the caller.
    try {
        steps();
    } catch (const std::exception&) {
    } catch (const _com_error&) {
    }
}

void CFdtControlBase::ReadEnabled(const XmlNode& node)
{
    m_enabled = ReadRuntimeFlag(node, L"./@enabled");
    // With enabled "0" and reading "1" AwaitsValue is true. If the line above raises, the earlier
    // waiting flag stays.
    m_awaitingValue = ReadAttribute(node, L"./@reading") == L"1";
}

void CFdtControlBase::ReadSemanticError(const XmlNode& node)
{
    if (const auto text = ReadAttribute(node, L"./@semanticError"))
        SetSemanticError(*text);
    else
        ClearSemanticError();
}

void CFdtControlBase::ReadInconsistentFlag(const XmlNode& node)
{
    // This writes the same two fields as ReadSemanticError, so the later call wins. After
    // ReadCommonAttributes, a missing inconsistentFlag clears an error that semanticError had just
    // set.
    if (const auto inconsistent = ReadAttribute(node, L"./@inconsistentFlag"))
        SetSemanticError(*inconsistent);
    else
        ClearSemanticError();
}

void CFdtControlBase::ReadHelpContextId(const XmlNode& node)
{
    // A missing attribute is treated like "-1": both keep the id set earlier, for instance through
    // SetHelpContextId.
    const std::wstring text = ReadAttribute(node, L"./@helpContextID").value_or(L"-1");
    if (text != L"-1") m_helpContextId = StringToULong(text, 10);
}

void CFdtControlBase::ReadCommonAttributes(const XmlNode& node, HWND tooltipWindow)
{
    ReadAvailable(node);
    ReadSemanticError(node);
    ReadRefreshing(node);
    ReadModified(node);
    ReadHelpContextId(node);
    UpdateTooltip(node, tooltipWindow);
}

void CFdtControlBase::UpdateTooltip(const XmlNode& node, HWND window)
{
    if (!window) return;
    const auto text = ReadAttribute(node, L"./@tooltip");
    if (!text || !m_ownerView) return;
    if (text->empty())
        m_ownerView->RemoveTooltip(window);
    else
        m_ownerView->SetTooltip(window, *text);
}

void CFdtControlBase::UpdateUnitText(const XmlNode& node, HWND window)
{
    // An empty unit blanks the window, while a missing one keeps the text it shows.
    if (const auto text = ReadAttribute(node, L"./@unit"); text && window) SetWindowTextIfWindow(window, *text);
}

void CFdtControlBase::UpdateLabelText(const XmlNode& node, HWND window)
{
    if (const auto text = ReadAttribute(node, L"./@label"); text && window) SetWindowTextIfWindow(window, *text);
}

FdtStateChoice CFdtControlBase::ChooseState(bool modified) const
{
    FdtStateChoice choice;
    // The first match wins. An unavailable control that also has a semantic error gets
    // NotAvailable and leaves the error text out; a modified one that is refreshing gets Modified.
    if (!m_available)
        choice.kind = FdtControlState::NotAvailable;
    else if (m_semanticError) {
        choice.kind = FdtControlState::SemanticError;
        choice.tooltip = m_semanticErrorText;
    } else if (modified)
        choice.kind = FdtControlState::Modified;
    else if (m_showInstanceDatasetIcon)
        choice.kind = FdtControlState::InstanceDataset;
    else if (m_refreshing)
        choice.kind = FdtControlState::Refreshing;
    choice.iconId = GetStateIconId(choice.kind);
    return choice;
}

void CFdtControlBase::ShowState(HWND iconWindow, FdtStateChoice choice)
{
    SetStateIcon(iconWindow, GetResourceIcon(choice.iconId));
    // None has nothing to explain and SemanticError keeps the message ChooseState gave it, so that
    // message appears even when icon tooltips are turned off.
    const bool explained = choice.kind != FdtControlState::None && choice.kind != FdtControlState::SemanticError;
    if (m_iconTooltipEnabled && explained) choice.tooltip = GetStateTooltipText(choice.kind);
    if (m_ownerView && iconWindow) {
        if (!choice.tooltip.empty())
            m_ownerView->SetTooltip(iconWindow, choice.tooltip);
        else
            m_ownerView->RemoveTooltip(iconWindow);
    }
    // The new kind is stored before the view is called, so a view that asks GetStateKind while
    // recomputing gets the current one. An unchanged kind causes no call.
    if (choice.kind != m_stateKind) {
        m_stateKind = choice.kind;
        if (m_ownerView) m_ownerView->RecomputeState(static_cast<unsigned long>(m_controlId));
    }
}

void CFdtControlBase::ShowKeyNotice(HWND iconWindow, const std::wstring& text)
{
    // m_stateKind is left alone and the view is not told. The next ShowState replaces icon and
    // tooltip even for an unchanged kind, because it sets both before comparing kinds.
    SetStateIcon(iconWindow, GetResourceIcon(GetStateIconId(FdtControlState::SemanticError)));
    if (m_ownerView && iconWindow) m_ownerView->SetTooltip(iconWindow, text);
}

std::wstring CFdtControlBase::GetStateTooltipText(int kind) const
{
    const unsigned long id = StateTooltipTextId(kind);
    if (id == 0) return {};
    // Without a controller, or when it has no text provider, the built-in default text is used.
    ITextResource* texts = m_controller ? m_controller->GetTextProvider() : nullptr;
    return texts ? texts->GetTextById(id) : CTextProvider::GetDefaultText(id);
}

int CFdtControlBase::GetStateIconId(int kind)
{
    // Icon ids and tooltip text numbers are separate series: 30 is the SemanticError icon here but
    // the Modified text in StateTooltipTextId.
    switch (kind) {
    case FdtControlState::Refreshing: return 16;
    case FdtControlState::InstanceDataset: return 6;
    case FdtControlState::Modified: return 31;
    case FdtControlState::SemanticError: return 30;
    case FdtControlState::NotAvailable: return 29;
    default: return 34;
    }
}

void CFdtControlBase::AddWindowRect(RECT& rect, HWND window)
{
    RECT windowRect{};
    if (!IsWindow(window) || !GetWindowRect(window, &windowRect)) return;
    // Without this case the zeros would count as a corner and stretch the result to the screen
    // origin. Starting empty, windows at 100,50,200,74 and 210,50,240,74 give 100,50,240,74.
    const bool empty = rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0;
    if (empty) {
        rect = windowRect;
        return;
    }
    rect.left = std::min(rect.left, windowRect.left);
    rect.top = std::min(rect.top, windowRect.top);
    rect.right = std::max(rect.right, windowRect.right);
    rect.bottom = std::max(rect.bottom, windowRect.bottom);
}

// Overwrites the label height and the control's width and height, so call it before SetLabelLines,
// SetControlWidth or SetControlHeight, or their values are lost.
void CFdtControlBase::SetRowMetrics(int controlWidth, int unitWidth)
{
    m_labelHeight = 32;
    m_gapBeforeStateIcon = 0;
    m_gapAfterStateIcon = 10;
    m_controlWidth = controlWidth;
    m_controlHeight = 24;
    m_gapBeforeUnit = 10;
    m_unitWidth = unitWidth;
    m_unitHeight = 24;
}

RECT CFdtControlBase::GetWindowsRect(std::initializer_list<HWND> windows)
{
    RECT rect{};
    for (HWND window : windows) AddWindowRect(rect, window);
    return rect;
}

// A stock object belongs to the system, so nobody has to delete it.
HFONT CFdtControlBase::GuiFont() { return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)); }

HWND CFdtControlBase::CreateChildWindow(const wchar_t* className, DWORD style, DWORD exStyle, int x, int width,
                                        int height, HWND parent)
{
    const HWND window =
        ::CreateWindowExW(exStyle, className, L"", style, x, 0, width, height, parent, nullptr, nullptr, nullptr);
    // A new window draws in the system font until it is sent another one.
    if (window) ::SendMessage(window, WM_SETFONT, reinterpret_cast<WPARAM>(GuiFont()), TRUE);
    return window;
}

void CFdtControlBase::GetRectSize(const RECT& rect, int& width, int& height)
{
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
}

void CFdtControlBase::MoveWindowsTo(std::initializer_list<HWND> windows, int x, int y)
{
    int left = 0;
    int top = 0;
    // The position is read once, before anything moves, so all windows share one offset and keep
    // their spacing. From 10,20 to 110,20 each moves by 100,0.
    GetPosition(left, top);
    for (HWND window : windows) MoveWindowBy(window, x - left, y - top);
}

void CFdtControlBase::ScreenToView(const RECT& screen, int& x, int& y) const
{
    POINT corner{screen.left, screen.top};
    // Without a parent window the result stays in screen coordinates.
    if (const HWND parent = GetParentWindow()) ScreenToClient(parent, &corner);
    x = corner.x;
    y = corner.y;
}

void CFdtControlBase::GetWindowPosition(HWND window, int& x, int& y) const
{
    x = y = 0;
    if (!window) return;
    RECT rect{};
    ::GetWindowRect(window, &rect);
    ScreenToView(rect, x, y);
}

int CFdtControlBase::MeasureTextWidth(const std::wstring& text, HFONT font) const
{
    return ::MeasureTextWidth(GetParentWindow(), text, font);
}

bool CFdtControlBase::KeyboardMovedOn(HWND from, HWND to)
{
    // GetFocus gives null when another program has the keyboard, which counts as not moved on. A
    // dialog is its own root window, so the roots differ and the answer is false too.
    return to && ::IsWindow(to) && ::GetAncestor(to, GA_ROOT) == ::GetAncestor(from, GA_ROOT);
}

void CFdtControlBase::SetWindowTextIfWindow(HWND window, const std::wstring& text)
{
    if (IsWindow(window)) SetWindowText(window, text.c_str());
}

void CFdtControlBase::AddWindowStyle(HWND window, DWORD style)
{
    if (IsWindow(window)) SetWindowLongPtrW(window, GWL_STYLE, GetWindowLongPtrW(window, GWL_STYLE) | style);
}

void CFdtControlBase::TakeOverStatic(HWND window, HWND& slot)
{
    if (!IsWindow(window)) return;
    slot = window;
    AddWindowStyle(window, SS_NOTIFY);
}

std::wstring CFdtControlBase::GetWindowTextOf(HWND window)
{
    if (!IsWindow(window)) return {};
    // GetWindowText counts the terminator in its limit, hence the extra character. Its return
    // value excludes it, so the resize cuts it off: "abc" uses a buffer of 4 and ends at 3.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLength(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowText(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

void CFdtControlBase::MoveWindowBy(HWND window, int dx, int dy)
{
    if (!IsWindow(window)) return;
    RECT rect{};
    GetWindowRect(window, &rect);
    POINT corner{rect.left, rect.top};
    // GetWindowRect answers in screen coordinates, but MoveWindow places a child in its parent's
    // client area; without this conversion the child would jump by the parent's screen position.
    if (const HWND parent = GetParent(window)) ScreenToClient(parent, &corner);
    MoveWindow(window, corner.x + dx, corner.y + dy, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

HWND CFdtControlBase::GetParentWindow() const { return m_ownerView ? m_ownerView->GetWindow() : nullptr; }
