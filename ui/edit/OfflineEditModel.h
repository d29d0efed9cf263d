// The edit model of the offline control: it binds the control to the DTM's offline data set. The
// user edits the DTM's working copy of that data set; OK and Apply commit it, Cancel discards it,
// and closing asks what to do with modifications. Nothing goes to the device.
#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <string>

#include "dtm/interfaces/UserDialogCodes.h"
#include "platform/com/ComPtr.h"
#include "ui/controls/CustomControlFactory.h"
#include "ui/edit/EditModelBase.h"
#include "ui/edit/ParameterDescriptionFactory.h"
#include "ui/shell/MethodProxy.h"

struct IParameterAccess;

class COfflineEditModel : public CEditModelBase2 {
public:
    static constexpr long kOfflineDataSet = 1;
    // Buttons of the action area and the toolbar's print button.
    static constexpr int kOkAction = 100;
    static constexpr int kCancelAction = 200;
    static constexpr int kApplyAction = 300;
    static constexpr int kNavigationTreeAction = 10;
    static constexpr int kPrintAction = 11;
    // Views built before the oldest are destroyed once this many have been shown.
    static constexpr std::size_t kViewBudget = 7;

    void SetContext(IUIController* controller, CTextProvider* textProvider, IUnknown* dtm, const std::wstring& invokeId,
                    const std::wstring& progId) override;
    // Binds the method proxy, then builds the user interface from the DTM.
    void Init() override;
    void Detach() override;
    void OnUpdateUI(int notificationId, const std::wstring& text) override;
    bool OnUIEvent(CUIEventBase& event) override;
    // An observer can never commit: OK and Apply go off as soon as the level is known.
    void SetUserLevel(const std::wstring& userLevel) override;
    bool CanClose() override;
    // OK and Apply follow the data set's state and the user level; during an upload or download
    // no button can be pressed.
    void OnViewStateChanged(int viewId) override;

    bool OnAction(CActionEvent& event) override;
    bool OnViewActivated(CViewActivatedEvent& event) override;
    bool OnViewRequest(CViewRequestEvent& event) override;
    // A value entered at a parameter control goes into the working copy of the data set; the DTM
    // refuses what it cannot take, and the refusal shows at the control.
    bool OnTextDataSet(CTextDataSetEvent& event) override;
    bool OnGenericSet(CGenericSetEvent& event) override;
    bool OnBitEnumSet(CBitEnumSetEvent& event) override;
    bool OnComboBoxSet(CComboBoxSetEvent& event) override;
    bool OnOptionSet(COptionSetEvent& event) override;

    // Commits the working copy and shows the committed data set again.
    void ApplyModifications();
    // Builds the buttons, identification, navigation and views anew from the DTM; never raises.
    // While a method runs the rebuild waits for its end, so that its page stays in front.
    void RebuildUserInterface() override;

    long GetDataSetId() const { return m_dataSetId; }
    bool IsTransferRunning() const { return m_transferRunning; }
    bool IsMethodRunning() const override { return m_methodProxy.IsRunning(); }
    CMethodProxy& GetMethodProxy() { return m_methodProxy; }
    bool IsCloseConfirmed() const { return m_closeConfirmed; }
    int GetPreviousViewId() const { return m_previousViewId; }
    int GetCurrentViewId() const { return m_currentViewId; }
    const std::deque<int>& GetRecentViews() const { return m_recentViews; }
    // The descriptors of the DTM's parameters; made in Init when the DTM offers its parameter
    // access, null otherwise.
    IDirectParameterAccess* GetParameterDescriptionFactory() const { return m_descriptionFactory.get(); }

private:
    void LoadLayoutAndNavigation();
    void GoToView(int viewId);
    void ReloadLayout();
    void RefreshView(int viewId);
    void CreateActionButtons();
    void CreatePrintButton();
    void FillIdentification();
    void HandleNotice(int notificationId, const std::wstring& text);
    void OnDTMInfo(const std::wstring& notice);
    void ShowViewStates(const std::wstring& document);
    // The DTM's view states of the working copy ("OfflineUIIcons") shown in the navigation.
    void ReadViewStates();
    void SetTransferRunning(bool running);
    void EnableButtons(bool enable);
    void PruneViews();
    // Offers a notice to the method proxy; true when it took it.
    bool OfferToMethodProxy(int notificationId, const std::wstring& text);
    void CancelMethod();
    void RequestClose();
    void Print();
    // The close rules for the working copy, once what was typed has been entered.
    bool CloseWorkingCopy();
    // The answer to a close question; Cancel and no answer keep the control open.
    bool CloseWithValidModifications();
    bool CloseWithInvalidModifications();
    bool RefuseClose();
    void ShowMessage(const wchar_t* textKey);
    MessageAnswer AskUser(const wchar_t* textKey, MessageButtons buttons, DefaultButton defaultButton);
    void ManageEditSession(long request);
    std::wstring Text(const wchar_t* key) const;
    template <class Event>
    bool SetValue(Event& event, bool precondition, const std::wstring& value);

    // The DTM's parameter access, or the pointer error raised.
    ComPtr<IParameterAccess> RequireParameterAccess() const;

    long m_dataSetId = kOfflineDataSet;
    int m_previousViewId = 0;
    int m_currentViewId = 0;
    // View ids, most recently activated first.
    std::deque<int> m_recentViews;
    bool m_transferRunning = false;
    bool m_closeConfirmed = false;
    // A value went into the working copy since the DTM last said the view states.
    bool m_viewStatesDue = false;
    // One descriptor per parameter, over the DTM's parameter access.
    std::unique_ptr<CParameterDescriptionFactory> m_descriptionFactory;
    // Runs the device methods and shows their pages in the method view.
    CMethodProxy m_methodProxy;
    // Lent to the controller while the DTM offers its parameter access.
    CCustomControlFactory m_customControlFactory;
};
