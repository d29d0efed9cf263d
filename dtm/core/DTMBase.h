// The DTM class: it answers every FDT call of the frame through one call frame (entry log,
// pointer check, state-machine check, six exception handlers, result convention), owns the
// service object and the message decoupler, and asks the device-specific DTM through the hooks of
// IDTMBaseCallback, whose defaults it gives.
#pragma once

#include <functional>
#include <memory>
#include <set>
#include <source_location>
#include <string>
#include <vector>

#include "dtm/interfaces/IChannelAdministration.h"
#include "dtm/interfaces/IContainerServices.h"
#include "dtm/interfaces/IDTMBaseCallback.h"
#include "dtm/interfaces/IDTMBaseCustomization.h"
#include "dtm/interfaces/IDTMNotification.h"
#include "dtm/interfaces/IDTMStatus.h"
#include "dtm/interfaces/IFdtInterfaceAccess.h"
#include "dtm/runtime/apartments/IDecoupledMessages.h"
#include "dtm/runtime/errors/LocationLine.h"
#include "dtm/xml/IDTMParameterDocumentOwner.h"
#include "platform/com/Stream.h"
#include "platform/com/Variant.h"

class CDTMStateMachine;
class CXMLTagFilterBase;
class CFunctionManagerImpl;
class CPersistenceManager;
class CUIManager;
class CUserInfo;
class IDTMServiceObject;
class CMessageDecoupler;
struct IDtm;
struct IDtmActiveXControl;

class CDTMBase : public IDTMNotification,
                 public IContainerServices,
                 public IDTMStatus,
                 public IDTMBaseCallback,
                 public IFdtInterfaceAccess,
                 public IChannelAdministration,
                 public IDecoupledMessages,
                 public IDTMBaseCustomization,
                 public IDTMParameterDocumentOwner {
public:
    CDTMBase();
    ~CDTMBase() override;
    CDTMBase(const CDTMBase&) = delete;
    CDTMBase& operator=(const CDTMBase&) = delete;

    // Creates and wires the service object, configures the logger and sets the language. With
    // the object's own IDtm (a counted reference that is released on return) the DTM also makes
    // its message decoupler and keeps a reference on itself until its decoupled release. FALSE
    // when the DTM cannot work; its decoupler is then closed again.
    virtual BOOL Initialize(HINSTANCE module, IDtm* self);
    // Makes the message decoupler with this object as its listener; false when its window
    // cannot be created.
    virtual bool CreateMessageDecoupler();
    // Terminates and deletes the service object; a second call only logs.
    virtual void Terminate();
    virtual void SetFdtVersion(LONG version);
    virtual _bstr_t GetDeviceDescription();
    // Adds the schema files of the frame's XML schema folder (and its subfolders) to the XML
    // loader's schema cache; nothing while the frame named no folder.
    virtual void LoadFdtSchemas();
    // In state Configured the data set is locked, published and unlocked before the release.
    virtual void PublishConfiguredDataSet();
    // Locks the data set and, when the lock was granted, publishes it and unlocks it again;
    // failures are logged.
    void LockPublishUnlockSequence();
    // The DTM information document, built afresh from the device DTM; the service object keeps
    // the latest copy.
    _bstr_t GetDTMInformationXML();

    void ReleaseSelfReference();
    // True when the file is in the frame's XML schema folder.
    bool SchemaFileExists(const _bstr_t& fileName);

    // The service object's members (null without a service object).
    CDTMParameterDocument* GetParameterDocument();
    CPersistenceManager* GetPersistenceManager();
    CDTMStateMachine* GetStateMachine();
    CUIManager* GetUIManager();
    CFunctionManagerImpl* GetFunctionManager();
    CDeviceType* GetDeviceType() override;
    CUserInfo* GetUserInfo();

    // ---- IDTMParameterDocumentOwner: the parameter document reads the DTM through its class ----
    IDTMStatus* GetDTMStatus() override { return this; }
    bool IsDataSetDirty() override;

    // ---- The FDT calls ----
    // IDtm
    HRESULT _Environment(BSTR systemTag, IFdtContainer* container, VARIANT_BOOL* result);
    HRESULT _InitNew(BSTR deviceType, VARIANT_BOOL* result);
    HRESULT _Config(BSTR userInformation, VARIANT_BOOL* result);
    HRESULT _SetCommunication(IFdtCommunication* communication, VARIANT_BOOL* result);
    HRESULT _PrepareToRelease(VARIANT_BOOL* result);
    HRESULT _PrepareToReleaseCommunication(VARIANT_BOOL* result);
    HRESULT _ReleaseCommunication(VARIANT_BOOL* result);
    HRESULT _PrepareToDelete(VARIANT_BOOL* result);
    HRESULT _SetLanguage(LONG languageId, VARIANT_BOOL* result);
    HRESULT _GetFunctions(BSTR operationPhase, BSTR* functions);
    HRESULT _InvokeFunctionRequest(BSTR invokeId, BSTR functionCall, VARIANT_BOOL* result);
    HRESULT _PrivateDialogEnabled(VARIANT_BOOL enabled, VARIANT_BOOL* result);
    // IDtmActiveXInformation
    HRESULT _GetActiveXGuid(BSTR functionCall, BSTR* classId);
    HRESULT _GetActiveXProgId(BSTR functionCall, BSTR* progId);
    // IDTMBaseServices
    HRESULT _CloseRequest(BSTR invokeId);
    HRESULT _GetText(BSTR key, BSTR* text);
    HRESULT _LockDataSet(VARIANT_BOOL* result);
    HRESULT _UnlockDataSet(VARIANT_BOOL* result);
    HRESULT _GetVersionInfo(BSTR* version);
    HRESULT _GetDTMInfo(BSTR* info);
    HRESULT _GetItem(BSTR name, VARIANT* value);
    HRESULT _SetItem(BSTR name, VARIANT value, VARIANT_BOOL* result);
    HRESULT _RegisterActiveXControl(BSTR progId, BSTR invokeId, IDtmActiveXControl* control, VARIANT_BOOL lockDataSet,
                                    VARIANT_BOOL* result);
    HRESULT _UnregisterActiveXControl(BSTR invokeId, VARIANT_BOOL unlockDataSet, VARIANT_BOOL* result);
    // IDtmInformation, IDtmInformation2, IDtmParameter, IDtmChannel
    HRESULT _GetInformation(BSTR* information);
    HRESULT _GetDeviceIdentificationInformation(BSTR deviceType, BSTR protocolId, BSTR* identification);
    HRESULT _GetParameters(BSTR parameterPath, BSTR* parameters);
    HRESULT _SetParameters(BSTR parameterPath, BSTR parameters, VARIANT_BOOL* result);
    HRESULT _GetChannels(IFdtChannelCollection** channels);
    // IFdtEvents
    HRESULT _OnChildParameterChanged(BSTR systemTag);
    HRESULT _OnParameterChanged(BSTR systemTag, BSTR parameter);
    HRESULT _OnLockDataSet(BSTR systemTag, BSTR text);
    HRESULT _OnUnlockDataSet(BSTR systemTag, BSTR text, VARIANT_BOOL* result);
    // IPersistStreamInit
    HRESULT _GetClassID(CLSID* classId);
    HRESULT _IsDirty();
    HRESULT _Load(IStream* stream);
    HRESULT _Save(IStream* stream, BOOL clearDirty);
    HRESULT _GetSizeMax(ULARGE_INTEGER* size);
    HRESULT _InitNew();

    // ---- IDTMNotification: forwarded to the service object; dropped without one ----
    void SignalParameterChanged() override;
    bool SignalSaveRequest() override;
    void SignalFunctionChanged() override;
    void SignalFunctionFinished(const _bstr_t& invokeId, bool success) override;
    void SingalApplicationClosed(const _bstr_t& invokeId) override;
    void SignalPreparedToRelease() override;
    void SignalScanResponse(const _bstr_t& invokeId, const _bstr_t& response) override;
    void SignalError(const _bstr_t& message) override;
    void SignalOnlineStateChanged(bool online) override;
    void SignalPreparedToReleaseCommunication() override;
    void SignalProgress(const _bstr_t& title, LONG percent, bool show) override;
    void SignalUploadFinished(const _bstr_t& invokeId, bool success) override;
    void SignalDownloadFinished(const _bstr_t& invokeId, bool success) override;
    void SignalPrint(LONG functionId, bool checkPrintable) override;
    bool SignalAuditTrailTransaction(bool start) override;
    void SignalAuditTrailEvent(const _bstr_t& auditTrailEvent) override;
    void SignalExplorerView1(const _bstr_t& first, const _bstr_t& second) override;
    void SignalExplorerView2(const _bstr_t& first, const _bstr_t& second) override;
    void SignalExplorerView3(const _bstr_t& first, const _bstr_t& second) override;

    // ---- IContainerServices and IFdtInterfaceAccess: forwarded to the service object ----
    bool OpenActiveXRequest(const _bstr_t& functionCall) override;
    bool CloseActiveXRequest(const _bstr_t& invokeId, bool decoupled) override;
    bool LockDataSet() override;
    bool UnlockDataSet() override;
    IDtm* GetDTMForSystemTag(const _bstr_t& systemTag) override;
    bool ReleaseDTMForSystemTag(const _bstr_t& systemTag) override;
    bool IsProtocolRequired(const _bstr_t& childSystemTag, const _bstr_t& protocolId) override;
    void GetLinkedDTMs(const _bstr_t& parentSystemTag, const _bstr_t& channelPath,
                       std::list<_bstr_t>& systemTags) override;
    _bstr_t UserDialog(const _bstr_t& userMessage) override;
    IFdtContainer* GetContainer() override;
    void GetChildren(const _bstr_t& channelName, std::list<_bstr_t>& systemTags) override;
    void DeleteChild(const _bstr_t& channelName, const _bstr_t& child) override;
    _bstr_t CreateChild(const _bstr_t& channelName, const _bstr_t& childDescription) override;
    IFdtCommunication* GetCommunication() override;
    IDtmEvents* GetDtmEvents() override;
    IDtmEvents2* GetDtmEvents2() override;
    IDtmScanEvents* GetDtmScanEvents() override;
    IDtmAuditTrailEvents* GetDtmAuditTrailEvents() override;

    // ---- IDTMStatus: forwarded; the tag and the version come from the hooks ----
    void SetState(LONG newState, bool force, const _bstr_t& text) override;
    void SetDataSetState(LONG dataSetState) override;
    void SetIsCommunicating(LONG mode) override;
    void SetIsCommunicating(bool communicating) override;
    LONG GetState() override;
    LONG GetDataSetState() override;
    void VerifyOutgoingCondition(DWORD outgoingCall) override;
    void VerifyCondition(DWORD condition) override;
    bool IsBusy() override;
    void SetBusy(bool busy) override;
    _bstr_t GetTag() override;
    _bstr_t GetSystemTag() override;
    _bstr_t GetVersionInfo() override;
    bool IsPrivateDialogEnabled() override;
    void CanOpenPrivateDialog(bool enabled) override;
    LONG GetFdtVersion() override;
    _bstr_t GetStatusText() override;
    void SetStatusText(const _bstr_t& text) override;
    void SetIsModifiedInDevice(bool modified) override;
    bool GetIsModifiedInDevice() override;
    _bstr_t GetLanguage() override;

    // ---- IDTMBaseCallback: the defaults of the DTM class ----
    void Callback_SetLanguage(const _bstr_t& languageId) override;
    bool Callback_IsDeviceTypeSupported(CDeviceType& deviceType) override;
    _bstr_t Callback_GetVersionInfo() override;
    void Callback_FillDTMInformation(CDTMInformationDocument& document) override;
    _bstr_t Callback_GetDTMInformation() override;
    CLSID Callback_GetClassID() override;
    void Callback_ConfigureLogger() override;
    void Callback_SetDeviceType(CDeviceType& deviceType) override;
    _bstr_t Callback_GetTag() override;
    bool Callback_SetCommunication() override;
    bool Callback_PrepareToReleaseCommunication(bool& signalLater) override;
    bool Callback_ReleaseCommunication() override;
    bool Callback_PrepareToRelease() override;
    bool Callback_PrepareToDelete() override;
    bool Callback_ExecuteFunction(LONG functionId, const _bstr_t& invokeId, _bstr_t& resultText,
                                  bool& signalLater) override;
    void Callback_FillParameterDocument(CDTMParameterDocument& document) override;
    bool Callback_SetParameterDocument(CDTMParameterDocument& document) override;
    void Callback_Reserved18(LONG first, LONG second, LONG third) override;
    void Callback_StatusEvent(LONG eventCode) override;
    void Callback_UpdateFunctions(IUnknown* functionList, LONG operationPhase) override;
    void Callback_GetItem(const _bstr_t& name, VARIANT& value) override;
    bool Callback_SetItem(const _bstr_t& name, const VARIANT& value) override;
    void Callback_OnChildParameterChanged(const _bstr_t& systemTag) override;
    bool Callback_Reserved24(LONG value) override;
    bool Callback_Reserved25(LONG value) override;
    _bstr_t Callback_GetDeviceIdentificationInformation(CDeviceType& deviceType, const _bstr_t& protocolId) override;

    // ---- IChannelAdministration ----
    void AddChannel(const _bstr_t& channelId, IFdtChannel* channel) override;
    IFdtChannel* CreateChannel(DWORD flags, CDTMBase* owner, IChannelCallHandler* callHandler,
                               IChannelParameterHandler* parameterHandler, DWORD cookie) override;
    IFdtChannelCollection* GetChannelCollection() override;
    void ClearChannelCollection() override;

    // ---- IDecoupledMessages ----
    // A decoupled close request: wParam holds a heap copy of the control's invoke id.
    void OnDecoupledMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The decoupler's window is gone after the frame's PrepareToRelease: the release ends here.
    void OnDecouplerClosed() override { AsynchronousReleaseDTM(); }
    void AsynchronousReleaseDTM();

    // ---- IDTMBaseCustomization ----
    IFdtChannelCollection* OnCreateChannelCollection() override;

protected:
    static constexpr DWORD kNoCondition = 0xFFFFFFFF;

    // One FDT call as its frame sees it: the handler's location line (the handler's own name and
    // line, or a fixed text that log readers match) and the condition it asks of the state machine.
    struct FdtCall {
        FdtCall(DWORD condition = kNoCondition, std::source_location where = std::source_location::current())
            : location(where), condition(condition)
        {
        }
        FdtCall(LocationLine fixed, DWORD condition = kNoCondition) : location(fixed), condition(condition) {}
        LocationLine location;
        DWORD condition;
    };

    // The service object the DTM class works with, made for this DTM object; the caller owns it.
    // The layer above the DTM class (the device DTM, with the services library) provides it.
    virtual IDTMServiceObject* CreateServiceObject() = 0;
    IDTMServiceObject* GetServiceObject() const { return m_service.get(); }
    CMessageDecoupler* GetMessageDecoupler() const { return m_decoupler; }

    // The pieces of the frame. The entry log at level 5 carries the DTM's tag as context.
    void LogEntry(const FdtCall& call, const _bstr_t& text = _bstr_t());
    // Checks the call's condition and runs the work inside the six handlers, each of which logs
    // what it caught at level 1; true when the work ran to its end.
    bool RunProtected(const FdtCall& call, const std::function<void()>& work);
    // Boolean convention: S_OK with VARIANT_TRUE only when the work answered true.
    HRESULT BooleanCall(const FdtCall& call, VARIANT_BOOL* result, const std::function<bool()>& work);
    // Value convention: S_OK with whatever text the work had produced.
    HRESULT TextCall(const FdtCall& call, BSTR* out, const std::function<void(_bstr_t&)>& work);
    // Stream convention: E_POINTER for a missing out pointer, the failure HRESULT unless the work
    // ran to its end.
    HRESULT StreamCall(const FdtCall& call, bool pointersGiven, const std::function<void()>& work,
                       HRESULT failure = E_FAIL);
    // Error-information convention (no entry log, no condition): what was caught becomes a
    // CBaseException at the call's location, is logged once and published as COM error
    // information; its HRESULT is 0x80040000 | code.
    HRESULT ErrorInfoCall(const FdtCall& call, const std::function<void()>& work);
    // The DTM's tag, the context of its log entries; empty when the tag cannot be had.
    _bstr_t LogContext();
    // A document for the frame, validated against its schemas; one the schemas refuse is reduced
    // by the FDT version's tag filter and validated again, and a second refusal raises with the
    // text reduced.
    using DocumentFilter = void (CXMLTagFilterBase::*)(_bstr_t& text);
    void ValidateForFrame(_bstr_t& text, DocumentFilter filter, const FdtCall& call);
    // The description of the error, signalled to the frame as an error message.
    void SignalErrorCode(WORD code, const FdtCall& call);
    // A file of the DTM's installation that cannot be read (the text names it and the cause):
    // logged, and said to the frame as an error message once the frame is known (at
    // IDtm::Environment), so that a broken installation does not pass for a working one.
    void ReportInstallationFault(const _bstr_t& text);

private:
    IDTMServiceObject& Service();
    CPersistenceManager& Persistence();
    CFunctionManagerImpl& Functions();
    CUIManager& UserInterfaces();
    // The invoke id of a control as the key of the locks that registrations took.
    static std::wstring LockKey(const _bstr_t& invokeId);
    // Whether the frame's event names this DTM's data set.
    bool IsOwnSystemTag(BSTR systemTag);
    void SetLockedElsewhere(const FdtCall& call, BSTR systemTag, bool locked);
    void CloseMessageDecoupler();

    // Shared with the frame events that wait for their thread to leave the DTM's locks.
    std::shared_ptr<IDTMServiceObject> m_service;
    IDtm* m_self = nullptr;
    CMessageDecoupler* m_decoupler = nullptr;  // deletes itself once its window is gone
    // The controls whose registration took the data-set lock, once for each such registration.
    std::multiset<std::wstring> m_lockingControls;
    // Installation faults found before the frame was known; said at IDtm::Environment.
    std::vector<_bstr_t> m_installationFaults;
    bool m_frameKnown = false;
};
