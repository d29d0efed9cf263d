// The control object's own work, shared by both control libraries: the binding to the DTM
// (Init, PrepareToRelease), the window tree of the control (splitter with the navigation tree
// and the views, the identification, toolbar, action and status areas), its layout, and the
// intake of the DTM's notifications with the update queue.
#pragma once

#include <array>
#include <deque>
#include <memory>
#include <set>
#include <string>

#include "dtm/interfaces/IDTMBaseServices.h"
#include "platform/atl/MessageMap.h"
#include "platform/com/ComPtr.h"
#include "platform/fdt/IDtmActiveXControl.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Tooltip.h"
#include "ui/shell/ActionArea.h"
#include "ui/shell/ControlLibrary.h"
#include "ui/shell/DialogMessageHook.h"
#include "ui/shell/FdtSplitterWindow.h"
#include "ui/shell/IdentificationArea.h"
#include "ui/shell/NavigationArea.h"
#include "ui/shell/StatusArea.h"
#include "ui/shell/TextProvider.h"
#include "ui/shell/ToolbarArea.h"
#include "ui/shell/UIController.h"
#include "ui/shell/UpdateUIInfo.h"

struct IDtm;
class IUIEditModel;

// Private messages of the control window: replay one parked notification; send the print request;
// hand the keys the window kept to the stop that has the keyboard now.
constexpr UINT WM_QUEUED_UPDATEUI = 0x901F;
constexpr UINT WM_PRINT_REQUEST = 0x9020;
constexpr UINT WM_HELD_KEYS = 0x9021;

class CFdtActiveXImpl {
public:
    explicit CFdtActiveXImpl(const ControlLibrary& library);
    CFdtActiveXImpl(const CFdtActiveXImpl&) = delete;
    CFdtActiveXImpl& operator=(const CFdtActiveXImpl&) = delete;
    virtual ~CFdtActiveXImpl();

    HRESULT Init(BSTR invokeId, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* result);
    HRESULT PrepareToRelease(VARIANT_BOOL* result);
    HRESULT UpdateUI(LONG notificationId, VARIANT data);

    // The composite dialog of the control: 443 by 320 dialog units, empty.
    static const DialogTemplate& GetControlTemplate();

    BEGIN_MSG_MAP(CFdtActiveXImpl)
    MESSAGE_HANDLER(WM_DESTROY, OnDestroy)
    MESSAGE_HANDLER(WM_SIZE, OnSize)
    MESSAGE_HANDLER(WM_SETFOCUS, OnSetFocus)
    MESSAGE_HANDLER(WM_KILLFOCUS, OnKillFocus)
    MESSAGE_HANDLER(WM_KEYDOWN, OnHeldKey)
    MESSAGE_HANDLER(WM_CHAR, OnHeldKey)
    MESSAGE_HANDLER(WM_KEYUP, OnHeldKey)
    MESSAGE_HANDLER(WM_HELD_KEYS, OnHeldKeys)
    MESSAGE_HANDLER(WM_ERASEBKGND, OnEraseBackground)
    NOTIFY_CODE_HANDLER(TTN_GETDISPINFOW, OnToolTipText)
    MESSAGE_HANDLER(WM_INITDIALOG, OnInitDialog)
    MESSAGE_HANDLER(WM_QUEUED_UPDATEUI, OnQueuedUpdateUI)
    END_MSG_MAP()

    CUIController& GetController() { return m_controller; }
    const ControlLibrary& GetLibrary() const { return m_library; }
    std::size_t GetQueuedCount() const { return m_updateQueue.size(); }
    // The keys typed while the control's window itself had the keyboard, or kept for a stop that
    // waits for its value, not yet handed on.
    std::size_t GetHeldKeyCount() const { return m_heldKeys.size(); }
    // The control's window is gone and none of its handlers runs any more: the control held by
    // one of them (`StaysWhileHandling`) is let go here, and `this` may be gone when this returns.
    void OnControlWindowFinal();

protected:
    // Held by a handler of the control's window that serves the thread's messages or hands a key
    // on outside the control (to the frame's function list, say): the frame may close and release
    // the control meanwhile, which then stays until that handler and its window's routing are done.
    class StaysWhileHandling {
    public:
        explicit StaysWhileHandling(CFdtActiveXImpl& control);
        ~StaysWhileHandling();
        StaysWhileHandling(const StaysWhileHandling&) = delete;
        StaysWhileHandling& operator=(const StaysWhileHandling&) = delete;

    private:
        CFdtActiveXImpl& control_;
    };

    virtual void InitUserInterface();
    virtual void ReadDTMInfo();
    virtual IUnknown* GetControlUnknown() = 0;
    virtual HWND GetControlWindow() = 0;
    // Completes the construction: the library's ProgID, the update queue on, the edit model
    // lent by the control class.
    void FinalConstructImpl(IUIEditModel* editModel);
    // A keyboard message offered by the container, for the panes' keyboard navigation.
    bool TranslateKeyboardMessage(LPMSG msg) { return m_dialogMessageHook.TranslateAccelerator(msg); }

private:
    LRESULT OnDestroy(UINT, WPARAM, LPARAM, BOOL& bHandled);
    LRESULT OnSize(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnSetFocus(UINT, WPARAM, LPARAM, BOOL& bHandled);
    LRESULT OnKillFocus(UINT, WPARAM, LPARAM, BOOL& bHandled);
    LRESULT OnHeldKey(UINT message, WPARAM wParam, LPARAM lParam, BOOL& bHandled);
    LRESULT OnHeldKeys(UINT, WPARAM, LPARAM, BOOL&);
    static bool ActsAtOnce(UINT message, WPARAM key);
    static bool NeedsNoValue(WPARAM key);
    bool Hold(UINT message, WPARAM wParam, LPARAM lParam);
    // Offered every key at the panes before anything acts on it: true when it is kept.
    bool KeepKey(const MSG& msg);
    void HandOnAfterNotice();
    // The kept keys, in the order typed, to the stop of the control that has the keyboard, as its
    // message loop hands them on; those left wait while no stop of the control has it.
    void HandOnHeldKeys();
    LRESULT OnEraseBackground(UINT, WPARAM, LPARAM, BOOL&) { return 1; }
    LRESULT OnToolTipText(int, LPNMHDR header, BOOL&);
    LRESULT OnInitDialog(UINT, WPARAM, LPARAM, BOOL&);
    LRESULT OnQueuedUpdateUI(UINT, WPARAM, LPARAM, BOOL&);
    void CreateChildWindows();
    void LayoutChildWindows();
    void RepostParked();
    void SetSplitterPosition();
    void SelectRootItem();
    // Control+P prints and Control+B shows or hides the navigation tree, as their toolbar buttons
    // do; true when the key was one of them and its button pressed.
    bool OnShortcut(WPARAM key);
    void Register(IDtmActiveXControl* control, VARIANT_BOOL* result);
    void Unregister();
    // Lets the edit model go of the DTM and forgets it.
    void ReleaseEditModel();

    const ControlLibrary& m_library;
    ComPtr<IUnknown> m_dtm;
    std::wstring m_invokeId;
    bool m_dataSetLockHeld = false;
    CFdtSplitterWindow m_splitter;
    CNavigationArea m_navigationArea;
    CStatusArea m_statusArea;
    CIdentificationArea m_identificationArea;
    CActionArea m_actionArea;
    CToolbarArea m_toolbarArea;
    CUIController m_controller;
    std::wstring m_progId;
    IUIEditModel* m_editModel = nullptr;
    bool m_childWindowsCreated = false;
    CTextProvider m_textProvider;
    std::wstring m_functionCall;
    CDialogMessageHook m_dialogMessageHook;
    std::deque<UpdateUIInfoHolder> m_updateQueue;
    bool m_queueEnabled = false;
    // Replay messages posted and not yet handled; each drains the queue's front.
    std::size_t m_postedReplays = 0;
    bool m_resourcesHeld = false;
    bool m_tooltipRelayHeld = false;
    // A kept key with the keyboard's state as it was typed: handed on, it is read with that state,
    // not with that of the keys typed since (Shift held for the capitals after a Tab).
    struct HeldKey {
        MSG msg;
        std::array<BYTE, 256> keyboard;
    };
    // Typed while the control's window had the keyboard (its tree greyed as it starts), or at a
    // stop waiting for its value; the keys whose press is kept, whose release goes with it.
    std::deque<HeldKey> m_heldKeys;
    std::set<WPARAM> m_keptPresses;
    bool m_handingOn = false;
    // The kept key being handed on: it passes the keeper; keys taken meanwhile queue behind it.
    const MSG* m_keyHandedOn = nullptr;
    // The keyboard's state of the last key taken from the queue, back once the kept keys are handed on.
    std::array<BYTE, 256> m_keyboardTaken{};
    // The control's own reference while a handler holds it (`StaysWhileHandling`).
    ComPtr<IUnknown> m_heldSelf;
    unsigned m_selfHolds = 0;
};
