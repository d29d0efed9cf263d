#include "ui/shell/FdtActiveXImpl.h"

#include <algorithm>

#include "platform/com/ComError.h"
#include "platform/fdt/IDtm.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Tooltip.h"
#include "platform/ui/TreeView.h"
#include "ui/controls/FdtControlBase.h"
#include "ui/edit/IUIEditModel.h"
#include "ui/shell/ResourceLibrary.h"
#include "ui/shell/TooltipRelay.h"
#include "ui/shell/UIUtilities.h"

namespace {

// The text every FDT function call names; a call without it is not for this control.
constexpr wchar_t kFunctionCallSchema[] = L"x-schema:DTMFunctionCallSchema.xml";
// Slots of the dialog message hook.
constexpr int kNavigationSlot = 0;
constexpr int kActionAreaSlot = 2;
constexpr int kIdentificationSlot = 4;
constexpr DWORD kPaneStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP;
constexpr DWORD kPaneExStyle = WS_EX_CONTROLPARENT | WS_EX_CLIENTEDGE;

std::wstring Text(BSTR text) { return text ? std::wstring(text, SysStringLen(text)) : std::wstring(); }

}  // namespace

// Dialog 104: the empty composite dialog of the control.
const DialogTemplate& CFdtActiveXImpl::GetControlTemplate()
{
    static const DialogTemplate dialog = [] {
        DialogTemplate t;
        t.style = WS_CHILD | WS_VISIBLE | DS_SETFONT | DS_CONTROL | WS_CLIPCHILDREN;
        t.exStyle = WS_EX_CONTROLPARENT;
        t.cx = 443;
        t.cy = 320;
        t.fontName = L"MS Sans Serif";
        return t;
    }();
    return dialog;
}

CFdtActiveXImpl::CFdtActiveXImpl(const ControlLibrary& library) : m_library(library)
{
    m_controller.SetDispatchEndedHandler([this] {
        RepostParked();
        HandOnAfterNotice();
    });
}

CFdtActiveXImpl::~CFdtActiveXImpl() = default;

void CFdtActiveXImpl::FinalConstructImpl(IUIEditModel* editModel)
{
    m_progId = m_library.progId;
    m_queueEnabled = true;
    m_editModel = editModel;
}

// --- FDT calls

HRESULT CFdtActiveXImpl::Init(BSTR invokeId, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* result)
{
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;
    if (!dtm) return S_OK;
    const std::wstring call = Text(functionCall);
    if (!StrContains(call, kFunctionCallSchema)) return S_OK;
    m_invokeId = Text(invokeId);
    m_dtm = static_cast<IUnknown*>(dtm);
    m_functionCall = call;
    ComPtr<IDtmActiveXControl> control;
    if (IUnknown* self = GetControlUnknown())
        self->QueryInterface(IDtmActiveXControl::iid, reinterpret_cast<void**>(&control));
    Register(control.get(), result);
    m_controller.SetTextProvider(&m_textProvider);
    m_controller.SetProgId(m_progId);
    InitUserInterface();
    return S_OK;
}

// A registration the DTM refuses (FALSE) leaves the control read-only; one that fails (an error
// HRESULT) means the DTM does not know the control, which then reports itself not initialised.
void CFdtActiveXImpl::Register(IDtmActiveXControl* control, VARIANT_BOOL* result)
{
    ComPtr<IDTMBaseServices> services;
    if (FAILED(m_dtm.As(services)) || !services) return;
    m_textProvider.BindBaseServices(services.get());
    if (!control) return;
    VARIANT_BOOL ok = VARIANT_FALSE;
    const HRESULT hr =
        services->RegisterActiveXControl(_bstr_t(m_progId), _bstr_t(m_invokeId), control, VARIANT_TRUE, &ok);
    m_dataSetLockHeld = SUCCEEDED(hr) && ok == VARIANT_TRUE;
    m_controller.SetDataSetLocked(m_dataSetLockHeld);
    *result = SUCCEEDED(hr) ? VARIANT_TRUE : VARIANT_FALSE;
}

HRESULT CFdtActiveXImpl::PrepareToRelease(VARIANT_BOOL* result)
{
    if (!result) return E_POINTER;
    // Nothing bound, nothing to let go: the frame may release the control. A DTM without the
    // services never registered the control and has nothing to be asked either.
    *result = VARIANT_TRUE;
    if (!m_dtm) return S_OK;
    ComPtr<IDTMBaseServices> services;
    if (FAILED(m_dtm.As(services)) || !services) {
        ReleaseEditModel();
        m_dtm = nullptr;
        return S_OK;
    }
    try {
        if (m_editModel && !m_editModel->CanClose()) {
            *result = VARIANT_FALSE;
            return S_OK;
        }
    } catch (const _com_error& error) {
        *result = VARIANT_FALSE;
        return error.Error();
    }
    ReleaseEditModel();
    Unregister();
    m_dtm = nullptr;
    return S_OK;
}

void CFdtActiveXImpl::ReleaseEditModel()
{
    if (m_editModel) {
        try {
            m_editModel->Detach();
        } catch (const _com_error&) {
        }
    }
    m_controller.SetEditModel(nullptr);
    m_editModel = nullptr;
}

void CFdtActiveXImpl::Unregister()
{
    ComPtr<IDTMBaseServices> services;
    if (FAILED(m_dtm.As(services)) || !services) return;
    VARIANT_BOOL answer = VARIANT_FALSE;
    services->UnregisterActiveXControl(_bstr_t(m_invokeId), m_dataSetLockHeld ? VARIANT_TRUE : VARIANT_FALSE, &answer);
}

// --- building the user interface

void CFdtActiveXImpl::InitUserInterface()
{
    if (HWND window = GetControlWindow()) LockWindowUpdate(window);
    ReadDTMInfo();
    if (m_editModel) {
        try {
            m_editModel->SetContext(&m_controller, &m_textProvider, m_dtm.get(), m_invokeId, m_progId);
            m_editModel->SetContextText(m_functionCall);
            m_controller.SetEditModel(m_editModel);
            m_editModel->Init();
        } catch (const _com_error&) {
        }
    }
    if (m_childWindowsCreated) {
        LayoutChildWindows();
        SetSplitterPosition();
        SelectRootItem();
    }
    LockWindowUpdate(nullptr);
}

void CFdtActiveXImpl::ReadDTMInfo()
{
    try {
        ComPtr<IDTMBaseServices> services;
        if (FAILED(m_dtm.As(services)) || !services) return;
        BSTR info = nullptr;
        if (FAILED(services->GetDTMInfo(&info))) {
            SysFreeString(info);
            return;
        }
        const XmlDocument document = CreateXmlDocument(_bstr_t(info, false).str());
        const std::wstring name = GetXmlNodeValue(document, L"//@name", L"");
        const std::wstring description = GetXmlNodeValue(document, L"//@deviceDescription", L"");
        const std::wstring state = GetXmlNodeValue(document, L"//@state", L"");
        const std::wstring dataSetState = GetXmlNodeValue(document, L"//@dataSetState", L"");
        const std::wstring userLevel = GetXmlNodeValue(document, L"//@userLevel", L"");
        const std::wstring privateDialog = GetXmlNodeValue(document, L"//@isPrivateDialogEnabled", L"0");
        m_identificationArea.SetFirstLine(m_textProvider.TranslateName(name));
        if (!description.empty()) m_identificationArea.SetSecondLine(m_textProvider.TranslateName(description));
        const int connection = CStatusArea::ConnectionStateFromText(state);
        m_statusArea.SetConnectionState(connection);
        m_controller.SetCommunicationState(connection);
        m_statusArea.SetDataSetStateText(dataSetState);
        m_controller.SetUserLevel(userLevel);
        m_statusArea.SetUserLevelText(userLevel);
        if (m_editModel) m_editModel->SetUserLevel(userLevel);
        m_controller.SetPrivateDialogEnabled(privateDialog == L"1");
    } catch (const _com_error&) {
    }
}

void CFdtActiveXImpl::SetSplitterPosition()
{
    const double ratio = m_controller.GetSplitterRatio();
    if (ratio == 0) {
        m_splitter.SetSplitterPos(m_controller.GetSplitterPixels());
        return;
    }
    RECT client{};
    GetClientRect(GetControlWindow(), &client);
    m_splitter.SetSplitterPos(static_cast<int>(client.right * ratio));
}

void CFdtActiveXImpl::SelectRootItem()
{
    HWND tree = m_navigationArea.GetWindow();
    if (!tree) return;
    const LRESULT root = SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
    SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, root);
    // The keyboard goes where the user sees it: the tree, or the view's first field where the tree
    // is hidden (the offline control hides it) or greyed. Where neither takes it yet (the tree
    // greyed while the control starts), the control's window keeps what is typed for the tree.
    if (m_dialogMessageHook.FocusFirstPane()) return;
    const HWND window = GetControlWindow();
    SetFocus(!IsWindowEnabled(tree) && window ? window : tree);
}

LRESULT CFdtActiveXImpl::OnInitDialog(UINT, WPARAM, LPARAM, BOOL&)
{
    AddRefResources(m_library.resources);
    m_resourcesHeld = true;
    AcquireTooltipRelay();
    m_tooltipRelayHeld = true;
    m_controller.SetDialogMessageHook(&m_dialogMessageHook);
    m_controller.SetSplitter(&m_splitter);
    m_controller.SetActionArea(&m_actionArea);
    m_controller.SetIdentificationArea(&m_identificationArea);
    m_controller.SetStatusArea(&m_statusArea);
    m_controller.SetToolbarArea(&m_toolbarArea);
    m_controller.SetNavigationArea(&m_navigationArea);
    m_navigationArea.SetController(&m_controller);
    m_actionArea.SetController(&m_controller);
    m_toolbarArea.SetController(&m_controller);
    m_statusArea.SetController(&m_controller);
    m_identificationArea.SetController(&m_controller);
    CreateChildWindows();
    return 1;
}

void CFdtActiveXImpl::CreateChildWindows()
{
    HWND window = GetControlWindow();
    RECT client{};
    GetClientRect(window, &client);
    m_splitter.Create(window, client, nullptr, kPaneStyle, kPaneExStyle);
    m_splitter.m_bFullDrag = false;
    m_navigationArea.Create(m_splitter.m_hWnd,
                            kPaneStyle | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
                            kPaneExStyle);
    m_statusArea.SetTextProvider(&m_textProvider);
    m_statusArea.Create(window);
    m_toolbarArea.SetTextProvider(&m_textProvider);
    m_toolbarArea.SetModuleInstance(GetControlModuleInstance());
    m_toolbarArea.Create(window);
    m_identificationArea.SetModuleInstance(GetControlModuleInstance());
    m_identificationArea.Create(window);
    m_actionArea.Create(window);
    m_dialogMessageHook.Install(kActionAreaSlot, m_actionArea.GetWindow());
    m_dialogMessageHook.Install(kNavigationSlot, m_navigationArea.GetWindow());
    m_dialogMessageHook.Install(kIdentificationSlot, m_identificationArea.GetWindow());
    m_dialogMessageHook.SetShortcuts([this](WPARAM key) { return OnShortcut(key); });
    m_dialogMessageHook.SetKeeper(window, [this](const MSG& msg) { return KeepKey(msg); });
    m_splitter.SetSplitterPane(SPLIT_PANE_LEFT, m_navigationArea.GetWindow());
    m_childWindowsCreated = true;
    PostMessageW(window, WM_SIZE, 0, 0);
    // Notices parked before the control had a window are replayed now that it has one.
    RepostParked();
}

LRESULT CFdtActiveXImpl::OnSize(UINT, WPARAM, LPARAM, BOOL&)
{
    LayoutChildWindows();
    return 0;
}

bool CFdtActiveXImpl::OnShortcut(WPARAM key)
{
    const int command = key == 'P'   ? CToolbarArea::kPrintCommand
                        : key == 'B' ? CToolbarArea::kNavigationTreeCommand
                                     : 0;
    if (command == 0 || !m_toolbarArea.PressButton(command)) return false;
    // The tree hidden with the keyboard on it gives it to the view, where the person sees it.
    const HWND focus = ::GetFocus();
    if (!focus || !::IsWindowVisible(focus) || !::IsWindowEnabled(focus)) m_dialogMessageHook.FocusFirstPane();
    return true;
}

// Focus the container gives the control goes to its first pane that takes it, as Tab goes round
// them: the tree, or the view's first tab stop where the tree is hidden or greyed. The focus a
// greyed tree hands up stays with the control's window, which keeps the keys typed meanwhile.
LRESULT CFdtActiveXImpl::OnSetFocus(UINT, WPARAM wParam, LPARAM, BOOL& bHandled)
{
    const auto previous = reinterpret_cast<HWND>(wParam);
    const HWND window = GetControlWindow();
    // Keys kept are the greyed tree's: the keyboard coming back (F6) waits with them for the tree.
    const bool treeGreyed = !IsWindowEnabled(m_navigationArea.GetWindow());
    if ((!m_heldKeys.empty() && treeGreyed) || (previous && window && IsChild(window, previous))) return 0;
    bHandled = m_childWindowsCreated && m_dialogMessageHook.FocusFirstPane();
    return 0;
}

LRESULT CFdtActiveXImpl::OnKillFocus(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    bHandled = FALSE;
    // Keys typed before the keyboard moved on may still be on their way to this window.
    if (!m_heldKeys.empty()) PostMessageW(GetControlWindow(), WM_HELD_KEYS, 0, 0);
    return 0;
}

// Only the window's close (Alt+F4) acts at once: it ends the control with its account. Every
// other key keeps its place in line behind the keys kept before it, Escape, F6 and the keys with
// Control or Alt included, so that it acts where it would have had the window kept pace.
bool CFdtActiveXImpl::ActsAtOnce(UINT message, WPARAM key)
{
    return (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) && key == VK_F4 && GetKeyState(VK_MENU) < 0;
}

// The keys that move on, answer or leave (Tab, Enter, Escape, F6) need no value of the stop they
// are typed at: by themselves they keep nothing back.
bool CFdtActiveXImpl::NeedsNoValue(WPARAM key)
{
    return key == VK_TAB || key == VK_RETURN || key == VK_ESCAPE || key == VK_F6;
}

// Kept in the order typed; a key's release only with its press, which it goes after.
bool CFdtActiveXImpl::Hold(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYUP && m_keptPresses.erase(wParam) == 0) return false;
    if (message == WM_KEYDOWN) m_keptPresses.insert(wParam);
    const HWND window = GetControlWindow();
    const DWORD position = GetMessagePos();
    HeldKey held{MSG{window, message, wParam, lParam, static_cast<DWORD>(GetMessageTime()),
                     POINT{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))}},
                 {}};
    GetKeyboardState(held.keyboard.data());
    if (m_handingOn) m_keyboardTaken = held.keyboard;
    m_heldKeys.push_back(held);
    if (GetFocus() != window) PostMessageW(window, WM_HELD_KEYS, 0, 0);
    return true;
}

// A key typed at the control's window: kept for the stop that takes the keyboard next.
LRESULT CFdtActiveXImpl::OnHeldKey(UINT message, WPARAM wParam, LPARAM lParam, BOOL& bHandled)
{
    bHandled = !ActsAtOnce(message, wParam) && Hold(message, wParam, lParam);
    return 0;
}

// A key typed at a stop of the view that waits for its value (a field read from the device as the
// view came, which takes no typing until then), and every key after it while one is kept, waits
// with the control until the stop takes it: keys typed ahead as a view changes arrive, in order.
// While a view changes or a kept key is handed on, the DTM may serve the thread's messages (it
// waits for the device's values so): a key taken then is typed toward the view still to come,
// and waits for it, behind the key being handed on.
bool CFdtActiveXImpl::KeepKey(const MSG& msg)
{
    if (&msg == m_keyHandedOn || (msg.message != WM_KEYDOWN && msg.message != WM_KEYUP && msg.message != WM_CHAR) ||
        ActsAtOnce(msg.message, msg.wParam))
        return false;
    // The control's own window has the keyboard while its tree is greyed as it starts: what is
    // typed there is the tree's, kept until it takes keys; F6 leaves for the frame's list at once
    // when nothing waits before it.
    const bool startsKeeping = msg.message == WM_KEYDOWN && msg.hwnd == GetControlWindow()
                                   ? msg.wParam != VK_F6
                                   : msg.message == WM_KEYDOWN && !NeedsNoValue(msg.wParam) &&
                                         SendMessageW(msg.hwnd, WM_AWAITS_VALUE, 0, 0) != 0;
    const bool behindOthers = !m_heldKeys.empty() || m_handingOn || m_controller.IsChangingView();
    if (!behindOthers && msg.message != WM_KEYUP && !startsKeeping) return false;
    return Hold(msg.message, msg.wParam, msg.lParam);
}

LRESULT CFdtActiveXImpl::OnHeldKeys(UINT, WPARAM, LPARAM, BOOL&)
{
    HandOnHeldKeys();
    return 0;
}

void CFdtActiveXImpl::HandOnHeldKeys()
{
    // Once, in order: a message served while a key is handed on, or while the view it moved to
    // comes, leaves the rest to the hand-over under way or to the end of the change.
    if (m_handingOn || m_controller.IsChangingView()) return;
    // A key after F6 may choose the next function in the frame's list, which closes this control.
    const StaysWhileHandling stays(*this);
    const HWND window = GetControlWindow();
    // Taken now: once a key has closed the control, its window's tree is gone.
    const HWND root = GetAncestor(window, GA_ROOT);
    // Each key is read with the keyboard's state it was typed with, and the state of the last key
    // taken since is back once the kept ones are handed on.
    struct HandingOn {
        CFdtActiveXImpl& control;
        explicit HandingOn(CFdtActiveXImpl& c) : control(c)
        {
            control.m_handingOn = true;
            GetKeyboardState(control.m_keyboardTaken.data());
        }
        ~HandingOn()
        {
            SetKeyboardState(control.m_keyboardTaken.data());
            control.m_keyHandedOn = nullptr;
            control.m_handingOn = false;
        }
        HandingOn(const HandingOn&) = delete;
        HandingOn& operator=(const HandingOn&) = delete;
    } handingOn(*this);
    // The character a key types goes where its key went, as the window system sends both.
    HWND keyWent = nullptr;
    while (!m_heldKeys.empty()) {
        const HWND focus = GetFocus();
        if (!window || !focus || focus == window || !IsWindowEnabled(focus)) return;
        // Keys after one that took the keyboard out of the control (F6 to the frame's function
        // list) follow it there, in the same window, also once one of them has closed the control.
        const bool inControl = IsChild(window, focus) != FALSE;
        if (!inControl && GetAncestor(focus, GA_ROOT) != root) return;
        // A stop still waiting for its value takes the keys once it has come.
        if (inControl && SendMessageW(focus, WM_AWAITS_VALUE, 0, 0)) return;
        HeldKey key = m_heldKeys.front();
        m_heldKeys.pop_front();
        key.msg.hwnd = key.msg.message == WM_CHAR && keyWent && IsWindow(keyWent) ? keyWent : focus;
        keyWent = key.msg.message == WM_KEYDOWN ? focus : nullptr;
        SetKeyboardState(key.keyboard.data());
        m_keyHandedOn = &key.msg;
        // As a key read now: the thread's hooks (the panes' keys, the frame's) or the toolkit's
        // dialog that has the keyboard take it first.
        if (PassKeptKey(&key.msg)) DispatchMessageW(&key.msg);
    }
}

CFdtActiveXImpl::StaysWhileHandling::StaysWhileHandling(CFdtActiveXImpl& control) : control_(control)
{
    if (control_.m_selfHolds++ == 0) control_.m_heldSelf = control_.GetControlUnknown();
}

// A window still there means the frame has not closed the control: its own references keep it.
// A closed one is let go only once its window's last handler is done (OnControlWindowFinal).
CFdtActiveXImpl::StaysWhileHandling::~StaysWhileHandling()
{
    const HWND window = control_.GetControlWindow();
    if (--control_.m_selfHolds == 0 && window && IsWindow(window)) control_.m_heldSelf = nullptr;
}

void CFdtActiveXImpl::OnControlWindowFinal()
{
    if (m_selfHolds != 0) return;
    // Last: letting go may delete this control.
    const ComPtr<IUnknown> self = std::move(m_heldSelf);
}

void CFdtActiveXImpl::LayoutChildWindows()
{
    if (!m_childWindowsCreated) return;
    RECT client{};
    GetClientRect(GetControlWindow(), &client);
    const int width = client.right;
    int rest = client.bottom;
    const auto take = [&rest](bool visible, int height) {
        const int taken = visible ? std::min(rest, height) : 0;
        rest -= taken;
        return taken;
    };
    const int status = take(m_statusArea.IsVisible(), m_statusArea.GetHeight());
    const int toolbar = take(m_toolbarArea.IsVisible(), m_toolbarArea.GetHeight());
    const int action = take(m_actionArea.IsVisible(), m_actionArea.GetHeight());
    const int identification = take(m_identificationArea.IsShown(), m_identificationArea.GetHeight());
    const int splitter = rest;
    int y = 0;
    MoveWindow(m_identificationArea.GetWindow(), 0, y, width, identification, TRUE);
    y += identification;
    MoveWindow(m_toolbarArea.GetWindow(), 0, y, width, toolbar, TRUE);
    y += toolbar;
    MoveWindow(m_splitter.m_hWnd, 0, y, width, splitter, TRUE);
    y += splitter;
    MoveWindow(m_actionArea.GetWindow(), 0, y, width, action, TRUE);
    m_statusArea.Move(0, client.bottom - status, width, status, true);
    InvalidateRect(m_actionArea.GetWindow(), nullptr, TRUE);
    UpdateWindow(m_actionArea.GetWindow());
    m_splitter.Repaint();
}

LRESULT CFdtActiveXImpl::OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled)
{
    // The composite control's own handling follows.
    bHandled = FALSE;
    m_dialogMessageHook.Remove(kActionAreaSlot);
    m_dialogMessageHook.Remove(kNavigationSlot);
    m_dialogMessageHook.Remove(kIdentificationSlot);
    m_controller.DetachAll();
    if (m_resourcesHeld) ReleaseResources();
    m_resourcesHeld = false;
    if (m_tooltipRelayHeld) ReleaseTooltipRelay();
    m_tooltipRelayHeld = false;
    m_childWindowsCreated = false;
    // Closed by a key it hands on (a function chosen in the frame's list), the control hands the
    // keys after it on where the keyboard is; closed otherwise, it had the keyboard last, and
    // they go with it.
    if (!m_handingOn) {
        m_heldKeys.clear();
        m_keptPresses.clear();
    }
    return 0;
}

// --- notifications

HRESULT CFdtActiveXImpl::UpdateUI(LONG notificationId, VARIANT data)
{
    try {
        // A notification waits while the controller dispatches an event, and behind those that
        // wait already, so that all arrive in the order the DTM sent them.
        if (m_queueEnabled && (m_controller.IsBusy() || !m_updateQueue.empty())) {
            m_updateQueue.push_back(std::make_unique<UpdateUIInfo>(notificationId, data));
            RepostParked();
            return S_OK;
        }
        _variant_t text;
        if (const HRESULT hr = VariantChangeType(&text, &data, 0, VT_BSTR); FAILED(hr)) return E_FAIL;
        m_controller.OnUpdateUI(notificationId, Text(text.bstrVal));
        HandOnAfterNotice();
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

// One replay message per parked notification, posted only while the controller is free to
// take it: a drain that finds the controller busy again leaves the entry queued for later.
void CFdtActiveXImpl::RepostParked()
{
    HWND window = GetControlWindow();
    if (!window || m_controller.IsBusy()) return;
    while (m_postedReplays < m_updateQueue.size() && PostMessageW(window, WM_QUEUED_UPDATEUI, 0, 0)) ++m_postedReplays;
}

LRESULT CFdtActiveXImpl::OnQueuedUpdateUI(UINT, WPARAM, LPARAM, BOOL&)
{
    if (m_postedReplays > 0) --m_postedReplays;
    if (m_updateQueue.empty() || m_controller.IsBusy()) return 0;
    const UpdateUIInfoHolder entry = std::move(m_updateQueue.front());
    m_updateQueue.pop_front();
    _variant_t text;
    if (FAILED(VariantChangeType(&text, &entry->GetData(), 0, VT_BSTR))) return 0;
    try {
        m_controller.OnUpdateUI(entry->GetNotificationId(), Text(text.bstrVal));
    } catch (...) {
    }
    HandOnAfterNotice();
    return 0;
}

// The value a kept key's stop waits for may have come with the notice.
void CFdtActiveXImpl::HandOnAfterNotice()
{
    if (!m_heldKeys.empty()) PostMessageW(GetControlWindow(), WM_HELD_KEYS, 0, 0);
}

LRESULT CFdtActiveXImpl::OnToolTipText(int, LPNMHDR header, BOOL&)
{
    if (!m_toolbarArea.GetWindow()) return 0;
    return m_toolbarArea.GetTooltipText(static_cast<int>(header->idFrom), reinterpret_cast<NMTTDISPINFOW*>(header)) ? 1
                                                                                                                    : 0;
}
