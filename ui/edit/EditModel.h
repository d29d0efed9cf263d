// The edit model of the control: it binds the control to the DTM's parameter services and
// decides whether the control may close.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/com/ComPtr.h"
#include "ui/controls/CustomControlFactory.h"
#include "ui/edit/ConsistencyUploaderProxy.h"
#include "ui/edit/EditModelBase.h"
#include "ui/edit/ParameterDescriptionFactory.h"
#include "ui/edit/TimerView.h"
#include "ui/shell/MethodProxy.h"

struct IParameterAccess;

class CEditModel : public CEditModelBase2 {
public:
    // The data set the control works on: 2 the online data set. The offline control has an edit
    // model of its own (COfflineEditModel).
    explicit CEditModel(long dataSetId = kOnlineDataSet);

    static constexpr long kOnlineDataSet = 2;
    static constexpr long kOfflineDataSet = 1;

    void SetContext(IUIController* controller, CTextProvider* textProvider, IUnknown* dtm, const std::wstring& invokeId,
                    const std::wstring& progId) override;
    void Init() override;
    void Detach() override;
    void OnUpdateUI(int notificationId, const std::wstring& text) override;
    // A view the controller has not built: its layout from the DTM, under this control's ProgID.
    bool OnViewRequest(CViewRequestEvent& event) override;
    // Refused while a device method runs (the user is told through the DTM); otherwise the DTM
    // ends the control's edit session.
    bool CanClose() override;
    // Asks the DTM to print the user interface.
    void RequestPrint();
    // The Close button, the toolbar's buttons and the actions they raise.
    bool OnAction(CActionEvent& event) override;

    // A value committed at a parameter control: checked and set by the DTM, then written to the
    // device. A refusal comes back on the event as its message; the typed value never stands
    // as if accepted.
    bool OnTextDataSet(CTextDataSetEvent& event) override;
    bool OnGenericSet(CGenericSetEvent& event) override;
    bool OnBitEnumSet(CBitEnumSetEvent& event) override;
    bool OnComboBoxSet(CComboBoxSetEvent& event) override;
    bool OnOptionSet(COptionSetEvent& event) override;
    // After a handled event the active view shows fresh data, unless the handler already did or
    // a value was refused (the user's input stays visible with its message).
    bool OnUIEvent(CUIEventBase& event) override;

    // The active view's data from the DTM, shown stale until the device reads it asks for
    // arrive; the view's refreshing parameters are read again on every cyclic tick.
    void RefreshView();
    bool OnViewActivated(CViewActivatedEvent& event) override;
    // A tick of the cyclic refresh timer, or of the one-shot timer that clears the status text.
    void OnTimer(unsigned int timerId);
    const std::vector<unsigned long>& GetRefreshingParameters() const { return m_refreshing; }
    unsigned int GetCyclicInterval() const { return m_cyclicInterval; }
    static constexpr unsigned int kCyclicTimer = CTimerView::kCyclicTimer;
    static constexpr unsigned int kStatusTextTimer = 11;
    CTimerView* GetTimerView() const { return m_timerView.get(); }

    // The view data as the view shows it while the device reads are pending: readable values
    // disabled (stale), write-only ones enabled without a value, instance-data-set ones as given.
    static std::wstring MarkedViewData(const std::wstring& viewData, const std::wstring& listOfControls);

    // The text the DTM reads a directly applied value from; built as a document, so that any
    // character of the value arrives as typed.
    static std::wstring ApplyDataText(unsigned long parameterId, const std::wstring& value);

    bool IsMethodRunning() const override { return m_methodProxy.IsRunning(); }
    // Online, a value goes to the device: edits wait until the DTM is online to it, except the
    // pages of a running method, which the DTM asks for itself.
    bool IsEditAllowed() override;
    CMethodProxy& GetMethodProxy() { return m_methodProxy; }
    // Unless a method runs: the toolbar's print and navigation-tree buttons.
    void EnableToolbarActions(bool enabled) override;
    // The method view's OK button follows the active view's state.
    void OnViewStateChanged(int viewId) override;

    // The online consistency upload and identity check: whether the DTM will run them before the
    // control is built, what their end builds, and the user interface built anew.
    void CheckIdentityAndConsistency();
    void OnConsistencyUploadFinished() override;
    void RebuildUserInterface() override;
    // The active view built again from the DTM's layout of it.
    void ReloadLayout() override;
    void BuildUserInterface();
    const CConsistencyUploaderProxy& GetConsistencyProxy() const { return m_consistencyProxy; }
    // The descriptors of the DTM's parameters; made in Init when the DTM offers its parameter
    // access, null otherwise.
    IDirectParameterAccess* GetParameterDescriptionFactory() const { return m_descriptionFactory.get(); }
    long GetDataSetId() const { return m_dataSetId; }

private:
    // Sets the value and asks for its device write; false when the value was not taken.
    void ApplyValue(CUIEventBase& event, unsigned long parameterId, const std::wstring& value, bool applyDirect);
    template <class Event>
    bool HandleEvent(Event& event, bool signedTag, bool resultWhenIgnored, bool precondition,
                     const std::function<std::wstring()>& value);
    void ReadCyclicInterval();
    void InstallNavigationPopup();
    // A parameter's fresh data shown in the active view.
    void ShowParameter(const std::wstring& idText, bool changed);
    // The DTM reported on a value of the active view (notice 100): a read of it asked for here has
    // ended with the value, or without one. The DTM also marks values not current with no read
    // ended: those asked for before it was online (its marks come after reads asked later), and
    // while a write of this control is under way (such a mark counts only when the device refused
    // a command, or the exchange broke down, since the read was asked for).
    void NoteReadEnded(unsigned long id, const std::wstring& description);
    // The status line says that values were not read only of values the active view shows whose
    // read ended without one; while the upload's end says the values were read, it says so only
    // when no value the view shows is marked unread (while reads are still under way, that they
    // are being read).
    void SayWhatWasRead();
    // The upload's word on the values read, made true of the active view: all read, some whose
    // read ended without a value, or reads still under way (then the line says they are being
    // read).
    void SayReadClaim();
    // Whether a readable value the active view shows is not current (its read under way or ended).
    bool ViewHasUnreadValue();
    // A single write has ended: a value the device did not take is read again, so that the view
    // shows what the device holds rather than the value it refused.
    void OnWriteEnded(const std::wstring& notice);
    // Keeps the five most recently shown views once twenty have been shown, so that a control
    // with many pages does not hold the windows of all of them.
    void PruneViews();
    void RestartCyclicTimer();
    // The view's values whose reads the DTM took and has not reported on, other than the
    // refreshing ones and those waiting for their write.
    std::vector<unsigned long> UnservedViewReads() const;
    void StopCyclicTimer();
    void RequestReads(IParameterAccess& access, const std::vector<unsigned long>& ids);
    void RequestWrite(CUIEventBase& event, IParameterAccess& access, unsigned long parameterId);
    void TellCannotClose();
    // The online control's areas: the Close button, the data target and direct mode; then the
    // device's identification from the DTM's properties and the toolbar's buttons.
    void BuildAreas();
    void FillIdentificationArea();
    void CreateToolbarButtons();
    std::optional<std::wstring> DtmProperty(const wchar_t* name) const;
    void RequestClose();
    void SendCloseRequest();
    // A method button's method; a DTM without methods leaves the control as it was.
    void StartMethod(const std::wstring& argument);
    // Offers a notification to the method proxy; true when it took it.
    bool OfferToMethodProxy(int notificationId, const std::wstring& text);
    // The DTM's notifications by id, once the proxies have let them pass.
    void HandleNotice(int notificationId, const std::wstring& text);
    void OnDTMInfo(const std::wstring& notice);
    void OnDTMState(const std::wstring& state);
    void ReadDtmState();
    void ApplyNavigationVisibility();
    // A DTM property read as a flag; an empty or unreadable answer counts as true.
    bool DtmFlag(const wchar_t* name) const;
    // The DTM's property said to be true in so many words (a missing or empty answer is not).
    bool DtmSays(const wchar_t* name) const;
    // The DTM's layout of the whole user interface, built into the navigation tree and views.
    void LoadLayout();
    // A layout text that loads as a document goes to the controller; errors leave the user
    // interface as it was.
    void HandLayout(BSTR layout);

    long m_dataSetId;
    // One descriptor per parameter, over the DTM's parameter access.
    std::unique_ptr<CParameterDescriptionFactory> m_descriptionFactory;
    // Runs the device methods and edit actions and shows their pages.
    CMethodProxy m_methodProxy;
    // The user chose to close while a method ran: the close request follows the method's end.
    bool m_closeAfterMethod = false;
    std::vector<unsigned long> m_refreshing;
    // View ids, most recently activated first.
    std::deque<int> m_recentViews;
    unsigned int m_cyclicInterval = 5000;
    // Owns the cyclic refresh timer; made in Init under the views' parent window.
    std::unique_ptr<CTimerView> m_timerView;
    // Set when the handler already showed fresh data or refused a value.
    bool m_noRefresh = false;
    // Lent to the controller while the DTM offers its parameter access.
    CCustomControlFactory m_customControlFactory;
    // Online only: follows the DTM's consistency upload and identity check.
    CConsistencyUploaderProxy m_consistencyProxy{*this};
    // Until the first DTM state has been handled, which opens the control's edit session.
    bool m_startRequest = false;
    // The status line tells how reading the device's values went, until its text is cleared; and
    // whether it last said that the view's values are still being read.
    bool m_readClaim = false;
    bool m_claimUnderWay = false;
    // The device's refusals and broken exchanges heard so far; the values of the active view whose
    // reads the DTM took and has not yet reported on, with the refusals heard when they were asked;
    // and those whose read ended without a value, of which the line says so (m_saidUnread).
    unsigned m_refusalsHeard = 0;
    // The DTM's last state as its notices tell it, in their order: "Online".
    bool m_onlineNoticed = false;
    std::multiset<unsigned long> m_writesUnderWay;
    std::map<unsigned long, unsigned> m_readsAwaited;
    std::set<unsigned long> m_readsAskedAgain;  // once per value and visit of the view
    std::set<unsigned long> m_unreadEnded;
    bool m_saidUnread = false;
    // The last state of the DTM's notices: a view is refreshed when it changes.
    std::wstring m_lastState;
    // True while the DTM's last state was "Online".
    bool m_dtmOnline = false;
    // The navigation tree's visibility as the user left it, kept across rebuilds.
    bool m_navigationSaved = false;
    bool m_navigationHidden = false;
};
