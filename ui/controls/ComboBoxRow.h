// What the combo box and the custom combo box share: the row of label, state icon, drop-down
// list and unit, its geometry, the filling of the list from the choices, and the opened list's
// height. Each control adds how a choice is sent. The combo box window is the control's own
// (created and subclassed here); label, icon and unit are plain children of the owner view.
#pragma once

#include <utility>

#include "platform/atl/MessageMap.h"
#include "platform/atl/WindowImpl.h"
#include "platform/com/ComError.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/ComboBox.h"
#include "platform/xml/XmlNode.h"
#include "ui/controls/ChoiceCollection.h"
#include "ui/controls/FdtControlBase.h"
#include "ui/shell/MethodProxy.h"
#include "ui/shell/ResourceLibrary.h"
#include "ui/shell/UIUtilities.h"

namespace combobox_row {

constexpr DWORD kLabelStyle = 0x52000100;      // child, visible, clip children, notify
constexpr DWORD kStateIconStyle = 0x50000103;  // child, visible, notify, icon
constexpr DWORD kComboStyle = 0x52210003;      // child, visible, clip children, vscroll, tab stop, drop-down list
constexpr DWORD kUnitStyle = 0x52000000;       // child, visible, clip children
constexpr int kStateIconSize = 16;
constexpr int kVisibleRows = 7;

}  // namespace combobox_row

template <class T>
class CComboBoxRowT : public CWindowImpl<T>, public CFdtControlBase {
public:
    CComboBoxRowT(int controlId, IApplicationView* ownerView, IUIController* controller, bool iconTooltipEnabled,
                  bool showInstanceDatasetIcon)
        : CFdtControlBase(controlId, ownerView, controller, iconTooltipEnabled, showInstanceDatasetIcon)
    {
        SetRowMetrics(150, 70);
    }
    ~CComboBoxRowT() override { DestroyWindows(); }

    void Create() override
    {
        using namespace combobox_row;
        const HWND parent = GetParentWindow();
        m_label = CreateChildWindow(L"STATIC", kLabelStyle, 0, 0, m_labelWidth, m_labelHeight, parent);
        const int iconX = m_labelWidth + m_gapBeforeStateIcon;
        m_stateIcon = CreateChildWindow(L"STATIC", kStateIconStyle, 0, iconX, kStateIconSize, kStateIconSize, parent);
        SetStateIcon(m_stateIcon, GetResourceIcon(GetStateIconId(FdtControlState::None)));
        const int comboX = iconX + kStateIconSize + m_gapAfterStateIcon;
        const HWND combo = CreateChildWindow(L"COMBOBOX", kComboStyle, WS_EX_CLIENTEDGE, comboX, m_controlWidth,
                                             m_controlHeight, parent);
        if (combo) this->SubclassWindow(combo);
        m_unit = CreateChildWindow(L"STATIC", kUnitStyle, 0, comboX + m_controlWidth + m_gapBeforeUnit, m_unitWidth,
                                   m_unitHeight, parent);
    }
    void DestroyWindows() override
    {
        for (HWND* window : {&m_label, &m_stateIcon, &m_unit}) {
            if (::IsWindow(*window)) ::DestroyWindow(*window);
            *window = nullptr;
        }
        if (this->m_hWnd && ::IsWindow(this->m_hWnd)) {
            const HWND combo = this->m_hWnd;
            this->UnsubclassWindow();
            ::DestroyWindow(combo);
        }
    }
    void SetLabelText(const std::wstring& text) override { SetWindowTextIfWindow(m_label, text); }
    void SetUnitText(const std::wstring& text) { SetWindowTextIfWindow(m_unit, text); }

    void SetChoices(const CChoiceCollection& choices)
    {
        m_choices.CopyFrom(choices);
        if (!this->m_hWnd) return;
        ::SendMessage(this->m_hWnd, CB_RESETCONTENT, 0, 0);
        for (int i = 0; i < m_choices.GetCount(); ++i)
            ::SendMessage(this->m_hWnd, CB_ADDSTRING, 0,
                          reinterpret_cast<LPARAM>(m_choices.GetAt(i).GetDisplayText().c_str()));
    }
    const CChoiceCollection& GetChoices() const { return m_choices; }
    int GetCurSel() const
    {
        return this->m_hWnd ? static_cast<int>(::SendMessage(this->m_hWnd, CB_GETCURSEL, 0, 0)) : -1;
    }
    void SetCurSel(int index)
    {
        if (this->m_hWnd) ::SendMessage(this->m_hWnd, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }

    // Enter on the closed list of a method's page, once the choice has gone to the page: the page's
    // default button (its OK) answers it, as the button itself does on Enter. Elsewhere Enter
    // presses nothing. Called at the key's release, which is judged by its press: Enter on the open
    // list picks the entry and closes the list, and its release then comes to the closed list.
    void AnswerMethodPage()
    {
        if (!std::exchange(m_enterOnClosedList, false) || GetViewId() != CMethodProxy::kMethodViewId || !this->m_hWnd)
            return;
        if (const HWND button = PageDefaultButton(::GetParent(this->m_hWnd))) ::SendMessage(button, BM_CLICK, 0, 0);
    }

    void Show(bool visible)
    {
        for (HWND window : {this->m_hWnd, m_label, m_unit, m_stateIcon})
            if (::IsWindow(window)) ::ShowWindow(window, visible ? SW_SHOW : SW_HIDE);
    }
    RECT GetBoundingRect() const { return GetWindowsRect({m_label, m_stateIcon, this->m_hWnd, m_unit}); }
    void GetSize(int& width, int& height) const override { GetRectSize(GetBoundingRect(), width, height); }
    void GetPosition(int& x, int& y) const override
    {
        x = y = 0;
        if (!this->m_hWnd) return;
        ScreenToView(GetBoundingRect(), x, y);
    }
    void Move(int x, int y) override { MoveWindowsTo({m_label, m_stateIcon, this->m_hWnd, m_unit}, x, y); }

    HWND GetLabelWindow() const { return m_label; }
    HWND GetStateIconWindow() const { return m_stateIcon; }
    HWND GetUnitWindow() const { return m_unit; }

protected:
    // New choices from the node, taken over only when they differ.
    void UpdateChoices(const XmlNode& node)
    {
        if (!node.selectSingleNode(L".//ChoiceCollection")) return;
        const CChoiceCollection read = ReadChoices(node);
        if (!read.Equals(m_choices)) SetChoices(read);
    }
    // The remaining attributes both controls read after the value.
    void UpdateTexts(const XmlNode& node)
    {
        ReadSemanticError(node);
        UpdateTooltip(node, m_label);
        UpdateUnitText(node, m_unit);
        UpdateLabelText(node, m_label);
        ReadRefreshing(node);
    }
    // Whether the list was closed when Enter went down; any other key forgets an earlier Enter.
    LRESULT OnKeyDown(UINT, WPARAM key, LPARAM, BOOL& handled)
    {
        handled = FALSE;
        m_enterOnClosedList =
            key == VK_RETURN && this->m_hWnd && !::SendMessage(this->m_hWnd, CB_GETDROPPEDSTATE, 0, 0);
        return 0;
    }
    // The opened list shows seven rows of the selection field's height.
    LRESULT OnDropDown(WORD, WORD, HWND, BOOL&)
    {
        RECT rect{};
        ::GetWindowRect(this->m_hWnd, &rect);
        POINT corner{rect.left, rect.top};
        ::ScreenToClient(::GetParent(this->m_hWnd), &corner);
        const auto itemHeight =
            static_cast<int>(::SendMessage(this->m_hWnd, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
        ::MoveWindow(this->m_hWnd, corner.x, corner.y, rect.right - rect.left, combobox_row::kVisibleRows * itemHeight,
                     TRUE);
        return 0;
    }

    HWND m_label = nullptr;
    HWND m_unit = nullptr;
    HWND m_stateIcon = nullptr;
    unsigned char m_eventsBlocked = 0;
    CChoiceCollection m_choices;
    bool m_enterOnClosedList = false;
};
