// The controller of a control: it keeps the views and dialogs by id, knows the areas and the
// splitter, shows one view at a time, hands user-interface events to the edit model while it is
// busy (the notification intake parks DTM notifications meanwhile) and dispatches the DTM's
// notifications to the areas, the edit model, the active view and the dialogs.
#pragma once

#include <functional>

#include "ui/shell/IUIController.h"

class CActionArea;
class CDialogMessageHook;
class CFdtSplitterWindow;
class CIdentificationArea;
class CNavigationArea;
class CStatusArea;
class CToolbarArea;
class IUIEditModel;

// Sets a flag for the length of a scope, however the scope is left. A nested scope gives the
// flag back as it found it, so that a dispatch inside a dispatch does not end the outer one's
// busy time.
class CAutoFlag {
public:
    explicit CAutoFlag(bool* flag) : m_flag(flag), m_previous(*flag) { *m_flag = true; }
    CAutoFlag(const CAutoFlag&) = delete;
    CAutoFlag& operator=(const CAutoFlag&) = delete;
    virtual ~CAutoFlag() { *m_flag = m_previous; }

private:
    bool* m_flag;
    bool m_previous;
};

class CUIController : public IUIController {
public:
    CUIController() = default;
    CUIController(const CUIController&) = delete;
    CUIController& operator=(const CUIController&) = delete;

    bool DispatchEvent(CUIEventBase& event) override;
    void ActivateView(int viewId) override;
    void SetViewDataText(int viewId, const std::wstring& text) override { SetViewData(viewId, text); }
    void SetViewData(int viewId, const std::wstring& text) override;
    void LoadLayout(const std::wstring& layout) override;
    bool AddView(int viewId, std::unique_ptr<IApplicationView>& view) override;
    bool AddDialog(int dialogId, std::unique_ptr<IHostedDialog>& dialog) override;
    HWND GetViewParentWindow() const override;
    void RemoveAllViews() override;
    void DestroyView(std::unique_ptr<IApplicationView> view) override;
    void RemoveView(int viewId) override;
    int GetActiveViewId() const override { return m_activeViewId; }
    IIdentificationArea* GetIdentificationArea() const override;
    IActionArea* GetActionArea() const override;
    IStatusArea* GetStatusArea() const override;
    IToolbarArea* GetToolbarArea() const override;
    INavigationArea* GetNavigationArea() const override;
    IApplicationView* GetView(int viewId) const override;
    IHostedDialog* GetDialog(int dialogId) const override;
    void HideActionArea(bool hide) override;
    void HideToolbarArea(bool hide) override;
    void HideStatusArea(bool hide) override;
    void HideIdentificationArea(bool hide) override;
    void HideNavigationArea(bool hide) override;
    bool IsNavigationAreaHidden() const override;
    bool IsDataSetLocked() const override { return m_dataSetLocked; }
    void SetDataSetLocked(bool locked) override { m_dataSetLocked = locked; }
    bool IsPrivateDialogEnabled() const override { return m_privateDialogEnabled; }
    void SetPrivateDialogEnabled(bool enabled) override { m_privateDialogEnabled = enabled; }
    void SetSplitterPixels(int pixels) override { m_splitterPixels = pixels; }
    void SetSplitterRatio(double ratio) override { m_splitterRatio = ratio; }
    void ShowHelp(int viewId, unsigned long helpContextId) override;
    void SetUserLevel(const std::wstring& userLevel) override;
    std::wstring GetUserLevel() const override { return m_userLevel; }
    bool IsEditAllowed() const override;
    void RefreshViews() override;
    void SetProgId(const std::wstring& progId) override { m_progId = progId; }
    std::wstring GetProgId() const override { return m_progId; }
    void OnViewStateChanged(int viewId) override;
    void SetTextProvider(ITextResource* textProvider) override { m_textProvider = textProvider; }
    ITextResource* GetTextProvider() const override { return m_textProvider; }
    void SetNotifyAllViews(bool notifyAll) override { m_notifyAllViews = notifyAll; }
    bool IsBusy() const override { return m_busy; }
    // From the request of a view until it is shown and told so.
    bool IsChangingView() const { return m_changingView; }
    void DestroyDialog(std::unique_ptr<IHostedDialog> dialog) override;
    ICustomValidatorFactory* GetCustomValidatorFactory() const override { return m_customValidatorFactory; }
    void SetCustomValidatorFactory(ICustomValidatorFactory* factory) override { m_customValidatorFactory = factory; }
    ICustomFdtControlFactory* GetCustomControlFactory() const override { return m_customControlFactory; }
    void SetCustomControlFactory(ICustomFdtControlFactory* factory) override { m_customControlFactory = factory; }
    const ViewMap& GetViews() const override { return m_views; }
    void SetViewChangingEventsEnabled(bool enabled) override { m_viewChangingEventsEnabled = enabled; }
    bool AreViewChangingEventsEnabled() const override { return m_viewChangingEventsEnabled; }
    int GetCommunicationState() const override { return m_communicationState; }

    // Wiring by the control object.
    void SetDialogMessageHook(CDialogMessageHook* hook) { m_hook = hook; }
    void SetSplitter(CFdtSplitterWindow* splitter) { m_splitter = splitter; }
    void SetActionArea(CActionArea* area) { m_actionArea = area; }
    void SetIdentificationArea(CIdentificationArea* area) { m_identificationArea = area; }
    void SetStatusArea(CStatusArea* area) { m_statusArea = area; }
    void SetNavigationArea(CNavigationArea* area) { m_navigationArea = area; }
    void SetToolbarArea(CToolbarArea* area) { m_toolbarArea = area; }
    void SetEditModel(IUIEditModel* editModel) { m_editModel = editModel; }
    IUIEditModel* GetEditModel() const { return m_editModel; }
    void SetCommunicationState(int state) { m_communicationState = state; }
    double GetSplitterRatio() const { return m_splitterRatio; }
    int GetSplitterPixels() const { return m_splitterPixels; }
    IApplicationView* FindViewByWindow(HWND window) const;
    // Lets go of every view and dialog and forgets the parts the window's end takes with it.
    void DetachAll();
    // Called whenever a dispatch or a change of view ends (the control replays the notifications
    // parked meanwhile and hands on the keys kept).
    void SetDispatchEndedHandler(std::function<void()> handler) { m_dispatchEnded = std::move(handler); }
    // Offers a DTM notification to every receiver in the fixed order.
    void OnUpdateUI(int notificationId, const std::wstring& text);

private:
    void ReadStatusNotice(const std::wstring& text);
    void TellWhenIdle() const;
    void PostSizeToControl() const;

    CDialogMessageHook* m_hook = nullptr;
    int m_splitterPixels = -1;
    double m_splitterRatio = 0;
    ViewMap m_views;
    std::map<int, std::unique_ptr<IHostedDialog>> m_dialogs;
    CFdtSplitterWindow* m_splitter = nullptr;
    CActionArea* m_actionArea = nullptr;
    CIdentificationArea* m_identificationArea = nullptr;
    CStatusArea* m_statusArea = nullptr;
    CNavigationArea* m_navigationArea = nullptr;
    CToolbarArea* m_toolbarArea = nullptr;
    IUIEditModel* m_editModel = nullptr;
    bool m_dataSetLocked = false;
    bool m_privateDialogEnabled = false;
    int m_activeViewId = -1;
    ITextResource* m_textProvider = nullptr;
    std::wstring m_userLevel;
    std::wstring m_progId;
    bool m_notifyAllViews = false;
    bool m_busy = false;
    bool m_changingView = false;
    bool m_viewChangingEventsEnabled = false;
    ICustomValidatorFactory* m_customValidatorFactory = nullptr;
    ICustomFdtControlFactory* m_customControlFactory = nullptr;
    int m_communicationState = 1;
    std::function<void()> m_dispatchEnded;
};
