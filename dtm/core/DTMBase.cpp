/*
 * Puts a DTM behind the FDT interfaces: a frame call is typically logged, checked against the
 * DTM's state, run inside an exception guard and turned into a result the frame can read. The work
 * goes to the service object made in Initialize, or to Callback_ methods that a derived class
 * overrides. Initialize also sets up the message window and a reference on the DTM itself.
 * _PrepareToRelease closes that window, and AsynchronousReleaseDTM then signals the frame,
 * terminates the service object and gives up the reference. Without a service object a call either
 * does nothing or raises 528.
 */
#include "dtm/core/DTMBase.h"

#include <string>
#include <utility>

#include "dtm/core/DTMStateMachine.h"
#include "dtm/core/PersistenceManager.h"
#include "dtm/functions/FunctionManagerImpl.h"
#include "dtm/functions/UIManager.h"
#include "dtm/interfaces/IDTMServiceObject.h"
#include "dtm/interfaces/RavelinSatellite.h"
#include "dtm/runtime/apartments/MessageDecoupler.h"
#include "dtm/runtime/environment/DirectoryHelper.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "dtm/runtime/logging/Logger.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/runtime/text/StringUtilities.h"
#include "dtm/xml/DeviceType.h"
#include "dtm/xml/FdtVersionExtender.h"
#include "dtm/xml/XMLLoader.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/GlobalInterfaceTable.h"
#include "platform/fdt/Fdt.h"

namespace {

// A text the frame passed in; a null BSTR is the empty text.
_bstr_t Text(BSTR text) { return _bstr_t(text, true); }

}  // namespace

CDTMBase::CDTMBase() = default;

CDTMBase::~CDTMBase()
{
    // The log context is left empty here: the derived part of the object has already ended, so a
    // virtual call for the tag could no longer reach its override.
    if (IsRuntimeLogged(LOG_LEVEL_LIBRARY_TRACE))
        RuntimeLog(LOG_LEVEL_LIBRARY_TRACE, L"", FixedLocation(L"CDTMBase::~CDTMBase"), L"", L"");
    CloseMessageDecoupler();
    ReleaseSelfReference();
}

// ---- Life of the DTM class -------------------------------------------------------------------

BOOL CDTMBase::Initialize(HINSTANCE module, IDtm* self)
{
    ComPtr<IDtm> passed;
    passed.Attach(self);  // the caller's reference, released on return
    const FdtCall call{FixedLocation(L"CDTMBase::Initialize")};
    // Without a self pointer there is neither window nor self reference, and _PrepareToRelease
    // then signals the frame directly instead of waiting for the window to close.
    if (self) {
        if (!CreateMessageDecoupler()) {
            RuntimeLog(LOG_LEVEL_ERROR, LogContext(), call.location,
                       L"The window of the message decoupler cannot be created", L"");
            return FALSE;
        }
        // The caller's reference ends with this call, so m_self needs one of its own. Starting
        // from the caller's one reference, the count goes to 2 here and back to 1 on return; that
        // last one keeps the object alive until ReleaseSelfReference.
        self->AddRef();
        ReleaseSelfReference();
        m_self = self;
    }
    BOOL result = FALSE;
    RunProtected(call, [&] {
        // The logger is configured before anything else in the guarded part, so a failure to
        // create or initialize the service object is logged with those settings.
        Callback_ConfigureLogger();
        m_service.reset(CreateServiceObject());
        if (!m_service) throw CBaseException(call.location.At(), ErrorCode::CannotCreateObject, L"CDTMBaseImpl");
        // The service object is given the decoupler's pointer, which is why the window has to be
        // created before this step.
        m_service->Initialize(this, this, module, m_decoupler);
        // Set before the language is chosen: an exception from the lines below is logged, but the
        // DTM still counts as initialized and keeps its window and self reference.
        result = TRUE;
        _bstr_t language = GetLanguageSupport()->GetLanguage();
        // When the process has no language yet, 1033 is used, so the callback and the service
        // object both get a code.
        if (!language.length()) language = L"1033";
        Callback_SetLanguage(language);
        m_service->SetLanguage(language);
    });
    // Unlike in most other calls the entry is logged after the work, because the logger is
    // configured only during it.
    LogEntry(call);
    if (!result) {
        // A DTM that cannot work leaves nothing behind: no window, no reference on itself.
        CloseMessageDecoupler();
        ReleaseSelfReference();
    }
    return result;
}

bool CDTMBase::CreateMessageDecoupler()
{
    // Owned here until the window exists, so a failed Create frees the decoupler. From then on it
    // deletes itself when its window ends, and m_decoupler is a plain pointer that must not be
    // deleted.
    auto decoupler = std::make_unique<CMessageDecoupler>();
    if (!decoupler->Create(this)) return false;
    m_decoupler = decoupler.release();
    return true;
}

void CDTMBase::Terminate()
{
    const FdtCall call{FixedLocation(L"CDTMBase::Terminate")};
    LogEntry(call);
    RunProtected(call, [this] {
        // A second Terminate finds no service object and does nothing.
        if (!m_service) return;
        try {
            m_service->Terminate();
        } catch (...) {
            // The service object goes even when its own Terminate throws; the exception is passed
            // on only so that RunProtected logs it.
            m_service.reset();
            throw;
        }
        m_service.reset();
    });
}

void CDTMBase::ReleaseSelfReference()
{
    // The member is emptied before the release, since Release may destroy this object, and the
    // destructor calls this method again.
    if (IDtm* self = std::exchange(m_self, nullptr)) self->Release();
}

void CDTMBase::CloseMessageDecoupler()
{
    if (CMessageDecoupler* decoupler = std::exchange(m_decoupler, nullptr)) {
        // The listener is cleared first so that closing the window no longer calls back into this
        // object, which may be in its destructor. _PrepareToRelease closes the window without this
        // step because there the callback is wanted.
        decoupler->ClearListener();
        decoupler->Close();
    }
}

void CDTMBase::AsynchronousReleaseDTM()
{
    LogEntry(FdtCall{FixedLocation(L"CDTMBase::AsynchronousReleaseDTM")});
    m_decoupler = nullptr;  // it deletes itself once this notification returns
    // The signal travels through the service object, so it has to be sent before Terminate drops
    // that object.
    SignalPreparedToRelease();
    Terminate();
    ReleaseSelfReference();  // may destroy this object: nothing may follow
}

void CDTMBase::OnDecoupledMessage(UINT message, WPARAM wParam, LPARAM)
{
    // Other messages are turned away before wParam is read, since only this message carries a
    // pointer in it.
    if (message != WM_DECOUPLED_MESSAGE) return;
    // The sender allocated the invoke id on the heap and gives it up with the message; it is freed
    // here on every path, also when closing the request throws.
    const std::unique_ptr<_bstr_t> invokeId(reinterpret_cast<_bstr_t*>(wParam));
    if (!invokeId) return;
    const FdtCall call{};
    RunProtected(call, [&] { CloseActiveXRequest(*invokeId, false); });
}

void CDTMBase::SetFdtVersion(LONG version) { Service().SetFdtVersion(version); }

_bstr_t CDTMBase::GetDeviceDescription() { return L""; }

void CDTMBase::LoadFdtSchemas()
{
    // No service object or no schema path means no schemas are added, which is not treated as an
    // error.
    const _bstr_t folder = m_service ? m_service->GetXmlSchemaPath() : _bstr_t();
    if (folder.length()) GetXMLLoader()->AddSchemas(folder, true);
}

void CDTMBase::PublishConfiguredDataSet()
{
    // In any other state the data set is not published. _PrepareToRelease therefore calls this
    // before it sets the state to Zombie.
    if (GetState() == DTMState::Configured) LockPublishUnlockSequence();
}

void CDTMBase::LockPublishUnlockSequence()
{
    CPersistenceManager* manager = GetPersistenceManager();
    if (!manager) return;
    bool locked = false;
    try {
        // A refused lock skips the publishing without an error, and the flag keeps the unlock
        // below from giving back a lock that was never taken.
        locked = manager->LockDataSet();
        if (locked) manager->Publish(true, false);
    } catch (...) {
        // The entry names this sequence as its context: it runs for the release and for a
        // channel's parameter change, not as one of the DTM's FDT calls.
        LogCaughtException(LOG_LEVEL_ERROR, FixedLocation(L"CDTMBase::LockPublishUnlockSequence"), FixedLocation(L""));
    }
    // Outside the try block, so the lock goes back after a failed Publish as well.
    if (locked) manager->UnlockDataSet();
}

void CDTMBase::ReportInstallationFault(const _bstr_t& text)
{
    RuntimeLog(LOG_LEVEL_ERROR, LogContext(), CurrentLocation(), L"The DTM's installation is incomplete", text);
    // Before _Environment has supplied the container there is no frame to tell, so the fault is
    // queued and _Environment sends it later.
    if (m_frameKnown)
        SignalError(text);
    else
        m_installationFaults.push_back(text);
}

void CDTMBase::SignalErrorCode(WORD code, const FdtCall& call)
{
    // The exception object is built only for the description that belongs to the code; nothing is
    // thrown.
    SignalError(CBaseException(call.location, code, L"").GetDescription());
}

bool CDTMBase::SchemaFileExists(const _bstr_t& fileName)
{
    const _bstr_t folder = m_service ? m_service->GetXmlSchemaPath() : _bstr_t();
    return FileExists(CombinePath(folder, fileName));
}

namespace {

// A member of the service object; 528 without a service object, raised at the caller's location.
template <class T>
T& Required(T* member, const wchar_t* type, LocationLine where = {})
{
    if (!member) throw CBaseException(where, ErrorCode::ClassNotInitialized, type);
    return *member;
}

}  // namespace

// These three accessors are for work that cannot go on without the manager. The pointer getters
// below return null instead and leave the check to their caller.
CPersistenceManager& CDTMBase::Persistence() { return Required(GetPersistenceManager(), L"CPersistenceManager"); }

CFunctionManagerImpl& CDTMBase::Functions() { return Required(GetFunctionManager(), L"CFunctionManagerImpl"); }

CUIManager& CDTMBase::UserInterfaces() { return Required(GetUIManager(), L"CUIManager"); }

bool CDTMBase::IsOwnSystemTag(BSTR systemTag)
{
    // A null tag from the frame is compared as the empty text.
    return CStringUtilities::Compare(Text(systemTag), GetSystemTag(), false);
}

IDTMServiceObject& CDTMBase::Service()
{
    if (!m_service) throw CBaseException(CurrentLocation(), ErrorCode::ClassNotInitialized, L"CDTMBaseImpl");
    return *m_service;
}

// Each of these returns null before Initialize has made the service object and again after
// Terminate. The pointers belong to the service object and must not be kept beyond it.
CDTMParameterDocument* CDTMBase::GetParameterDocument() { return m_service ? m_service->GetParameterDocument() : nullptr; }
CPersistenceManager* CDTMBase::GetPersistenceManager() { return m_service ? m_service->GetPersistenceManager() : nullptr; }
CDTMStateMachine* CDTMBase::GetStateMachine() { return m_service ? m_service->GetStateMachine() : nullptr; }
CUIManager* CDTMBase::GetUIManager() { return m_service ? m_service->GetUIManager() : nullptr; }
CFunctionManagerImpl* CDTMBase::GetFunctionManager() { return m_service ? m_service->GetFunctionManager() : nullptr; }
CDeviceType* CDTMBase::GetDeviceType() { return m_service ? m_service->GetDeviceType() : nullptr; }
CUserInfo* CDTMBase::GetUserInfo() { return m_service ? m_service->GetUserInfo() : nullptr; }

bool CDTMBase::IsDataSetDirty()
{
    // Without a persistence manager there is nothing that could be unsaved, so the answer is no.
    CPersistenceManager* manager = GetPersistenceManager();
    return manager && manager->IsDirty();
}

// ---- The call frame --------------------------------------------------------------------------

_bstr_t CDTMBase::LogContext()
{
    // RunProtected asks for the context inside its own catch block. An exception from an
    // overridden tag callback would leave that handler and reach the frame, so it ends here as an
    // empty context.
    try {
        return GetTag();
    } catch (...) {
        return _bstr_t();
    }
}

void CDTMBase::LogEntry(const FdtCall& call, const _bstr_t& text)
{
    // Every FDT call passes here: its location is made only for a log that takes it.
    if (!IsRuntimeLogged(LOG_LEVEL_LIBRARY_TRACE)) return;
    RuntimeLog(LOG_LEVEL_LIBRARY_TRACE, LogContext(), call.location, L"", text);
}

bool CDTMBase::RunProtected(const FdtCall& call, const std::function<void()>& work)
{
    try {
        // The state is checked inside the guard, so a call made in the wrong state is logged and
        // fails like any other error, and the work is not started.
        if (call.condition != kNoCondition) VerifyCondition(call.condition);
        work();
        return true;
    } catch (...) {
        LogCaughtException(LOG_LEVEL_ERROR, LogContext(), FixedLocation(L""));  // the handlers' line names no function
        return false;
    }
}

HRESULT CDTMBase::BooleanCall(const FdtCall& call, VARIANT_BOOL* result, const std::function<bool()>& work)
{
    LogEntry(call);
    // A missing result pointer is the one case reported through the HRESULT. Refusals and
    // exceptions both arrive as S_OK with VARIANT_FALSE, so a caller has to read the result.
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;
    RunProtected(call, [&] {
        if (work()) *result = VARIANT_TRUE;
    });
    return S_OK;
}

HRESULT CDTMBase::TextCall(const FdtCall& call, BSTR* out, const std::function<void(_bstr_t&)>& work)
{
    LogEntry(call);
    if (!out) return E_POINTER;
    *out = nullptr;
    // Kept outside the guarded work, so after an exception the caller still gets a string:
    // whatever the work had assigned by then, otherwise an empty one.
    _bstr_t text;
    RunProtected(call, [&] { work(text); });
    *out = SysAllocStringLen(text, text.length());
    return S_OK;
}

HRESULT CDTMBase::StreamCall(const FdtCall& call, bool pointersGiven, const std::function<void()>& work,
                             HRESULT failure)
{
    LogEntry(call);
    if (!pointersGiven) return E_POINTER;
    // Here the caller does learn of an exception, as the failure code chosen by the method that
    // uses this helper.
    return RunProtected(call, work) ? S_OK : failure;
}

HRESULT CDTMBase::ErrorInfoCall(const FdtCall& call, const std::function<void()>& work)
{
    // Starts without an error and is replaced only by a caught exception, so HasError below tells
    // the two outcomes apart.
    CBaseException caught;
    try {
        work();
    } catch (...) {
        caught = ConvertCurrentException(call.location);
    }
    if (!caught.HasError()) return S_OK;
    RuntimeLog(LOG_LEVEL_ERROR, LogContext(), caught.GetLocation(), caught.GetDescription(), caught.GetText());
    // Unlike the boolean and text calls, this one hands the failure to the caller as an HRESULT
    // together with COM error information.
    return caught.SetErrorInfo(GUID_NULL, GUID_NULL);
}

// ---- IDtm ------------------------------------------------------------------------------------

HRESULT CDTMBase::_Environment(BSTR systemTag, IFdtContainer* container, VARIANT_BOOL* result)
{
    const FdtCall call{DTMCondition::Environment};
    return BooleanCall(call, result, [&] {
        Service().SetSystemTag(Text(systemTag));
        // The container is in place before the queued faults are signalled, because they are meant
        // for the frame behind it.
        Service().SetContainer(container);
        m_frameKnown = true;
        // The queue is emptied as it is read, so a repeated call does not report the same faults
        // twice. From here on m_frameKnown sends new faults straight to the frame.
        for (const _bstr_t& fault : std::exchange(m_installationFaults, {})) SignalError(fault);
        LoadFdtSchemas();
        // A DTM still in NewCreated goes to NewEnabled and so waits for _InitNew; one in any other
        // state that the condition admits goes to Running.
        SetState(GetState() == DTMState::NewCreated ? DTMState::NewEnabled : DTMState::Running, false, L"");
        return true;
    });
}

HRESULT CDTMBase::_InitNew(BSTR deviceTypeText, VARIANT_BOOL* result)
{
    const FdtCall call{FixedLocation(L"CDTMBase::_InitNew"), DTMCondition::InitNew};
    return BooleanCall(call, result, [&] {
        const _bstr_t offered = Text(deviceTypeText);
        CDeviceType deviceType(offered, this);
        // The default callback refuses every device type, so a derived class has to override it
        // for _InitNew to succeed. On refusal the frame is told, the offered text is logged and
        // the state stays as it was.
        if (!Callback_IsDeviceTypeSupported(deviceType)) {
            SignalErrorCode(ErrorCode::DeviceTypeNotSupported, call);
            RuntimeLog(LOG_LEVEL_ERROR, LogContext(), call.location, L"Device type was not accepted!", offered);
            return false;
        }
        // The derived class sees the device type before the service object stores it and before
        // the state changes, so an exception here leaves the state untouched.
        Callback_SetDeviceType(deviceType);
        Service().SetDeviceType(deviceType);
        SetState(DTMState::Running, false, L"");
        // The first image of the new data set, without a lock and without asking the frame to save.
        Persistence().Publish(false, true);
        return true;
    });
}

HRESULT CDTMBase::_Config(BSTR userInformation, VARIANT_BOOL* result)
{
    const FdtCall call{DTMCondition::Config};
    return BooleanCall(call, result, [&] {
        Service().SetUserInfo(Text(userInformation));
        SetState(DTMState::Configured, false, L"");
        return true;
    });
}

HRESULT CDTMBase::_SetCommunication(IFdtCommunication* communication, VARIANT_BOOL* result)
{
    const FdtCall call{DTMCondition::SetCommunication};
    return BooleanCall(call, result, [&] {
        Service().SetCommunication(communication);
        // The pointer and the state are set before the callback runs, so an override can already
        // use the communication.
        SetState(DTMState::CommunicationSet, false, L"");
        bool accepted = false;
        // Guarded on its own: were an exception to reach the outer guard, the steps below that
        // undo the pointer and the state would be skipped. The inner call carries no condition, as
        // the state has already moved on.
        RunProtected(FdtCall{call.location}, [&] { accepted = Callback_SetCommunication(); });
        if (accepted) return true;
        // Refused or failed, the DTM goes back to Configured without a communication pointer, and
        // the frame may try again.
        Service().SetCommunication(nullptr);
        SetState(DTMState::Configured, false, L"");
        return false;
    });
}

HRESULT CDTMBase::_PrepareToRelease(VARIANT_BOOL* result)
{
    const FdtCall call{FixedLocation(L"CDTMBase::_PrepareToRelease"), DTMCondition::PrepareToRelease};
    return BooleanCall(call, result, [&] {
        // The busy check and the callback come before any change, so a refused release leaves the
        // user interfaces, the data set and the state as they were.
        if (IsBusy()) throw CBaseException(call.location.At(), ErrorCode::DTMBusy, L"");
        if (!Callback_PrepareToRelease()) return false;
        UserInterfaces().Shutdown();
        // Has to precede the change to Zombie, because it publishes only while the state is still
        // Configured.
        PublishConfiguredDataSet();
        // Set while the service object still exists: closing the window leads to
        // AsynchronousReleaseDTM, which drops it, and SetState would then raise 528.
        SetState(DTMState::Zombie, false, L"");
        if (IsRuntimeLogged(LOG_LEVEL_LIBRARY_TRACE))
            RuntimeLog(LOG_LEVEL_LIBRARY_TRACE, LogContext(), call.location, L"DTM is in zombie state", L"");
        // The rest of the release follows once this call has returned and the window is gone.
        if (m_decoupler)
            m_decoupler->Close();
        else
            SignalPreparedToRelease();
        return true;
    });
}

HRESULT CDTMBase::_PrepareToReleaseCommunication(VARIANT_BOOL* result)
{
    const FdtCall call{FixedLocation(L"CDTMBase::_PrepareToReleaseCommunication"),
                       DTMCondition::PrepareToReleaseCommunication};
    return BooleanCall(call, result, [&] {
        if (IsBusy()) throw CBaseException(call.location.At(), ErrorCode::DTMBusy, L"");
        // An override that still has work to finish sets this to true and then owes the frame the
        // signal itself. The state does not change here; _ReleaseCommunication does that.
        bool signalLater = false;
        if (!Callback_PrepareToReleaseCommunication(signalLater)) return false;
        if (!signalLater) SignalPreparedToReleaseCommunication();
        return true;
    });
}

HRESULT CDTMBase::_ReleaseCommunication(VARIANT_BOOL* result)
{
    const FdtCall call{DTMCondition::ReleaseCommunication};
    return BooleanCall(call, result, [&] {
        // The communication pointer is still set while the callback runs, so an override can use
        // it for its last steps. If the callback refuses, pointer and state are kept.
        if (!Callback_ReleaseCommunication()) return false;
        Service().SetCommunication(nullptr);
        SetState(DTMState::Configured, false, L"");
        return true;
    });
}

HRESULT CDTMBase::_PrepareToDelete(VARIANT_BOOL* result)
{
    const FdtCall call{FixedLocation(L"CDTMBase::_PrepareToDelete"), DTMCondition::PrepareToDelete};
    return BooleanCall(call, result, [&] {
        if (IsBusy()) throw CBaseException(call.location.At(), ErrorCode::DTMBusy, L"");
        if (!Callback_PrepareToDelete()) return false;
        // A control that is still registered blocks the deletion: the exception is logged, the
        // result stays FALSE and the state is not changed.
        if (UserInterfaces().HasRegisteredControls())
            throw CBaseException(call.location.At(), ErrorCode::OpenViews, L"");
        SetState(DTMState::Destroyed, false, L"");
        return true;
    });
}

HRESULT CDTMBase::_SetLanguage(LONG languageId, VARIANT_BOOL* result)
{
    const FdtCall call{DTMCondition::SetLanguage};
    return BooleanCall(call, result, [&] {
        // The code is the decimal text of the id, so 1031 becomes "1031". If that is already this
        // DTM's code, the call succeeds without the callback and without a signal.
        const _bstr_t code(std::to_wstring(languageId));
        // Each DTM keeps its own code: another DTM's switch of the process's table is no change of
        // this DTM's language, which its frame still learns of.
        if (CStringUtilities::Compare(code, Service().GetLanguage(), false)) return true;
        Callback_SetLanguage(code);
        // Stored after the callback: if that throws, the old code remains, and the same request
        // made again is not mistaken for one already carried out.
        Service().SetLanguage(code);
        SignalFunctionChanged();
        return true;
    });
}

HRESULT CDTMBase::_GetFunctions(BSTR operationPhase, BSTR* functions)
{
    const FdtCall call{DTMCondition::GetFunctions};
    return TextCall(call, functions, [&](_bstr_t& text) {
        text = Functions().GetXML(Text(operationPhase));
        // Validated inside the guard, so an exception from the validation is logged like one from
        // building the list.
        ValidateForFrame(text, &CXMLTagFilterBase::FilterFunctionsDocument, call);
    });
}

// TRUE once the function manager has taken the request, whatever the function answered.
HRESULT CDTMBase::_InvokeFunctionRequest(BSTR invokeId, BSTR functionCall, VARIANT_BOOL* result)
{
    const FdtCall call{DTMCondition::InvokeFunctionRequest};
    return BooleanCall(call, result, [&] {
        Functions().ExecuteFunction(Text(invokeId), Text(functionCall));
        return true;
    });
}

HRESULT CDTMBase::_PrivateDialogEnabled(VARIANT_BOOL enabled, VARIANT_BOOL* result)
{
    const FdtCall call{DTMCondition::PrivateDialogEnabled};
    return BooleanCall(call, result, [&] {
        // Compared with VARIANT_TRUE, which is -1, so a caller that passes 1 disables the dialogs.
        CanOpenPrivateDialog(enabled == VARIANT_TRUE);
        return true;
    });
}

// ---- IDtmActiveXInformation ------------------------------------------------------------------

HRESULT CDTMBase::_GetActiveXGuid(BSTR functionCall, BSTR* classId)
{
    const FdtCall call{DTMCondition::ActiveXInformation};
    return TextCall(call, classId,
                    [&](_bstr_t& text) { text = Functions().FindActiveXClassId(Text(functionCall)); });
}

HRESULT CDTMBase::_GetActiveXProgId(BSTR functionCall, BSTR* progId)
{
    const FdtCall call{DTMCondition::ActiveXInformation};
    return TextCall(call, progId, [&](_bstr_t& text) { text = Functions().FindActiveXProgId(Text(functionCall)); });
}

// ---- IDTMBaseServices: no state-machine conditions -------------------------------------------

// The frame is asked from a thread of its own; the answer is not waited for.
HRESULT CDTMBase::_CloseRequest(BSTR invokeId)
{
    const FdtCall call{};
    LogEntry(call);
    RunProtected(call, [&] { UserInterfaces().CloseRequest(Text(invokeId)); });
    return S_OK;
}

HRESULT CDTMBase::_GetText(BSTR key, BSTR* text)
{
    // This call bypasses the shared helpers: it writes no log entry and checks no state. On
    // success the caller owns the returned string.
    if (!text) return E_POINTER;
    *text = nullptr;
    try {
        *text = GetLanguageText(Text(key)).copy();
        return S_OK;
    } catch (...) {
        return E_OUTOFMEMORY;  // nothing else in the lookup can fail
    }
}

HRESULT CDTMBase::_LockDataSet(VARIANT_BOOL* result)
{
    const FdtCall call{};
    // The frame's answer is passed on as it is: FALSE can mean a refused lock as well as an
    // exception, and only the latter leaves an error in the log.
    return BooleanCall(call, result, [&] { return Persistence().LockDataSet(); });
}

HRESULT CDTMBase::_UnlockDataSet(VARIANT_BOOL* result)
{
    const FdtCall call{};
    return BooleanCall(call, result, [&] {
        Persistence().UnlockDataSet();
        return true;
    });
}

HRESULT CDTMBase::_GetVersionInfo(BSTR* version)
{
    const FdtCall call{};
    return TextCall(call, version, [&](_bstr_t& text) { text = GetVersionInfo(); });
}

HRESULT CDTMBase::_GetItem(BSTR name, VARIANT* value)
{
    const FdtCall call{};
    if (!value) return E_POINTER;
    return ErrorInfoCall(call, [&] {
        // The callback fills a local variant, and the caller's is written only once the callback
        // has succeeded. Detach moves the content out, so it is not freed here.
        _variant_t filled;
        Callback_GetItem(Text(name), filled);
        *value = filled.Detach();
    });
}

HRESULT CDTMBase::_SetItem(BSTR name, VARIANT value, VARIANT_BOOL* result)
{
    const FdtCall call{};
    if (!result) return E_POINTER;
    *result = VARIANT_FALSE;
    return ErrorInfoCall(call, [&] {
        // Copied inside the guard because copying a VARIANT can itself fail and throw. The
        // callback works on the copy, and the caller keeps ownership of its value.
        const _variant_t copy(value);
        if (Callback_SetItem(Text(name), copy)) *result = VARIANT_TRUE;
    });
}

// A refused lock leaves the control registered.
HRESULT CDTMBase::_RegisterActiveXControl(BSTR progId, BSTR invokeId, IDtmActiveXControl* control,
                                          VARIANT_BOOL lockDataSet, VARIANT_BOOL* result)
{
    const FdtCall call{};
    return BooleanCall(call, result, [&] {
        const _bstr_t id = Text(invokeId);
        UserInterfaces().RegisterControl(Text(progId), id, control);
        if (lockDataSet != VARIANT_TRUE) return true;
        if (!Persistence().LockDataSet()) return false;
        // Recorded only after the lock was granted; _UnregisterActiveXControl relies on this entry
        // to know that there is a lock to give back.
        m_lockingControls.insert(LockKey(id));
        return true;
    });
}

// The data-set lock goes back only when the control's registration took one.
HRESULT CDTMBase::_UnregisterActiveXControl(BSTR invokeId, VARIANT_BOOL unlockDataSet, VARIANT_BOOL* result)
{
    const FdtCall call{};
    return BooleanCall(call, result, [&] {
        const _bstr_t id = Text(invokeId);
        UserInterfaces().UnregisterControl(id);
        if (unlockDataSet != VARIANT_TRUE) return true;
        const auto taken = m_lockingControls.find(LockKey(id));
        if (taken == m_lockingControls.end()) return true;
        // Erased before unlocking, so a failing unlock cannot lead to a second one for the same
        // registration.
        m_lockingControls.erase(taken);
        Persistence().UnlockDataSet();
        return true;
    });
}

// Invoke ids are keyed in lower case, so a control registered as "A1" is found again when it is
// unregistered as "a1".
std::wstring CDTMBase::LockKey(const _bstr_t& invokeId) { return CStringUtilities::ToLower(invokeId).str(); }

// ---- IDtmInformation, IDtmInformation2, IDtmParameter, IDtmChannel ---------------------------

HRESULT CDTMBase::_GetChannels(IFdtChannelCollection** channels)
{
    const FdtCall call{DTMCondition::Channel};
    LogEntry(call);
    if (!channels) return E_POINTER;
    *channels = nullptr;
    // If this fails the caller gets S_OK with a null collection, so the pointer has to be tested
    // and not just the HRESULT.
    RunProtected(call, [&] { *channels = Service().GetChannelCollection(); });
    return S_OK;
}

// ---- IFdtEvents: accepted in every state -----------------------------------------------------

HRESULT CDTMBase::_OnChildParameterChanged(BSTR systemTag)
{
    const FdtCall call{};
    LogEntry(call);
    // The default callback ignores the event; a derived class that depends on its children's
    // parameters overrides it.
    RunProtected(call, [&] { Callback_OnChildParameterChanged(Text(systemTag)); });
    return S_OK;
}

HRESULT CDTMBase::_OnParameterChanged(BSTR, BSTR)
{
    // The event is logged and has no other effect, whichever data set it names.
    LogEntry(FdtCall{});
    return S_OK;
}

// The frame's lock of a data set other than this DTM's own says nothing about this DTM.
HRESULT CDTMBase::_OnLockDataSet(BSTR systemTag, BSTR)
{
    const FdtCall call{};
    LogEntry(call);
    RunProtected(call, [&] { SetLockedElsewhere(call, systemTag, true); });
    return S_OK;
}

HRESULT CDTMBase::_OnUnlockDataSet(BSTR systemTag, BSTR, VARIANT_BOOL* result)
{
    const FdtCall call{};
    LogEntry(call);
    if (!result) return E_POINTER;
    // Whether or not the tag is this DTM's own, and also after an exception, the answer to the
    // frame is FALSE.
    RunProtected(call, [&] { SetLockedElsewhere(call, systemTag, false); });
    *result = VARIANT_FALSE;
    return S_OK;
}

void CDTMBase::SetLockedElsewhere(const FdtCall& call, BSTR systemTag, bool locked)
{
    if (IsOwnSystemTag(systemTag)) {
        // Raises 528 without a persistence manager; both event methods call this inside their
        // guard, so it ends as a log entry.
        Persistence().SetLockedElsewhere(locked);
        return;
    }
    RuntimeLog(LOG_LEVEL_WARNING, LogContext(), call.location, L"The data set of another DTM is ignored",
               Text(systemTag));
}

// ---- IDTMNotification: an event without a service object has nobody to go to -----------------

void CDTMBase::SignalParameterChanged()
{
    if (m_service) m_service->SignalParameterChanged();
}
// False without a service object, the same answer as for a refused request, so a caller cannot
// tell the two apart.
bool CDTMBase::SignalSaveRequest() { return m_service && m_service->SignalSaveRequest(); }
void CDTMBase::SignalFunctionChanged()
{
    if (m_service) m_service->SignalFunctionChanged();
}
void CDTMBase::SignalFunctionFinished(const _bstr_t& invokeId, bool success)
{
    if (m_service) m_service->SignalFunctionFinished(invokeId, success);
}
void CDTMBase::SingalApplicationClosed(const _bstr_t& invokeId)
{
    if (m_service) m_service->SingalApplicationClosed(invokeId);
}
void CDTMBase::SignalPreparedToRelease()
{
    if (m_service) m_service->SignalPreparedToRelease();
}
void CDTMBase::SignalScanResponse(const _bstr_t& invokeId, const _bstr_t& response)
{
    if (m_service) m_service->SignalScanResponse(invokeId, response);
}
void CDTMBase::SignalError(const _bstr_t& message)
{
    if (m_service) m_service->SignalError(message);
}
void CDTMBase::SignalOnlineStateChanged(bool online)
{
    if (m_service) m_service->SignalOnlineStateChanged(online);
}
void CDTMBase::SignalPreparedToReleaseCommunication()
{
    if (m_service) m_service->SignalPreparedToReleaseCommunication();
}
void CDTMBase::SignalProgress(const _bstr_t& title, LONG percent, bool show)
{
    if (m_service) m_service->SignalProgress(title, percent, show);
}
void CDTMBase::SignalUploadFinished(const _bstr_t& invokeId, bool success)
{
    if (m_service) m_service->SignalUploadFinished(invokeId, success);
}
void CDTMBase::SignalDownloadFinished(const _bstr_t& invokeId, bool success)
{
    if (m_service) m_service->SignalDownloadFinished(invokeId, success);
}
void CDTMBase::SignalPrint(LONG functionId, bool checkPrintable)
{
    if (m_service) m_service->SignalPrint(functionId, checkPrintable);
}
bool CDTMBase::SignalAuditTrailTransaction(bool start) { return m_service && m_service->SignalAuditTrailTransaction(start); }
void CDTMBase::SignalAuditTrailEvent(const _bstr_t& auditTrailEvent)
{
    if (m_service) m_service->SignalAuditTrailEvent(auditTrailEvent);
}
void CDTMBase::SignalExplorerView1(const _bstr_t& first, const _bstr_t& second)
{
    if (m_service) m_service->SignalExplorerView1(first, second);
}
void CDTMBase::SignalExplorerView2(const _bstr_t& first, const _bstr_t& second)
{
    if (m_service) m_service->SignalExplorerView2(first, second);
}
void CDTMBase::SignalExplorerView3(const _bstr_t& first, const _bstr_t& second)
{
    if (m_service) m_service->SignalExplorerView3(first, second);
}

// ---- IContainerServices and IFdtInterfaceAccess ----------------------------------------------
// The services that never fail answer no without a service object; the others raise 528.

bool CDTMBase::OpenActiveXRequest(const _bstr_t& functionCall)
{
    return m_service && m_service->OpenActiveXRequest(functionCall);
}
bool CDTMBase::CloseActiveXRequest(const _bstr_t& invokeId, bool decoupled)
{
    return m_service && m_service->CloseActiveXRequest(invokeId, decoupled);
}
bool CDTMBase::LockDataSet() { return m_service && m_service->LockDataSet(); }
bool CDTMBase::UnlockDataSet() { return m_service && m_service->UnlockDataSet(); }
IDtm* CDTMBase::GetDTMForSystemTag(const _bstr_t& systemTag)
{
    return m_service ? m_service->GetDTMForSystemTag(systemTag) : nullptr;
}
bool CDTMBase::ReleaseDTMForSystemTag(const _bstr_t& systemTag)
{
    return m_service && m_service->ReleaseDTMForSystemTag(systemTag);
}
bool CDTMBase::IsProtocolRequired(const _bstr_t& childSystemTag, const _bstr_t& protocolId)
{
    return m_service && m_service->IsProtocolRequired(childSystemTag, protocolId);
}
void CDTMBase::GetLinkedDTMs(const _bstr_t& parentSystemTag, const _bstr_t& channelPath,
                             std::list<_bstr_t>& systemTags)
{
    if (m_service) m_service->GetLinkedDTMs(parentSystemTag, channelPath, systemTags);
}
_bstr_t CDTMBase::UserDialog(const _bstr_t& userMessage)
{
    // Without a service object no dialog is shown and the answer is an empty text.
    return m_service ? m_service->UserDialog(userMessage) : _bstr_t(L"");
}
IFdtContainer* CDTMBase::GetContainer() { return m_service ? m_service->GetContainer() : nullptr; }
void CDTMBase::GetChildren(const _bstr_t& channelName, std::list<_bstr_t>& systemTags)
{
    // The three calls on child DTMs throw instead of answering quietly, so callers need a guard
    // around them.
    Service().GetChildren(channelName, systemTags);
}
void CDTMBase::DeleteChild(const _bstr_t& channelName, const _bstr_t& child) { Service().DeleteChild(channelName, child); }
_bstr_t CDTMBase::CreateChild(const _bstr_t& channelName, const _bstr_t& childDescription)
{
    return Service().CreateChild(channelName, childDescription);
}
IFdtCommunication* CDTMBase::GetCommunication() { return m_service ? m_service->GetCommunication() : nullptr; }
IDtmEvents* CDTMBase::GetDtmEvents() { return m_service ? m_service->GetDtmEvents() : nullptr; }
IDtmEvents2* CDTMBase::GetDtmEvents2() { return m_service ? m_service->GetDtmEvents2() : nullptr; }
IDtmScanEvents* CDTMBase::GetDtmScanEvents() { return m_service ? m_service->GetDtmScanEvents() : nullptr; }
IDtmAuditTrailEvents* CDTMBase::GetDtmAuditTrailEvents()
{
    return m_service ? m_service->GetDtmAuditTrailEvents() : nullptr;
}

// ---- IDTMStatus ------------------------------------------------------------------------------

void CDTMBase::SetState(LONG newState, bool force, const _bstr_t& text) { Service().SetState(newState, force, text); }
void CDTMBase::SetDataSetState(LONG dataSetState) { Service().SetDataSetState(dataSetState); }
void CDTMBase::SetIsCommunicating(LONG mode) { Service().SetIsCommunicating(mode); }
void CDTMBase::SetIsCommunicating(bool communicating) { Service().SetIsCommunicating(communicating); }
LONG CDTMBase::GetState() { return Service().GetState(); }
LONG CDTMBase::GetDataSetState() { return Service().GetDataSetState(); }
void CDTMBase::VerifyOutgoingCondition(DWORD outgoingCall) { Service().VerifyOutgoingCondition(outgoingCall); }
// Because this raises 528 without a service object, RunProtected turns down a call that has a
// condition before Initialize and after Terminate, without a check in each method.
void CDTMBase::VerifyCondition(DWORD condition) { Service().VerifyCondition(condition); }
bool CDTMBase::IsBusy() { return Service().IsBusy(); }
void CDTMBase::SetBusy(bool busy) { Service().SetBusy(busy); }
// Answered by the callback and not by the service object, so log entries can carry a tag even
// while there is no service object.
_bstr_t CDTMBase::GetTag() { return Callback_GetTag(); }
// An exception among the status getters: it returns an empty text without a service object where
// its neighbours throw.
_bstr_t CDTMBase::GetSystemTag() { return m_service ? m_service->GetSystemTag() : _bstr_t(L""); }
_bstr_t CDTMBase::GetVersionInfo() { return Callback_GetVersionInfo(); }
bool CDTMBase::IsPrivateDialogEnabled() { return Service().IsPrivateDialogEnabled(); }
void CDTMBase::CanOpenPrivateDialog(bool enabled) { Service().CanOpenPrivateDialog(enabled); }
LONG CDTMBase::GetFdtVersion() { return Service().GetFdtVersion(); }
_bstr_t CDTMBase::GetStatusText() { return Service().GetStatusText(); }
void CDTMBase::SetStatusText(const _bstr_t& text) { Service().SetStatusText(text); }
void CDTMBase::SetIsModifiedInDevice(bool modified) { Service().SetIsModifiedInDevice(modified); }
bool CDTMBase::GetIsModifiedInDevice() { return Service().GetIsModifiedInDevice(); }
_bstr_t CDTMBase::GetLanguage() { return Service().GetLanguage(); }

// ---- IDTMBaseCallback: the defaults ----------------------------------------------------------

void CDTMBase::Callback_SetLanguage(const _bstr_t&) {}
bool CDTMBase::Callback_IsDeviceTypeSupported(CDeviceType&) { return false; }
_bstr_t CDTMBase::Callback_GetVersionInfo() { return L""; }
void CDTMBase::Callback_FillDTMInformation(CDTMInformationDocument&) {}
_bstr_t CDTMBase::Callback_GetDTMInformation() { return L""; }
CLSID CDTMBase::Callback_GetClassID() { return GUID_NULL; }
void CDTMBase::Callback_ConfigureLogger() {}
void CDTMBase::Callback_SetDeviceType(CDeviceType&) {}
// Appears as the context of log entries until a derived class supplies the real tag.
_bstr_t CDTMBase::Callback_GetTag() { return L"_tag_not_available"; }
bool CDTMBase::Callback_SetCommunication() { return true; }
bool CDTMBase::Callback_PrepareToReleaseCommunication(bool&) { return true; }
bool CDTMBase::Callback_ReleaseCommunication() { return true; }
bool CDTMBase::Callback_PrepareToRelease() { return true; }
bool CDTMBase::Callback_PrepareToDelete() { return true; }
bool CDTMBase::Callback_ExecuteFunction(LONG, const _bstr_t&, _bstr_t&, bool& signalLater)
{
    // No function is carried out and none is announced for later, so an override has to set both
    // the return value and this flag.
    signalLater = false;
    return false;
}
void CDTMBase::Callback_FillParameterDocument(CDTMParameterDocument&) {}
bool CDTMBase::Callback_SetParameterDocument(CDTMParameterDocument&) { return false; }
void CDTMBase::Callback_Reserved18(LONG, LONG, LONG) {}
void CDTMBase::Callback_StatusEvent(LONG) {}
void CDTMBase::Callback_UpdateFunctions(IUnknown* functionList, LONG)
{
    // The callback receives a reference it has to give back. An override takes over that duty, or
    // the list leaks.
    if (functionList) functionList->Release();
}
void CDTMBase::Callback_GetItem(const _bstr_t&, VARIANT&) {}
// Accepts any item without storing it, so _SetItem answers TRUE to the caller unless a derived
// class overrides this.
bool CDTMBase::Callback_SetItem(const _bstr_t&, const VARIANT&) { return true; }
void CDTMBase::Callback_OnChildParameterChanged(const _bstr_t&) {}
bool CDTMBase::Callback_Reserved24(LONG) { return true; }
bool CDTMBase::Callback_Reserved25(LONG) { return true; }
_bstr_t CDTMBase::Callback_GetDeviceIdentificationInformation(CDeviceType&, const _bstr_t&) { return L""; }

// ---- IChannelAdministration and IDTMBaseCustomization ----------------------------------------

void CDTMBase::AddChannel(const _bstr_t& channelId, IFdtChannel* channel) { Service().AddChannel(channelId, channel); }

IFdtChannel* CDTMBase::CreateChannel(DWORD flags, CDTMBase* owner, IChannelCallHandler* callHandler,
                                     IChannelParameterHandler* parameterHandler, DWORD cookie)
{
    // Passes straight through, so channels can be created only while the service object exists;
    // otherwise 528 is raised.
    return Service().CreateChannel(flags, owner, callHandler, parameterHandler, cookie);
}

IFdtChannelCollection* CDTMBase::GetChannelCollection()
{
    return m_service ? m_service->GetChannelCollection() : nullptr;
}

void CDTMBase::ClearChannelCollection() { Service().ClearChannelCollection(); }

IFdtChannelCollection* CDTMBase::OnCreateChannelCollection()
{
    // Created as IUnknown first, since OleRun has to bring the object into its running state
    // before the collection interface is asked for.
    ComPtr<IUnknown> object;
    ComPtr<IFdtChannelCollection> collection;
    if (SUCCEEDED(CoCreateInstance(CLSID_ChannelDictionary, nullptr, CLSCTX_ALL, IUnknown::iid,
                                   reinterpret_cast<void**>(&object))) &&
        SUCCEEDED(OleRun(object)))
        object.As(collection);
    // One check covers all three steps: a failed creation, a failed OleRun and a missing interface
    // each leave the collection empty.
    if (!collection)
        throw CBaseException(FixedLocation(L"CDTMBase::OnCreateChannelCollection"), ErrorCode::ComObjectFailed,
                             L"CChannelDictionary");
    // The reference passes to the caller, who has to release it.
    return collection.Detach();
}
