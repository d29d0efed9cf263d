// The private interfaces of the DTM for its own controls: parameter access, edit sessions and
// their worker side, user messages and questions, and the observed parameters.
//
// The frame's thread answers the controls and queues their device work; the worker carries it
// out. What both threads share is the identity state and the worker queue (each guarding
// itself), the online-request flag and last view states (under m_sessionLock), and the online
// store's marks of values waiting for their writes (under the device-model lock).
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "DeviceModel/communication/CommandSelector.h"
#include "DeviceModel/communication/CommunicationRequest.h"
#include "DeviceModel/communication/CommunicationService.h"
#include "DeviceModel/communication/HARTCommunicationService.h"
#include "DeviceModel/communication/ICommandBasedCommunication.h"
#include "DeviceModel/communication/ICommunication.h"
#include "DeviceModel/communication/ICommunicationOptimizer.h"
#include "DeviceModel/communication/IIdentificationService.h"
#include "DeviceModel/dataset/IDocumentationService.h"
#include "DeviceModel/dataset/IOnlineConsistencyService.h"
#include "DeviceModel/model/IObserveService.h"
#include "DeviceModel/parameters/IParameterBufferAdministration.h"
#include "DeviceModel/parameters/IParameters.h"
#include "DeviceModel/parameters/IVirtualMemory.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "dtm/core/PersistenceManager.h"
#include "dtm/device/DTMCoreImpl.h"
#include "dtm/functions/EditActionPage.h"
#include "dtm/functions/UIManager.h"
#include "dtm/interfaces/ControlProgIds.h"
#include "dtm/interfaces/DTMStates.h"
#include "dtm/interfaces/NotificationIds.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/logging/Logger.h"
#include "dtm/runtime/text/Conversions.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/runtime/text/StringUtilities.h"
#include "dtm/runtime/xml/UserDialog.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "dtm/xml/XMLUtilities.h"
#include "platform/xml/XmlDocument.h"

namespace {

constexpr std::int32_t kPollingAddressParameter = 1;
constexpr std::int32_t kTagParameter = 2;
constexpr wchar_t kEmptyObserveParams[] = L"<ObserveUIParams/>";

_bstr_t Text(BSTR text) { return text ? _bstr_t(text, true) : _bstr_t(L""); }

// Holds the communication service's lock for the scope, so that asking the read optimizer,
// queueing the read and recording it are one step towards the worker's reads.
class ServiceLock {
public:
    explicit ServiceLock(ICommunication* communication) : communication_(communication)
    {
        if (communication_) communication_->Lock();
    }
    ~ServiceLock()
    {
        if (communication_) communication_->Unlock();
    }
    ServiceLock(const ServiceLock&) = delete;
    ServiceLock& operator=(const ServiceLock&) = delete;

private:
    ICommunication* communication_;
};

ICommunicationOptimizer* OptimizerOf(ICommunication* communication)
{
    return communication ? communication->GetOptimizer() : nullptr;
}

// Matches what the given predicate matches and keeps the parameter texts and keys of the writes
// among the matches.
class WriteRecordingPredicate : public Threading::CPredicateBase<CommandRequest> {
public:
    explicit WriteRecordingPredicate(const Threading::CPredicateBase<CommandRequest>& inner) : inner_(inner) {}
    bool operator()(CommandRequest* request) const override
    {
        if (!inner_(request)) return false;
        if (request->code == CDTMCoreImpl::EditWrite) writes.emplace_back(request->data, request->key);
        return true;
    }
    // Each write's parameter text and key.
    mutable std::vector<std::pair<_bstr_t, _bstr_t>> writes;

private:
    const Threading::CPredicateBase<CommandRequest>& inner_;
};

// A document answer: a fresh copy for the caller.
HRESULT Answer(const std::wstring& document, BSTR* out)
{
    *out = _bstr_t(document.c_str()).copy();
    return S_OK;
}

}  // namespace

// ---- State shared with the worker -------------------------------------------------------------

bool CDTMCoreImpl::SetOnlineRequest(bool pending)
{
    std::lock_guard<std::mutex> lock(m_sessionLock);
    return std::exchange(m_onlineRequest, pending);
}

bool CDTMCoreImpl::IsOnlineRequestPending()
{
    std::lock_guard<std::mutex> lock(m_sessionLock);
    return m_onlineRequest;
}

_bstr_t CDTMCoreImpl::GetLastViewStates()
{
    std::lock_guard<std::mutex> lock(m_sessionLock);
    return m_lastViewStates;
}

bool CDTMCoreImpl::HasRegisteredControl()
{
    CUIManager* ui = GetUIManager();
    return ui && ui->HasRegisteredControls();
}

ControlUIService* CDTMCoreImpl::GetControlUIService() { return GetDeviceModel() ? m_controlUI.get() : nullptr; }

LONG CDTMCoreImpl::GetDataSetMemoryId(LONG dataSetKind)
{
    switch (dataSetKind) {
    case 0:
    case 2:
    case 4:
    case 12: return kOnlineStore;
    case 1: return kOfflineStore;
    case 5: return 3;
    default: return dataSetKind;
    }
}

bool CDTMCoreImpl::IsOnlineDataSet(LONG dataSetKind) { return dataSetKind == 0 || dataSetKind == 2; }

// ---- Layouts, view data and parameter descriptions --------------------------------------------

HRESULT CDTMCoreImpl::DocumentAnswer(const LocationLine& location, BSTR* out,
                                     const std::function<std::wstring(ControlUIService&)>& build)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    ControlUIService* ui = GetControlUIService();
    if (!HasRegisteredControl() || !ui) return E_FAIL;
    try {
        return Answer(build(*ui), out);
    } catch (...) {
        LogCaught(location);
        return E_FAIL;
    }
}

HRESULT CDTMCoreImpl::GetLayoutDescription(BSTR progId, LONG dataSetKind, BSTR* layout)
{
    return DocumentAnswer(LocationLine(), layout, [&](ControlUIService& ui) {
        return ui.GetLayoutDescription(GetUserInfo(), Text(progId).str(), GetDataSetMemoryId(dataSetKind));
    });
}

HRESULT CDTMCoreImpl::GetViewDataEx(BSTR progId, LONG dataSetKind, LONG viewId, BSTR* viewData)
{
    return DocumentAnswer(LocationLine(), viewData, [&](ControlUIService& ui) {
        return ui.GetViewData(GetUserInfo(), Text(progId).str(), GetDataSetMemoryId(dataSetKind), viewId);
    });
}

HRESULT CDTMCoreImpl::GetViewData(LONG dataSetKind, BSTR controlList, BSTR* viewData)
{
    return DocumentAnswer(LocationLine(), viewData, [&](ControlUIService& ui) {
        return ui.GetViewData(GetDataSetMemoryId(dataSetKind), Text(controlList).str());
    });
}

HRESULT CDTMCoreImpl::GetParameterDescription(LONG dataSetKind, LONG parameterId, LONG* valueType, BSTR* description)
{
    if (!valueType) return E_POINTER;
    return DocumentAnswer(LocationLine(), description, [&](ControlUIService& ui) {
        std::int32_t type = 5;
        std::wstring document = ui.GetParameterDescription(GetDataSetMemoryId(dataSetKind), parameterId, type);
        *valueType = type;
        return document;
    });
}

HRESULT CDTMCoreImpl::GetControlLayoutDescription(BSTR progId, LONG dataSetKind, LONG viewId, BSTR* layout)
{
    return DocumentAnswer(LocationLine(), layout, [&](ControlUIService& ui) {
        return ui.GetViewLayoutDescription(GetUserInfo(), Text(progId).str(), GetDataSetMemoryId(dataSetKind), viewId);
    });
}

HRESULT CDTMCoreImpl::GetFunctionIdOfCall(BSTR functionCall, LONG* dataSetKind)
{
    if (!dataSetKind) return E_POINTER;
    if (!HasRegisteredControl()) return E_FAIL;
    try {
        CNamespaceManager namespaces;
        namespaces.AddNamespace(L"func", L"x-schema:DTMFunctionsSchema.xml");
        XmlDocument document = GetXMLLoader()->LoadFromString(Text(functionCall), false, &namespaces);
        const _bstr_t id = CXMLUtilities::GetNodeValue(document, L"//@func:functionId", false);
        switch (CConversions::to_long(id, 10)) {
        case 3: *dataSetKind = 2; break;
        case 2: *dataSetKind = 1; break;
        default: break;
        }
        return S_OK;
    } catch (...) {
        LogCaught();
        return E_FAIL;
    }
}

// ---- Setting values ---------------------------------------------------------------------------

HRESULT CDTMCoreImpl::SetEngineeringValue(LONG dataSetKind, LONG parameterId, BSTR value, BSTR* error)
{
    if (!HasRegisteredControl()) return E_FAIL;
    ControlUIService* ui = GetControlUIService();
    if (!ui) return E_FAIL;
    try {
        // An online value the user sets is on its way to the device: the store keeps it against
        // device reads until its write is done.
        const LONG storeId = GetDataSetMemoryId(dataSetKind);
        const std::wstring text = storeId == kOnlineStore
                                      ? ui->SetValueToWrite(storeId, parameterId, Text(value).str())
                                      : ui->SetEngineeringValue(storeId, parameterId, Text(value).str());
        if (error) *error = _bstr_t(text.c_str()).copy();
        RefreshOfflineViewStates(dataSetKind);
        return S_OK;
    } catch (...) {
        LogCaught();
        return E_FAIL;
    }
}

void CDTMCoreImpl::RefreshOfflineViewStates(LONG dataSetKind)
{
    ControlUIService* ui = GetControlUIService();
    if (GetDataSetMemoryId(dataSetKind) != kOfflineStore || !ui || !ui->HasMenus()) return;
    const _bstr_t states = ui->GetApplicationViewStates(kOfflineStore, ControlProgId::kOffline).c_str();
    if (CUIManager* controls = GetUIManager())
        controls->Notify(ControlProgId::kOffline, NotificationId::ViewStates, states);
    std::lock_guard<std::mutex> lock(m_sessionLock);
    m_lastViewStates = states;
}

// ---- Single-parameter reads and writes --------------------------------------------------------

void CDTMCoreImpl::InvalidateOnlineValue(std::int32_t parameterId)
{
    IParameters* stores = GetParameterStores();
    if (!stores) return;
    IVirtualMemory* online = stores->GetVirtualMemory(kOnlineStore);
    {
        CAutoLock lock(stores->GetLock());
        CPrimitiveParameter* parameter = online->FindPrimitiveParameter(parameterId);
        if (!parameter) return;
        parameter->SetValueValid(false);
    }
    online->NotifyParameterChanged(NotificationId::ParameterNotice, parameterId);
}

// The device's answer to a write of its address is its word on the address, even when it equals
// the value sent: taken as not valid until then, the online value is received anew with the
// answer, and the DTM's address follows it (FollowDeviceAddress).
void CDTMCoreImpl::AwaitDeviceAddress()
{
    WithOnlineStore(
        [](IVirtualMemory& online) { online.GetPrimitiveParameter(kPollingAddressParameter)->SetValueValid(false); });
}

// After the write, whatever its end, the online address is the DTM's own again: the device's new
// one when it took it, else the one the DTM still reaches it at.
void CDTMCoreImpl::ShowOwnAddressOnline()
{
    try {
        LinkSlaveAddressWithDeviceModel();
        WithOnlineStore([](IVirtualMemory& online) {
            online.GetPrimitiveParameter(kPollingAddressParameter)->SetValueValid(true);
        });
        if (IParameters* stores = GetParameterStores())
            stores->GetVirtualMemory(kOnlineStore)->NotifyParameterChanged(NotificationId::ParameterNotice, kPollingAddressParameter);
    } catch (...) {
        LogCaught();
    }
}

void CDTMCoreImpl::InvalidateReadCommand(std::int32_t parameterId)
{
    CHARTDeviceModel* model = GetDeviceModel();
    ICommunicationOptimizer* optimizer = model ? OptimizerOf(model->GetCommunicationService()) : nullptr;
    std::vector<std::int32_t> ids;
    if (optimizer) ids = optimizer->GetReadCommandParameters(parameterId);
    if (ids.empty()) ids.push_back(parameterId);
    for (const std::int32_t id : ids) InvalidateOnlineValue(id);
}

HRESULT CDTMCoreImpl::RequestParameterRead(LONG dataSetKind, BSTR controlKey, LONG parameterId, VARIANT_BOOL urgent,
                                           VARIANT_BOOL* queued)
{
    if (!queued) return E_POINTER;
    *queued = VARIANT_FALSE;
    CHARTDeviceModel* model = GetDeviceModel();
    if (!model || !HasRegisteredControl()) return S_OK;
    try {
        IParameters* stores = model->GetParameters();
        IVirtualMemory* online = stores->GetVirtualMemory(kOnlineStore);
        bool readable = false;
        {
            CAutoLock lock(stores->GetLock());
            const CParameterBase* parameter = online->LookupParameter(parameterId);
            readable = parameter && parameter->GetKind() != EImage && parameter->GetReadFromDevice();
        }
        if (!readable) return S_OK;
        ReleaseUnwrittenValue(parameterId);
        if (GetState() != DTMState::Online) {
            InvalidateOnlineValue(parameterId);
            return S_OK;
        }
        auto request = std::make_unique<CommandRequest>(CommandRequest::EditCommand, dataSetKind, EditRead,
                                                        CConversions::to_string(static_cast<ULONG>(parameterId)),
                                                        Text(controlKey), L"");
        const AskedRead asked = QueueReadIfNeeded(parameterId, [&] {
            // Set before the worker can take the request, whose preparation clears it.
            const bool pending = SetOnlineRequest(true);
            const bool taken = QueueRequest(std::move(request), urgent == VARIANT_TRUE);
            if (!taken) SetOnlineRequest(pending);
            return taken;
        });
        if (!asked.taken && (asked.needed || !DTMState::IsCommunicationSet(GetState())))
            InvalidateReadCommand(parameterId);
        if (asked.taken) *queued = VARIANT_TRUE;
    } catch (...) {
        LogCaught();
    }
    return S_OK;
}

HRESULT CDTMCoreImpl::RequestParameterWrite(LONG dataSetKind, BSTR controlKey, LONG parameterId, VARIANT_BOOL urgent,
                                            VARIANT_BOOL* queued)
{
    if (!queued) return E_POINTER;
    *queued = VARIANT_FALSE;
    CHARTDeviceModel* model = GetDeviceModel();
    if (!model || !HasRegisteredControl()) return S_OK;
    try {
        IParameters* stores = model->GetParameters();
        bool fromDevice = false;
        {
            CAutoLock lock(stores->GetLock());
            const CParameterBase* parameter = stores->GetVirtualMemory(kOnlineStore)->LookupParameter(parameterId);
            // The polling address is the one online value the DTM does not read but takes from
            // its own bus address; written, it moves the device, and the DTM's address follows
            // the device's answer.
            fromDevice = parameter && (parameter->GetReadFromDevice() || parameterId == kPollingAddressParameter);
        }
        if (!fromDevice) return S_OK;
        DropQueuedReads(parameterId);
        HoldForWrite(parameterId);
        const bool taken =
            QueueRequest(std::make_unique<CommandRequest>(CommandRequest::EditCommand, dataSetKind, EditWrite,
                                                          CConversions::to_string(static_cast<ULONG>(parameterId)),
                                                          Text(controlKey), L""),
                         urgent == VARIANT_TRUE);
        if (taken)
            *queued = VARIANT_TRUE;
        else
            ReleaseUnwrittenValue(parameterId);
    } catch (...) {
        LogCaught();
    }
    return S_OK;
}

HRESULT CDTMCoreImpl::CancelParameterReads(BSTR controlKey, VARIANT_BOOL allControls, VARIANT_BOOL* done)
{
    return CancelParameterRequests(EditRead, controlKey, allControls, done);
}

HRESULT CDTMCoreImpl::CancelParameterWrites(BSTR controlKey, VARIANT_BOOL allControls, VARIANT_BOOL* done)
{
    return CancelParameterRequests(EditWrite, controlKey, allControls, done);
}

HRESULT CDTMCoreImpl::CancelParameterRequests(std::int32_t code, BSTR controlKey, VARIANT_BOOL allControls,
                                              VARIANT_BOOL* done)
{
    if (!done) return E_POINTER;
    *done = VARIANT_FALSE;
    if (!HasRegisteredControl()) return S_OK;
    if (m_workerQueue.IsStarted()) {
        RemoveEditRequests(CManageEditSessionPredicate(code, Text(controlKey), allControls == VARIANT_TRUE));
        ForgetControlReads();
    }
    *done = VARIANT_TRUE;
    return S_OK;
}

// ---- Edit sessions on the frame's thread ------------------------------------------------------

HRESULT CDTMCoreImpl::_ManageEditSession(LONG dataSetKind, LONG editCode, BSTR text, VARIANT_BOOL* answer)
{
    const LocationLine location;
    if (!answer) return E_POINTER;
    *answer = VARIANT_FALSE;
    if (!HasRegisteredControl() || !GetDeviceModel()) return S_OK;
    if (m_shuttingDown) {
        GetLogger()->Log(LOG_LEVEL_LIBRARY_TRACE, LogContext(), location.At().Format(),
                         L"CDTMCoreImpl::_ManageEditSession - shutting down!!!", L"");
        return S_OK;
    }
    try {
        StartWorker();
    } catch (...) {
        LogCaught(location);
        return S_OK;
    }
    const _bstr_t data = Text(text);
    bool answered = false;
    try {
        switch (editCode) {
        case EditCancel:
            if (CStringUtilities::Compare(data, L"CancelConsistencyUpload", false)) {
                IOnlineConsistencyService* consistency = GetDeviceModel()->GetOnlineConsistencyService();
                if (!consistency) return S_OK;
                std::lock_guard<std::mutex> lock(m_sessionLock);
                if (m_onlineRequest) {
                    consistency->Abort();
                    m_identityCheckState = NotChecked;
                    m_onlineRequest = false;
                }
                return S_OK;
            }
            break;
        case EditAskApplyOnClose:
            AskApplyOnClose(dataSetKind);
            *answer = VARIANT_TRUE;
            return S_OK;
        case EditApply: ApplyDataSetChanges(dataSetKind); return S_OK;
        case EditDiscard: DiscardDataSetChanges(dataSetKind); return S_OK;
        case EditApplyValue: ApplyValueFromView(data); return S_OK;
        case EditRefreshViewStates:
            CConversions::to_unsigned_long(data);
            RefreshOfflineViewStates(dataSetKind);
            return S_OK;
        default: break;
        }
        answered = QueueEditCommand(dataSetKind, editCode, data);
    } catch (...) {
        LogCaught(location);
        *answer = answered ? VARIANT_TRUE : VARIANT_FALSE;
        return E_FAIL;
    }
    *answer = answered ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

bool CDTMCoreImpl::QueueEditCommand(LONG dataSetKind, LONG code, const _bstr_t& text)
{
    if (m_workerQueue.Size() >= m_maxNumberOfWorkerQueueItems) {
        // The control learns of the full queue from the answer; the log keeps why.
        GetLogger()->Log(LOG_LEVEL_WARNING, LogContext(), CurrentLocation(), L"The worker queue is full",
                         CConversions::to_string(static_cast<ULONG>(code)));
        return false;
    }
    auto request = std::make_unique<CommandRequest>(CommandRequest::EditCommand, dataSetKind, code, text, L"", L"");
    const bool online = IsOnlineDataSet(dataSetKind);
    if (online && code == EditCancelReads) {
        m_workerQueue.RemoveIf(CManageEditSessionPredicate(EditRead));
        ForgetControlReads();
        return true;
    }
    if (online && code == EditCancelWrites) {
        RemoveEditRequests(CManageEditSessionPredicate(EditWrite));
        return true;
    }
    // A read, write, print or other command is taken even when the worker's queue refuses it.
    switch (code) {
    case EditWrite: QueueEditWrite(std::move(request), ParameterIdOf(text)); return true;
    case EditRead: QueueEditRead(std::move(request), ParameterIdOf(text)); return true;
    case EditPrint: QueueRequest(std::move(request), true); return true;
    case EditPrepareOnline: QueuePrepareOnline(std::move(request)); return true;
    case EditPreEditActions: return HasPreEditAction(dataSetKind, text) && QueueEditAction(std::move(request));
    case EditPostEditAction: return HasPostEditAction(dataSetKind, text) && QueueEditAction(std::move(request));
    default: QueueRequest(std::move(request), false); return true;
    }
}

std::int32_t CDTMCoreImpl::ParameterIdOf(const _bstr_t& text)
{
    return static_cast<std::int32_t>(CConversions::to_unsigned_long(text));
}

void CDTMCoreImpl::QueueEditWrite(std::unique_ptr<CommandRequest> request, std::int32_t parameterId)
{
    DropQueuedReads(parameterId);
    HoldForWrite(parameterId);
    if (!QueueRequest(std::move(request), true)) ReleaseUnwrittenValue(parameterId);
}

void CDTMCoreImpl::RemoveEditRequests(const Threading::CPredicateBase<CommandRequest>& predicate)
{
    const WriteRecordingPredicate removed(predicate);
    m_workerQueue.RemoveIf(removed);
    // A value whose write is gone will not reach the device: the device's value may replace it.
    // The control that asked for the write is told it ended.
    for (const auto& [text, key] : removed.writes) {
        try {
            ReleaseUnwrittenValue(ParameterIdOf(text));
            TellWriteEnded(ParameterIdOf(text), key);
        } catch (...) {
            LogCaught();
        }
    }
}

// ---- A user's online value on its way to the device --------------------------------------------
//
// The store marks the value the user set until its write sends it, so that a device read the
// worker had already started (its queued reads are dropped with DropQueuedReads), or the online
// preparation before the write, does not put the device's old value over it; the write would
// otherwise send the old value back. The mark goes as the write sends the value, when a write
// ends without sending it, and when no write of it is left to come.

void CDTMCoreImpl::WithOnlineStore(const std::function<void(IVirtualMemory&)>& use)
{
    IParameters* stores = GetParameterStores();
    if (!stores) return;
    IVirtualMemory* online = stores->GetVirtualMemory(kOnlineStore);
    CAutoLock lock(stores->GetLock());
    use(*online);
}

void CDTMCoreImpl::HoldForWrite(std::int32_t parameterId)
{
    // A write asked for without a value set first sends the store's value: that is kept too. The
    // mark comes before the write is queued: the worker may take the write at once, and a mark
    // set after it had sent the value would keep the device's answer out.
    WithOnlineStore([&](IVirtualMemory& online) {
        if (online.GetPendingWrite(parameterId) == 0) online.MarkPendingWrite(parameterId);
    });
}

void CDTMCoreImpl::ReleaseUnwrittenValue(std::int32_t parameterId)
{
    const CParameterRequestPredicate write(EditWrite, static_cast<unsigned long>(parameterId));
    if (m_workerQueue.IsStarted() && m_workerQueue.AnyOf(write)) return;
    WithOnlineStore([&](IVirtualMemory& online) { online.ClearPendingWrite(parameterId, 0); });
}

void CDTMCoreImpl::ReleaseSentValue(std::int32_t parameterId)
{
    // The write sends the value the store holds now, and the device's answer to it (change code
    // 100, which the controls wait for) is what the device took; a value set after this point
    // marks itself anew.
    WithOnlineStore([&](IVirtualMemory& online) { online.ClearPendingWrite(parameterId, 0); });
}

std::uint32_t CDTMCoreImpl::GetPendingWrite(std::int32_t parameterId)
{
    std::uint32_t mark = 0;
    WithOnlineStore([&](IVirtualMemory& online) { mark = online.GetPendingWrite(parameterId); });
    return mark;
}

void CDTMCoreImpl::EndPendingWrite(std::int32_t parameterId, std::uint32_t mark)
{
    try {
        WithOnlineStore([&](IVirtualMemory& online) { online.ClearPendingWrite(parameterId, mark); });
        // A read that ran while the value waited counted the parameter as read: the next read
        // asked for goes to the device again.
        if (ICommunicationOptimizer* optimizer = OptimizerOf(GetDeviceModel()->GetCommunicationService()))
            optimizer->ForgetParameter(parameterId);
    } catch (...) {
        LogCaught();
    }
}

void CDTMCoreImpl::DropQueuedReads(std::int32_t parameterId)
{
    // A read still queued for the parameter would bring back the device's old value and put it
    // into the store over the user's new one before the write sends it: the change would be lost
    // without a word. The write's own answer, and any read asked for after it, show the result.
    if (m_workerQueue.IsStarted())
        m_workerQueue.RemoveIf(CParameterRequestPredicate(EditRead, static_cast<unsigned long>(parameterId)));
    if (ICommunicationOptimizer* optimizer = OptimizerOf(GetDeviceModel()->GetCommunicationService()))
        optimizer->ForgetParameter(parameterId);
}

void CDTMCoreImpl::QueueEditRead(std::unique_ptr<CommandRequest> request, std::int32_t parameterId)
{
    ReleaseUnwrittenValue(parameterId);
    QueueReadIfNeeded(parameterId, [&] { return QueueRequest(std::move(request), false); });
}

CDTMCoreImpl::AskedRead CDTMCoreImpl::QueueReadIfNeeded(std::int32_t parameterId, const std::function<bool()>& queue)
{
    ICommunication* communication = GetDeviceModel()->GetCommunicationService();
    ICommunicationOptimizer* optimizer = OptimizerOf(communication);
    ServiceLock lock(communication);
    AskedRead asked;
    asked.needed = !optimizer || optimizer->IsReadNeeded(parameterId);
    // The read command's parameters, when the optimizer's record may hold a held request's marks.
    std::vector<std::int32_t> carried;
    bool forgotten = false;
    {
        std::lock_guard<std::mutex> guard(m_askedReadsLock);
        forgotten = m_readsForgottenWhileServing;
    }
    if (optimizer && forgotten) {
        carried = optimizer->GetReadCommandParameters(parameterId);
        if (carried.empty()) carried.push_back(parameterId);
        std::lock_guard<std::mutex> guard(m_askedReadsLock);
        asked.needed = asked.needed || std::any_of(carried.begin(), carried.end(), [&](std::int32_t id) {
                           return m_readsAskedSinceForgetting.count(id) == 0;
                       });
    }
    if (!asked.needed) return asked;
    asked.taken = queue();
    if (!optimizer) return asked;
    // A read the worker never gets must not count as done.
    if (!asked.taken) {
        optimizer->ForgetParameter(parameterId);
        return asked;
    }
    optimizer->SetParameterRead(parameterId);
    std::lock_guard<std::mutex> guard(m_askedReadsLock);
    if (m_readsForgottenWhileServing) m_readsAskedSinceForgetting.insert(carried.begin(), carried.end());
    return asked;
}

void CDTMCoreImpl::ForgetControlReads()
{
    // The request the worker serves is told before the reset: a read it records after the reset
    // is then dropped again when the request ends (EndServingRequest). Told after, a request that
    // marked a read and ended in between would leave the mark, and the control's next read of it
    // would be refused as done.
    {
        std::lock_guard<std::mutex> guard(m_askedReadsLock);
        if (m_servingRequest) {
            m_readsForgottenWhileServing = true;
            m_readsAskedSinceForgetting.clear();
        }
    }
    ResetReadOptimizer();
}

void CDTMCoreImpl::BeginServingRequest()
{
    std::lock_guard<std::mutex> guard(m_askedReadsLock);
    m_servingRequest = true;
}

void CDTMCoreImpl::EndServingRequest()
{
    CHARTDeviceModel* model = GetDeviceModel();
    ICommunication* communication = model ? model->GetCommunicationService() : nullptr;
    ServiceLock lock(communication);
    std::lock_guard<std::mutex> guard(m_askedReadsLock);
    m_servingRequest = false;
    if (!m_readsForgottenWhileServing) return;
    m_readsForgottenWhileServing = false;
    // What the request marked after the forgetting goes; the reads asked since stay recorded.
    if (ICommunicationOptimizer* optimizer = OptimizerOf(communication)) {
        optimizer->Reset();
        for (const std::int32_t id : m_readsAskedSinceForgetting) optimizer->SetParameterRead(id);
    }
    m_readsAskedSinceForgetting.clear();
}

void CDTMCoreImpl::QueuePrepareOnline(std::unique_ptr<CommandRequest> request)
{
    ForgetControlReads();
    const bool pending = SetOnlineRequest(true);
    if (!QueueRequest(std::move(request), true)) SetOnlineRequest(pending);
}

bool CDTMCoreImpl::HasPreEditAction(LONG dataSetKind, const _bstr_t& viewText)
{
    ControlUIService* ui = GetControlUIService();
    if (!ui) return false;
    XmlDocument viewData = GetXMLLoader()->LoadFromString(
        ui->GetViewData(GetDataSetMemoryId(dataSetKind), viewText.str()).c_str(), false, GetNullNamespaceManager());
    return CXMLUtilities::GetAttributeValue(viewData, L"ViewData", L"preEditActionFlag", false) == _bstr_t(L"1");
}

bool CDTMCoreImpl::HasPostEditAction(LONG dataSetKind, const _bstr_t& parameterText)
{
    ControlUIService* ui = GetControlUIService();
    return ui && ui->HasPostEditAction(GetDataSetMemoryId(dataSetKind),
                                       static_cast<std::int32_t>(CConversions::to_long(parameterText, 10)));
}

bool CDTMCoreImpl::QueueEditAction(std::unique_ptr<CommandRequest> request)
{
    // The controls show the edit-action page until the action's end (notification 1601).
    SendEditActionPage();
    if (QueueRequest(std::move(request), false)) return true;
    // Not queued: nothing would end the page, so it ends here.
    if (CUIManager* controls = GetUIManager()) controls->NotifyAll(NotificationId::EditActionFinished, L"");
    return false;
}

void CDTMCoreImpl::SendEditActionPage()
{
    if (CUIManager* controls = GetUIManager())
        controls->NotifyAll(NotificationId::EditActionPage, CEditActionPage::Build().c_str());
}

void CDTMCoreImpl::ApplyDataSetChanges(LONG dataSetKind)
{
    if (dataSetKind != 1) return;
    IParameters* stores = GetParameterStores();
    if (!stores) return;
    IVirtualMemory* offline = stores->GetVirtualMemory(kOfflineStore);
    IParameterBufferAdministration* administration = offline->GetAdministration();
    if (!administration) return;
    bool tagChanged = false;
    bool changed = false;
    {
        CAutoLock lock(stores->GetLock());
        CPrimitiveParameter* tag = offline->FindPrimitiveParameter(kTagParameter);
        if (tag) {
            const std::vector<std::int32_t> modified = offline->GetModifiedParameterIds();
            tagChanged = std::find(modified.begin(), modified.end(), kTagParameter) != modified.end();
        }
        changed = administration->IsModified();
        administration->Apply();
    }
    if (tagChanged) {
        m_tag.Update(StoreTagText(kOfflineStore));
        SignalParameterChanged();
    }
    if (!changed) return;
    SetDataSetState(1);
    CPersistenceManager* persistence = GetPersistenceManager();
    if (!persistence) return;
    persistence->SetDirty();
    // The frame's stream takes the new data only under its data-set lock: taken for the
    // publish unless a control already holds it.
    if (!persistence->LockDataSet()) return;
    try {
        persistence->Publish(true, true);
    } catch (...) {
        persistence->UnlockDataSet();
        throw;
    }
    persistence->UnlockDataSet();
}

void CDTMCoreImpl::DiscardDataSetChanges(LONG dataSetKind)
{
    IParameters* stores = GetParameterStores();
    if (!stores) return;
    IVirtualMemory* store = stores->GetVirtualMemory(GetDataSetMemoryId(dataSetKind));
    IParameterBufferAdministration* administration = store->GetAdministration();
    if (!administration) return;
    CAutoLock lock(stores->GetLock());
    administration->RemakeCopy();
}

void CDTMCoreImpl::AskApplyOnClose(LONG dataSetKind)
{
    if (dataSetKind != 1) return;
    try {
        IParameters* stores = GetParameterStores();
        IParameterBufferAdministration* administration =
            stores ? stores->GetVirtualMemory(kOfflineStore)->GetAdministration() : nullptr;
        if (!administration) return;
        bool modified = false;
        {
            CAutoLock lock(stores->GetLock());
            modified = administration->IsModified();
        }
        if (!modified) return;
        const MessageAnswer choice =
            AskUser(MessageType::Question, GetLanguageText(L"OFFLINEUI_MSGBOX_TITLE"),
                    GetLanguageText(L"OFFLINEUI_ASK_USER_CLOSE_UI_V11"), MessageButtons::YesNo, DefaultButton::No);
        if (choice == MessageAnswer::Yes)
            ApplyDataSetChanges(dataSetKind);
        else
            DiscardDataSetChanges(dataSetKind);
    } catch (...) {
        // The control closes either way.
    }
}

bool CDTMCoreImpl::ApplyValueFromView(const _bstr_t& applyData)
{
    try {
        XmlDocument document = GetXMLLoader()->LoadFromString(applyData, false, GetNullNamespaceManager());
        XmlNode element = document.selectSingleNode(L"//ApplyData");
        if (!element) return false;
        const auto id = static_cast<LONG>(
            CConversions::to_unsigned_long(CXMLUtilities::GetAttributeValue(element, L".", L"parameterId", true)));
        const _bstr_t value = CXMLUtilities::GetAttributeValue(element, L".", L"newValue", true);
        BSTR error = nullptr;
        const HRESULT hr = SetEngineeringValue(1, id, value.GetBSTR(), &error);
        const _bstr_t errorText(error, false);
        if (hr != S_OK || errorText.length()) return false;
        ApplyDataSetChanges(1);
        return true;
    } catch (...) {
        LogCaught();
        return false;
    }
}

// ---- Edit sessions on the worker --------------------------------------------------------------

void CDTMCoreImpl::ExecuteEditSession(CommandRequest* request)
{
    if (!request || request->code != EditWrite) {
        RunEditSession(request);
        return;
    }
    // Once the write has ended (carried out, failed or dropped), the value it was for waits no
    // longer; a value set meanwhile keeps its own mark.
    std::int32_t parameterId = 0;
    std::uint32_t mark = 0;
    try {
        parameterId = ParameterIdOf(request->data);
        mark = GetPendingWrite(parameterId);
    } catch (...) {
        RunEditSession(request);
        return;
    }
    m_runningWriteKey = request->key;
    m_runningWriteEndTold = false;
    RunEditSession(request);
    // A write dropped on the way (the DTM no longer connected, a failure before its exchange)
    // ends too: a control waits for every write it asked for.
    TellRunningWriteEnded(parameterId);
    EndPendingWrite(parameterId, mark);
}

void CDTMCoreImpl::RunEditSession(CommandRequest* request)
{
    CHARTDeviceModel* model = GetDeviceModel();
    if (!model || !request) return;
    const LONG code = request->code;
    const LONG kind = request->kind;
    const _bstr_t text = request->data;
    const bool online = IsOnlineDataSet(kind);
    try {
        const bool communicationSet = DTMState::IsCommunicationSet(GetState());
        if (code == EditMessage) return;  // for a service this device model does not have
        if (code == EditPrepareOnline) {
            if (online) PrepareOnlineAccess();
            return;
        }
        if (code == EditCancel) return;
        if (online && communicationSet) {
            if (code == EditPreEditActions) RunPreEditActions(kind, text);
            if (code == EditPostEditAction)
                RunPostEditAction(kind, static_cast<std::int32_t>(CConversions::to_unsigned_long(text)));
            ExecuteManageEditSessionFromOnlineView(code, text);
            return;
        }
        if (online) {
            if (code == EditPrint) RequestPrinting(text);
            return;
        }
        if (code == EditPrint) RequestPrinting(text);
        if (code == EditDocumentation) RegisterDocumentation(text);
    } catch (...) {
        ReportEditFailure(code, text);
    }
}

bool CDTMCoreImpl::ExecuteManageEditSessionFromOnlineView(LONG code, const _bstr_t& text)
{
    if (code == EditCancel) return true;
    if (code == EditPrint) {
        RequestPrinting(text);
        return true;
    }
    PrepareOnlineAccess();
    if (m_identityCheckState != IdentityConfirmed) {
        // The read the control waits for will not come: its values are not current.
        if (code == EditRead) InvalidateReadCommand(static_cast<std::int32_t>(CConversions::to_unsigned_long(text)));
        if (code == EditWrite) TellRunningWriteEnded(static_cast<std::int32_t>(CConversions::to_unsigned_long(text)));
        return false;
    }
    ICommunication* communication = GetDeviceModel()->GetCommunicationService();
    if (code == EditRead || code == EditWrite) {
        if (!communication) return false;
        const auto id = static_cast<std::int32_t>(CConversions::to_unsigned_long(text));
        const bool addressWrite = code == EditWrite && id == kPollingAddressParameter;
        try {
            if (code == EditWrite) ReleaseSentValue(id);
            if (addressWrite) AwaitDeviceAddress();
            CCommunicationRequest exchange(code == EditRead ? ECommunicationRead : ECommunicationWrite, id, L"");
            communication->HandleCommunicationRequest(&exchange);
            if (code == EditWrite) SetDataSetState(1);
        } catch (...) {
            ReportEditFailure(code, text);
        }
        if (addressWrite) ShowOwnAddressOnline();
        if (code == EditWrite) {
            auto* service = dynamic_cast<CHARTCommunicationService*>(communication);
            TellRunningWriteEnded(id,
                                  service && service->GetUnknownRefusal() ? &*service->GetUnknownRefusal() : nullptr);
        }
        return true;
    }
    if (code == EditRunCommand) return ExecuteCommandIdentifierRequest(code, text);
    return HandleOtherEditCode(code, text);
}

void CDTMCoreImpl::TellRunningWriteEnded(std::int32_t parameterId, const CDeviceAnswer* unknown)
{
    if (std::exchange(m_runningWriteEndTold, true)) return;
    TellWriteEnded(parameterId, m_runningWriteKey, unknown);
}

void CDTMCoreImpl::TellWriteEnded(std::int32_t parameterId, const _bstr_t& key, const CDeviceAnswer* unknown)
{
    try {
        std::wstring command;
        CHARTDeviceModel* model = GetDeviceModel();
        auto* commands = model ? dynamic_cast<ICommandBasedCommunication*>(model->GetCommunicationService()) : nullptr;
        const CCommandSelector* selector = commands ? commands->GetCommandSelector() : nullptr;
        if (selector && selector->HasWriteCommand(parameterId))
            command = std::to_wstring(selector->GetCommandIdentifierForParameter(parameterId, true).GetCommandNumber());
        XmlDocument document = GetXMLLoader()->LoadFromString(L"<WriteEnded/>", false, GetNullNamespaceManager());
        XmlNode notice = document.documentElement();
        notice.setAttribute(L"parameterId", _variant_t(std::to_wstring(parameterId).c_str()));
        notice.setAttribute(L"commandNumber", _variant_t(command.c_str()));
        // No notification 551 names an answer no table defines: the DTM's judgment of it comes here.
        if (unknown) {
            notice.setAttribute(L"undefinedCodeCommand",
                                _variant_t(std::to_wstring(unknown->GetCommandNumber()).c_str()));
            notice.setAttribute(L"undefinedCode", _variant_t(std::to_wstring(unknown->GetCode()).c_str()));
            notice.setAttribute(L"undefinedCodeCarriedOut", _variant_t(unknown->IsCarriedOut() ? L"1" : L"0"));
        }
        // Each control knows its own writes by the key it asked for them under.
        notice.setAttribute(L"controlKey", _variant_t(key));
        if (CUIManager* controls = GetUIManager())
            controls->NotifyAll(NotificationId::WriteEnded, notice.xml().c_str());
    } catch (...) {
        LogCaught();
    }
}

bool CDTMCoreImpl::ExecuteCommandIdentifierRequest(LONG code, const _bstr_t& text)
{
    ICommunication* communication = GetDeviceModel()->GetCommunicationService();
    if (!communication) return false;
    try {
        // The service runs only commands of its table whose parameters' handling allows it.
        CCommunicationRequest exchange(ECommunicationExecuteCommand, text, L"");
        communication->HandleCommunicationRequest(&exchange);
    } catch (...) {
        ReportEditFailure(code, text);
    }
    return true;
}

bool CDTMCoreImpl::HandleOtherEditCode(LONG, const _bstr_t&) { return false; }

void CDTMCoreImpl::ReportEditFailure(LONG code, const _bstr_t& text)
{
    LogCaught();
    try {
        if (code == EditRead || code == EditWrite) {
            // The control shows the value as not current (change code 100) until it is read again.
            InvalidateOnlineValue(static_cast<std::int32_t>(CConversions::to_unsigned_long(text)));
        } else {
            const CBaseException failure = ConvertCurrentException(CurrentLocation());
            // A command the device refused is told in the device's own words.
            const std::wstring refusal = DeviceRefusalOf(failure);
            SignalError(refusal.empty() ? failure.GetDescription() : _bstr_t(refusal.c_str()));
        }
    } catch (...) {
        LogCaught();
    }
}

void CDTMCoreImpl::RunPreEditActions(LONG dataSetKind, const _bstr_t& controlList)
{
    RunEditAction(true, [&](ControlUIService& ui) {
        ui.ExecutePreEditActions(GetDataSetMemoryId(dataSetKind), controlList.str());
    });
}

void CDTMCoreImpl::RunPostEditAction(LONG dataSetKind, std::int32_t parameterId)
{
    RunEditAction(
        false, [&](ControlUIService& ui) { ui.ExecutePostEditAction(GetDataSetMemoryId(dataSetKind), parameterId); });
}

void CDTMCoreImpl::RunEditAction(bool preEdit, const std::function<void(ControlUIService&)>& action)
{
    CHARTDeviceModel* model = GetDeviceModel();
    IIdentificationService* identification = model ? model->GetIdentificationService() : nullptr;
    try {
        if (identification && identification->IsExpectedDeviceTypeConnected()) {
            if (ControlUIService* ui = GetControlUIService()) action(*ui);
        } else {
            SignalError(
                GetLanguageText(preEdit ? L"PREEDIT_ACTION_DEVICE_DISCONNECT" : L"POSTEDIT_ACTION_DEVICE_DISCONNECT"));
        }
    } catch (...) {
        ReportEditFailure(preEdit ? EditPreEditActions : EditPostEditAction, L"");
    }
    if (CUIManager* controls = GetUIManager()) controls->NotifyAll(NotificationId::EditActionFinished, L"");
}

void CDTMCoreImpl::RequestPrinting(const _bstr_t& functionId)
{
    RequestPrinting(CConversions::to_long(functionId, 10));
}

void CDTMCoreImpl::RequestPrinting(LONG functionId)
{
    // The documentation service asks the frame to print a printable function; the frame then
    // asks for its documentation with the function call.
    CHARTDeviceModel* model = UseDeviceModel();
    if (IDocumentationService* documentation = model ? model->GetDocumentationService() : nullptr)
        documentation->RequestPrinting(functionId);
}

void CDTMCoreImpl::RegisterDocumentation(const _bstr_t& userDocumentation)
{
    IDocumentationService* documentation = GetDeviceModel()->GetDocumentationService();
    if (!documentation) return;
    XmlDocument document = GetXMLLoader()->LoadFromString(userDocumentation, false, GetNullNamespaceManager());
    const _bstr_t functionId = CXMLUtilities::GetAttributeValue(document, L"//UserDocumentation", L"functionId", false);
    XmlNode data = document.selectSingleNode(L"//UserDocumentation/DocumentationData");
    if (!data) return;
    documentation->RegisterFunctionDocumentation(CConversions::to_unsigned_long(functionId), data.xml());
}

// ---- User messages and questions ----------------------------------------------------------------

HRESULT CDTMCoreImpl::ShowUserMessage(LONG messageType, BSTR title, BSTR text)
{
    if (!HasRegisteredControl()) return E_FAIL;
    try {
        CUserDialog(this).ShowDialog(static_cast<MessageType>(messageType), Text(title), Text(text));
    } catch (...) {
        LogCaught();
        return E_FAIL;
    }
    return S_OK;
}

// The codes arrive as their numbers; one outside its type makes no valid user message, which the
// dialog answers with "no button".
HRESULT CDTMCoreImpl::ShowUserQuestion(LONG messageType, BSTR title, BSTR text, LONG buttons, LONG defaultButton,
                                       LONG* answer)
{
    if (!answer) return E_POINTER;
    *answer = DialogCode(MessageAnswer::NoButton);
    if (!HasRegisteredControl()) return E_FAIL;
    *answer = DialogCode(AskUser(static_cast<MessageType>(messageType), Text(title), Text(text),
                                 static_cast<MessageButtons>(buttons), static_cast<DefaultButton>(defaultButton)));
    return S_OK;
}

MessageAnswer CDTMCoreImpl::AskUser(MessageType messageType, const _bstr_t& title, const _bstr_t& text,
                                    MessageButtons buttons, DefaultButton defaultButton)
{
    // The dialog answers NoButton after a failure, which it has logged.
    return CUserDialog(this).ShowDialog(messageType, title, text, buttons, defaultButton);
}

// ---- Observed parameters ----------------------------------------------------------------------

HRESULT CDTMCoreImpl::GetObserveUIParams(BSTR* parameters)
{
    if (!parameters) return E_POINTER;
    *parameters = nullptr;
    if (!HasRegisteredControl()) return E_FAIL;
    std::wstring document;
    try {
        CHARTDeviceModel* model = GetDeviceModel();
        IObserveService* observe = model ? model->GetObserveService() : nullptr;
        if (observe) document = observe->GetObserveUIParams();
    } catch (...) {
        LogCaught();
        document.clear();
    }
    return Answer(document.empty() ? std::wstring(kEmptyObserveParams) : document, parameters);
}
