// The control object's own work, shared by both control libraries: the binding to the DTM
// (Init, PrepareToRelease), the window tree of the control (splitter with the navigation tree
// and the views, the identification, toolbar, action and status areas), its layout, and the
// intake of the DTM's notifications with the update queue.
#pragma once

#include <deque>
#include <memory>
#include <string>

#include "dtm/interfaces/IDTMBaseServices.h"
#include "platform/com/ComPtr.h"
#include "platform/fdt/IDtmActiveXControl.h"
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

// Private messages of the control window: replay one parked notification; send the print request.
constexpr UINT WM_QUEUED_UPDATEUI = 0x901F;
constexpr UINT WM_PRINT_REQUEST = 0x9020;

class CFdtActiveXImpl {
public:
    explicit CFdtActiveXImpl(const ControlLibrary& library);
    CFdtActiveXImpl(const CFdtActiveXImpl&) = delete;
    CFdtActiveXImpl& operator=(const CFdtActiveXImpl&) = delete;
    virtual ~CFdtActiveXImpl();

    HRESULT Init(BSTR invokeId, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* result);
    HRESULT PrepareToRelease(VARIANT_BOOL* result);
    HRESULT UpdateUI(LONG notificationId, VARIANT data);

    // The composite dialog as a child of the frame's window, placed at the rectangle.
    HWND CreateControlWindow(HWND parent, const RECT& position);
    void DestroyControlWindow();
    HWND GetControlWindow() const { return m_hwnd; }
    // The natural size of the composite dialog in pixels.
    static SIZE NaturalSize();

    CUIController& GetController() { return m_controller; }
    const ControlLibrary& GetLibrary() const { return m_library; }
    std::size_t GetQueuedCount() const { return m_updateQueue.size(); }

protected:
    virtual void InitUserInterface();
    virtual void ReadDTMInfo();
    virtual IUnknown* GetControlUnknown() = 0;
    // Completes the construction: the library's ProgID, the update queue on, the edit model
    // lent by the control class.
    void FinalConstructImpl(IUIEditModel* editModel);
    // The print request of the control window; the online edit model answers it.
    virtual void OnPrintRequest() {}

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    bool OnMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
    void OnInitDialog();
    void CreateChildWindows();
    void OnSize();
    void OnDestroy();
    void OnQueuedUpdateUI();
    void RepostParked();
    void SetSplitterPosition();
    void SelectRootItem();
    void Register(IDtmActiveXControl* control, VARIANT_BOOL* result);
    void Unregister();

    const ControlLibrary& m_library;
    HWND m_hwnd = nullptr;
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
};
