// The common base of the parameter controls: the fields every control keeps, the readers of
// the runtime attributes of the DTM's ControlData, the state icon beside the value, and the
// window helpers the concrete controls build their rows with. A concrete control is a window
// class first and this base second; it sets its own sizes in its constructor.
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

#include "ui/controls/IFdtControl.h"
#include "ui/controls/ILayoutItem.h"

class IApplicationView;
class IUIController;

// Asked of a control's value window: nonzero while the control takes no keys because its value is
// being read from the device, which it takes keys again after; a key typed at it then is kept for
// it by the control object.
constexpr UINT WM_AWAITS_VALUE = 0x9022;

// The kinds of state a control shows in its state icon, in rising importance.
namespace FdtControlState {
constexpr int None = 0;
constexpr int Refreshing = 1;
constexpr int InstanceDataset = 2;
constexpr int Modified = 3;
constexpr int SemanticError = 4;
constexpr int NotAvailable = 5;
}  // namespace FdtControlState

// A state icon choice: the kind, the icon's id in the resource library and the tooltip text
// that goes with it (empty: none).
struct FdtStateChoice {
    int kind = FdtControlState::None;
    int iconId = 34;
    std::wstring tooltip;
};

class CFdtControlBase : public IFdtControl, public ILayoutItem {
public:
    CFdtControlBase(int controlId, IApplicationView* ownerView, IUIController* controller,
                    bool iconTooltipEnabled = false, bool showInstanceDatasetIcon = false);
    CFdtControlBase(const CFdtControlBase&) = delete;
    CFdtControlBase& operator=(const CFdtControlBase&) = delete;

    // --- IFdtControl, what the base supplies
    int GetControlId() const override { return m_controlId; }
    std::wstring GetTag() const override { return m_tag; }
    void SetViewId(int viewId) override { m_viewId = viewId; }
    void Update(XmlNode controlData) override { (void)controlData; }
    int GetStateKind() const override { return m_stateKind; }
    bool GetShowInstanceDatasetIcon() const override { return m_showInstanceDatasetIcon; }
    void SetShowInstanceDatasetIcon(bool show) override { m_showInstanceDatasetIcon = show; }
    bool HasHostedDialog() const override { return false; }
    void PlaceHostedDialog() override {}
    void SetHostView(IApplicationView*) override {}
    void SetHostedDialogParent(HWND) override {}
    // The enabled field and the controller's permission to edit (true without a controller).
    bool IsEnabled() const override;
    void Reserved() override {}
    void SetStateIcon(HWND iconWindow, HICON icon) override;

    // --- ILayoutItem, what the base supplies
    void SetAvailableWidth(int width) override { m_availableWidth = width; }

    // --- what the factories and the concrete controls set and read
    void SetTag(const std::wstring& tag) { m_tag = tag; }
    // Two or more lines make the label that many heights of "(" in the owner view's window.
    void SetLabelLines(unsigned int count);
    void SetControlWidth(int width) { m_controlWidth = width; }
    void SetControlHeight(int height) { m_controlHeight = height; }
    void SetHelpContextId(unsigned long id) { m_helpContextId = id; }
    void SetDisabledByLayout(bool disabled) { m_disabledByLayout = disabled; }
    void SetAttached(bool attached) { m_attached = attached; }
    void SetModified(bool modified) { m_modified = modified; }
    void SetAvailable(bool available) { m_available = available; }
    bool HasSemanticError() const { return m_semanticError; }
    std::wstring GetSemanticErrorText() const { return m_semanticErrorText; }
    bool IsAvailable() const { return m_available; }
    bool IsAttached() const { return m_attached; }
    bool IsModified() const { return m_modified; }
    bool IsRefreshing() const { return m_refreshing; }
    bool IsDisabledByLayout() const { return m_disabledByLayout; }
    void SetSemanticError(const std::wstring& text);
    void ClearSemanticError();
    unsigned long GetHelpContextId() const { return m_helpContextId; }
    unsigned int GetLabelLines() const { return m_labelLines; }
    int GetViewId() const { return m_viewId; }
    int GetAvailableWidth() const { return m_availableWidth; }
    bool IsIconTooltipEnabled() const { return m_iconTooltipEnabled; }
    IApplicationView* GetOwnerView() const { return m_ownerView; }
    IUIController* GetController() const { return m_controller; }

    // --- runtime attributes of a ControlData node (a null node raises E_POINTER)
    void ReadModified(const XmlNode& node);
    void ReadAvailable(const XmlNode& node);
    void ReadRefreshing(const XmlNode& node);
    void ReadSemanticError(const XmlNode& node);
    // "./@inconsistentFlag" as the semantic error: its text sets it, its absence clears it (for
    // the controls that show the DTM's inconsistency mark so).
    void ReadInconsistentFlag(const XmlNode& node);
    void ReadHelpContextId(const XmlNode& node);
    // What every control keeps of a ControlData in the base: available, semantic error,
    // refreshing, modified, help context id, and "./@tooltip" on the window.
    void ReadCommonAttributes(const XmlNode& node, HWND tooltipWindow);
    // "./@enabled" into the enabled field by the rule of ReadRuntimeFlag (the caller then
    // applies it with ApplyEnabled), and "./@reading" ("1": the value is being read from the
    // device, and the control waits for it).
    void ReadEnabled(const XmlNode& node);
    // The control takes no keys until its value, being read, has come (WM_AWAITS_VALUE).
    bool AwaitsValue() const { return m_awaitingValue && !IsEnabled(); }
    LRESULT OnAwaitsValue(UINT, WPARAM, LPARAM, BOOL&) { return AwaitsValue() ? 1 : 0; }
    // Runs the steps of an update that ends quietly: an error (a missing node, a malformed
    // attribute, a failed query) ends the steps there, and what they applied before stays.
    static void UpdateQuietly(const std::function<void()>& steps);
    // Absent: true; present: StringToBool of its text (a malformed text raises).
    static bool ReadRuntimeFlag(const XmlNode& node, const std::wstring& xpath);
    // The text of the node the selection finds; nothing when it finds none.
    static std::optional<std::wstring> ReadAttribute(const XmlNode& node, const std::wstring& xpath);
    // "./@tooltip" onto the window through the owner view: a text registers it, an empty text
    // removes it, an absent one keeps what an earlier update registered.
    void UpdateTooltip(const XmlNode& node, HWND window);
    void UpdateUnitText(const XmlNode& node, HWND window);
    void UpdateLabelText(const XmlNode& node, HWND window);

    // --- state icon
    // The kind by the chain: not available, semantic error, modified (the control's own test),
    // instance data set, refreshing, none.
    FdtStateChoice ChooseState(bool modified) const;
    // Shows the choice in the icon window, registers or removes its tooltip and, when the kind
    // changed, asks the owner view to recompute its state.
    void ShowState(HWND iconWindow, FdtStateChoice choice);
    // The chain with the base's modified flag.
    void UpdateStateIcon(HWND iconWindow) { ShowState(iconWindow, ChooseState(m_modified)); }
    // A passing word on the person's last key (a refused character): the error icon with the text
    // as its tooltip, until the state is shown again; the state itself stays as it is.
    void ShowKeyNotice(HWND iconWindow, const std::wstring& text);
    std::wstring GetStateTooltipText(int kind) const;
    static int GetStateIconId(int kind);

    // The keyboard left the control's window for another window of the same top-level window: the
    // person moved on (Tab, F6, a click elsewhere), and what was typed or chosen goes. A dialog, a
    // question or a notice opened above the control, or another program taking the keyboard, is no
    // move of the person's: the edit waits in the control, shown as changed, for their own commit.
    static bool KeyboardMovedOn(HWND from, HWND to);

    // --- window helpers
    // The font every control's windows are drawn in.
    static HFONT GuiFont();
    // A child window of the class at x, 0 of the parent, in the controls' font; null when it
    // cannot be made.
    static HWND CreateChildWindow(const wchar_t* className, DWORD style, DWORD exStyle, int x, int width, int height,
                                  HWND parent);
    // Widens the rectangle (screen coordinates) by the window's; an all-zero rectangle is empty.
    static void AddWindowRect(RECT& rect, HWND window);
    // The screen rectangle around all of the windows (those that exist); all-zero without any.
    static RECT GetWindowsRect(std::initializer_list<HWND> windows);
    static void GetRectSize(const RECT& rect, int& width, int& height);
    // Moves the windows by one offset, the one that brings the control's position to x, y.
    void MoveWindowsTo(std::initializer_list<HWND> windows, int x, int y);
    // The screen rectangle's top-left corner in the owner view's client coordinates.
    void ScreenToView(const RECT& screen, int& x, int& y) const;
    // The window's top-left corner in the owner view's client coordinates; 0, 0 without it.
    void GetWindowPosition(HWND window, int& x, int& y) const;
    int MeasureTextWidth(const std::wstring& text, HFONT font) const;
    static void SetWindowTextIfWindow(HWND window, const std::wstring& text);
    // Adds the style bits to a window that exists (a dialog's window a control takes over).
    static void AddWindowStyle(HWND window, DWORD style);
    // Takes a dialog's static (a label or a state icon) as the slot's window when it is one; it
    // tells its clicks, as the statics the controls make do.
    static void TakeOverStatic(HWND window, HWND& slot);
    static std::wstring GetWindowTextOf(HWND window);
    // Moves the window by the offset within its parent, keeping its size; repaints.
    static void MoveWindowBy(HWND window, int dx, int dy);
    // The owner view's window, the parent of the control's windows.
    HWND GetParentWindow() const;

protected:
    // The metrics of a control laid out as one row: label, state icon, value window and unit,
    // 24 high; only the widths of the value window and the unit differ between the kinds.
    void SetRowMetrics(int controlWidth, int unitWidth);

    IApplicationView* m_ownerView;
    IUIController* m_controller;
    int m_controlId;
    int m_viewId = 0;
    std::wstring m_tag;
    bool m_semanticError = false;
    std::wstring m_semanticErrorText;
    bool m_modified = false;
    bool m_available = true;
    bool m_attached = false;
    bool m_refreshing = false;
    bool m_showInstanceDatasetIcon;
    bool m_enabled = true;
    bool m_awaitingValue = false;
    bool m_disabledByLayout = false;
    int m_labelWidth;
    int m_labelHeight = 0;
    int m_gapBeforeStateIcon = 0;
    int m_gapAfterStateIcon = 0;
    int m_controlWidth = 0;
    int m_controlHeight = 0;
    int m_gapBeforeUnit = 0;
    int m_unitWidth = 0;
    int m_unitHeight = 0;
    unsigned int m_labelLines = 1;
    int m_stateKind = FdtControlState::None;
    bool m_iconTooltipEnabled;
    unsigned long m_helpContextId = 0;
    int m_availableWidth = 0;
};
