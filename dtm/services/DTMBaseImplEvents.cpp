// The events of the service object towards the frame.
#include "dtm/interfaces/NotificationIds.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "dtm/runtime/logging/Logger.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "dtm/runtime/threading/OutgoingCalls.h"
#include "dtm/services/DTMBaseImpl.h"
#include "dtm/services/ServiceHandlers.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "platform/fdt/IDtmEvents.h"
#include "platform/xml/XmlNamedNodeMap.h"

namespace {

constexpr wchar_t kExplorerViewControl[] = L"WendoverUI.ExplorerView";
constexpr wchar_t kTopologyScanNamespace[] = L"x-schema:DTMTopologyScanSchema.xml";
constexpr wchar_t kEmptyTopologyScan[] =
    L"<?xml version='1.0'?>\t\t\t\t\t\t\t\t<TopologyScan xmlns='x-schema:DTMTopologyScanSchema.xml' "
    L"xmlns:dtmInfo='x-schema:DTMInformationSchema.xml' xmlns:fdt='x-schema:FDTDataTypesSchema.xml' >"
    L"\t\t\t\t\t\t\t\t</TopologyScan>";
constexpr LONG kAllDataLoaded = 3;

// A C++ true would convert to 1, but VARIANT_TRUE is -1, and a receiver that compares with
// VARIANT_TRUE would take 1 for a no.
VARIANT_BOOL Bool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// Whether the document's root element is in the namespace or declares it.
bool DeclaresNamespace(const XmlDocument& document, const wchar_t* namespaceURI)
{
    const XmlNode root = document.documentElement();
    // A document without a root element has nothing to declare a namespace on.
    if (!root) return false;
    // Settles the usual case, such as kEmptyTopologyScan, whose default namespace is the
    // topology-scan one. The attribute loop is for roots that belong to another namespace or to
    // none.
    if (root.namespaceURI() == namespaceURI) return true;
    const XmlNamedNodeMap attributes = root.attributes();
    for (long i = 0; i < attributes.length(); ++i) {
        const XmlNode attribute = attributes.item(i);
        const std::wstring name = attribute.nodeName();
        // Accepts the default declaration as well as a prefixed one such as xmlns:fdt. The URI has
        // to match exactly, including case.
        if ((name == L"xmlns" || name.starts_with(L"xmlns:")) && attribute.text() == namespaceURI) return true;
    }
    return false;
}

// A text parses and is a topology-scan document; nothing is reported when it is not.
bool IsTopologyScan(const _bstr_t& response)
{
    // A response need not be XML that the loader accepts. A raise from it means "not a topology
    // scan" here, so that ScanResponse goes on to the frame's other interfaces instead of ending.
    try {
        return DeclaresNamespace(GetXMLLoader()->LoadFromString(response, false, GetNullNamespaceManager()),
                                 kTopologyScanNamespace);
    } catch (...) {
        return false;
    }
}

}  // namespace

void CDTMBaseImpl::MakeOutgoing(std::function<void()> call)
{
    // Without a shared owner the service object's owner keeps it for as long as its calls.
    Threading::COutgoingCalls::Make([owner = weak_from_this().lock(), call = std::move(call)] { call(); });
}

// The event's content is taken when it is signalled; the call waits for the thread's locks.
template <class Call>
void CDTMBaseImpl::RaiseDtmEvent(const LocationLine& operation, const wchar_t* failure, Call call)
{
    // Everything is captured by value, since the caller may have returned before the call is made.
    // The failure text is captured as a bare pointer, so it has to be a string literal or live as
    // long.
    MakeOutgoing([this, operation, failure, call] {
        // The events interface is fetched inside the queued call and not when the event is raised:
        // it then belongs to the thread that makes the call, and a frame let go of in the meantime
        // is not called.
        RunLogged(
            this, [&] { CallFrame(Adopt(GetDtmEvents()), operation, failure, call); },
            FixedLocation(L"", operation.Where()));
    });
}

void CDTMBaseImpl::SignalParameterChanged()
{
    // Read now, so that the event names the DTM as it was when signalled, even if SetSystemTag
    // runs before the call is made.
    _bstr_t tag = GetSystemTag();
    _bstr_t empty = L"";
    RaiseDtmEvent(FixedLocation(L"CDTMBaseImpl::SignalParameterChanged"), L"OnParameterChanged failed!",
                  [=](IDtmEvents* events) { return events->OnParameterChanged(tag.copy(false), empty.copy(false)); });
}

bool CDTMBaseImpl::SignalSaveRequest()
{
    bool accepted = false;
    // The caller waits for the answer, so this call cannot go through MakeOutgoing. The frame is
    // called at once, even while the calling thread holds a lock of the DTM.
    RunLogged(this, [&] {
        const ComPtr<IFdtContainer> container = Adopt(GetContainer());
        if (!container) return;
        _bstr_t tag = GetSystemTag();
        VARIANT_BOOL answer = VARIANT_FALSE;
        const HRESULT hr =
            CallFrame(container, FixedLocation(L"CDTMBaseImpl::SignalSaveRequest"), L"SaveRequest failed!",
                      [&](IFdtContainer* frame) { return frame->SaveRequest(tag.copy(false), &answer); });
        accepted = SUCCEEDED(hr) && answer == VARIANT_TRUE;
        // CallFrame has already logged a failing HRESULT. This entry is for the frame that
        // succeeds but says no, so each outcome gets one entry at most.
        if (SUCCEEDED(hr) && !accepted)
            RuntimeLog(LOG_LEVEL_ERROR, LogContextOf(this), FixedLocation(L"CDTMBaseImpl::SignalSaveRequest"),
                       L"SaveRequest was not accepted!", L"");
    });
    return accepted;
}

void CDTMBaseImpl::SignalFunctionChanged()
{
    _bstr_t tag = GetSystemTag();
    RaiseDtmEvent(LocationLine(), L"OnFunctionChanged failed!",
                  [=](IDtmEvents* events) { return events->OnFunctionChanged(tag.copy(false)); });
}

void CDTMBaseImpl::SignalFunctionFinished(const _bstr_t& invokeId, bool success)
{
    // Capturing a reference parameter with [=] copies the string it refers to, not the reference.
    // The closure therefore keeps its own invokeId after the caller's has gone.
    RaiseDtmEvent(LocationLine(), L"OnInvokedFunctionFinished failed!", [=](IDtmEvents* events) {
        return events->OnInvokedFunctionFinished(invokeId.copy(false), Bool(success));
    });
}

void CDTMBaseImpl::SingalApplicationClosed(const _bstr_t& invokeId)
{
    RaiseDtmEvent(FixedLocation(L"CDTMBaseImpl::SingalApplicationClosed"), L"OnApplicationClosed failed!",
                  [=](IDtmEvents* events) { return events->OnApplicationClosed(invokeId.copy(false)); });
}

void CDTMBaseImpl::SignalPreparedToRelease()
{
    _bstr_t tag = GetSystemTag();
    // Raised under a lock of the DTM, this reaches the frame only after the thread has left the
    // lock; when Terminate has run by then, the frame does not hear it.
    RaiseDtmEvent(LocationLine(), L"OnPreparedToRelease failed!",
                  [=](IDtmEvents* events) { return events->OnPreparedToRelease(tag.copy(false)); });
}

void CDTMBaseImpl::SignalScanResponse(const _bstr_t& invokeId, const _bstr_t& response)
{
    // Taken here and carried along, so that the entries written during the later call name this
    // function and not ScanResponse.
    const LocationLine where;
    MakeOutgoing([this, invokeId, response, where] { ScanResponse(invokeId, response, where); });
}

void CDTMBaseImpl::ScanResponse(const _bstr_t& invokeId, const _bstr_t& response, LocationLine where)
{
    // Picks one receiver for the response. A topology scan goes to IDtmEvents, any other response
    // to IDtmScanEvents if the frame has it, and failing that a frame of version 0 gets an empty
    // topology scan.
    RunLogged(
        this,
        [&] {
            // A generic lambda, because IDtmEvents and IDtmScanEvents both have an OnScanResponse
            // with these arguments but are different types.
            const auto scanResponse = [&](auto* frame) {
                return frame->OnScanResponse(invokeId.copy(false), response.copy(false));
            };
            // Tested first, so a topology scan goes to IDtmEvents even when the frame also has the
            // scan events.
            if (IsTopologyScan(response)) {
                CallFrame(Adopt(GetDtmEvents()), where, L"OnScanResponse failed!", scanResponse);
                return;
            }
            if (const ComPtr<IDtmScanEvents> scanEvents = Adopt(GetDtmScanEvents())) {
                CallFrame(scanEvents, where, L"OnScanResponse failed!", scanResponse);
                return;
            }
            // An FDT 1.2 frame takes scan results only as topology scans: it gets an empty one.
            if (GetFdtVersion() != 0) return;
            // Only version 0 gets this far; for any other version without scan events the response
            // is dropped. The substitute carries the original invokeId, so the frame can still
            // match it to its request.
            if (const ComPtr<IDtmEvents> events = Adopt(GetDtmEvents())) {
                _bstr_t empty = kEmptyTopologyScan;
                events->OnScanResponse(invokeId.copy(false), empty.copy(false));
            }
        },
        FixedLocation(L"", where.Where()));
}

void CDTMBaseImpl::SignalError(const _bstr_t& message)
{
    _bstr_t tag = GetSystemTag();
    // The message is copied into the closure together with the tag, so the caller may change or
    // free its text as soon as this returns.
    RaiseDtmEvent(LocationLine(), L"OnErrorMessage failed!",
                  [=](IDtmEvents* events) { return events->OnErrorMessage(tag.copy(false), message.copy(false)); });
}

void CDTMBaseImpl::SignalOnlineStateChanged(bool online)
{
    _bstr_t tag = GetSystemTag();
    // The state travels by value with its event. Going online and then offline under a lock gives
    // two events afterwards, true and then false, not the last state twice.
    RaiseDtmEvent(LocationLine(), L"OnOnlineStateChanged failed!",
                  [=](IDtmEvents* events) { return events->OnOnlineStateChanged(tag.copy(false), Bool(online)); });
}

void CDTMBaseImpl::SignalPreparedToReleaseCommunication()
{
    _bstr_t tag = GetSystemTag();
    RaiseDtmEvent(LocationLine(), L"OnPreparedToReleaseCommunication failed!",
                  [=](IDtmEvents* events) { return events->OnPreparedToReleaseCommunication(tag.copy(false)); });
}

void CDTMBaseImpl::SignalProgress(const _bstr_t& title, LONG percent, bool show)
{
    _bstr_t tag = GetSystemTag();
    // Events raised under a lock are not merged: 10, 20 and 30 percent reach the frame as three
    // calls in that order. The percentage is passed on as given, without a range check.
    RaiseDtmEvent(FixedLocation(L"CDTMBaseImpl::SignalProgress"), L"OnProgress failed!", [=](IDtmEvents* events) {
        return events->OnProgress(tag.copy(false), title.copy(false), percent, Bool(show));
    });
}

void CDTMBaseImpl::SignalUploadFinished(const _bstr_t& invokeId, bool success)
{
    // The location is left to its default argument, which is evaluated at this call, so the
    // entries name this function and not the shared one.
    SignalTransferFinished(invokeId, success, true);
}

void CDTMBaseImpl::SignalDownloadFinished(const _bstr_t& invokeId, bool success)
{
    SignalTransferFinished(invokeId, success, false);
}

void CDTMBaseImpl::SignalTransferFinished(const _bstr_t& invokeId, bool success, bool upload, LocationLine where)
{
    // Runs at once, while the event below may wait for locks. A frame that asks for the data-set
    // state on receiving the event therefore finds it already updated.
    if (success) {
        // The device and the data set agree now. The frame hears of the end whatever happens here.
        RunLogged(
            this,
            [&] {
                // The order matters when a step raises: the later ones are skipped, so nothing is
                // published unless the flag and the state were set first.
                SetIsModifiedInDevice(false);
                SetDataSetState(kAllDataLoaded);
                m_persistenceManager.Publish(true, false);
            },
            where);
    }
    // After a failed transfer this is reached with the modified flag and the data-set state
    // untouched; only the event is sent.
    const _bstr_t id = invokeId;
    MakeOutgoing([this, id, success, upload, where] {
        RunLogged(
            this,
            [&] {
                // The upload flag selects the failure text and the frame method alike; the two
                // choices have to stay in step, or a failure is logged under the wrong name.
                CallFrame(Adopt(GetDtmEvents()), where,
                          upload ? L"OnUploadFinished failed!" : L"OnDownloadFinished failed!",
                          [&](IDtmEvents* events) {
                              return upload ? events->OnUploadFinished(id.copy(false), Bool(success))
                                            : events->OnDownloadFinished(id.copy(false), Bool(success));
                          });
            },
            where);
    });
}

void CDTMBaseImpl::SignalPrint(LONG functionId, bool checkPrintable)
{
    const LocationLine where;
    RunLogged(
        this,
        [&] {
            // Operation phase 0 is written as "notSupported"; no application id.
            _bstr_t call = m_functionManager.CreatePrintFunctionCall(functionId, checkPrintable, 0, 0);
            _bstr_t tag = GetSystemTag();
            MakeOutgoing([this, where, call, tag] {
                // The queued call may run after the outer RunLogged has returned, so it needs
                // handlers of its own. The function call document is built before queuing: it
                // describes the moment of the signal, and if building it raises, no event is
                // queued.
                RunLogged(
                    this,
                    [&] {
                        CallFrame(Adopt(GetDtmEvents()), where, L"OnPrint failed!", [&](IDtmEvents* events) {
                            return events->OnPrint(tag.copy(false), call.copy(false));
                        });
                    },
                    where);
            });
        },
        where);
}

bool CDTMBaseImpl::SignalAuditTrailTransaction(bool start)
{
    bool accepted = false;
    // Made directly, like SignalSaveRequest, because the caller needs the answer.
    RunLogged(this, [&] {
        const ComPtr<IDtmAuditTrailEvents> events = Adopt(GetDtmAuditTrailEvents());
        // A frame without audit-trail events gives false without a log entry.
        if (!events) return;
        _bstr_t tag = GetSystemTag();
        VARIANT_BOOL answer = VARIANT_FALSE;
        const HRESULT hr = start ? events->OnStartTransaction(tag.copy(false), &answer)
                                 : events->OnEndTransaction(tag.copy(false), &answer);
        accepted = SUCCEEDED(hr) && answer == VARIANT_TRUE;
        // CallFrame is not used here because it logs only failing HRESULTs. This also records a
        // frame that succeeds but answers no, and the entry then carries the succeeding HRESULT.
        if (!accepted)
            LogFrameFailure(this, LocationLine(), start ? L"OnStartTransaction failed!" : L"OnEndTransaction failed!",
                            hr);
    });
    return accepted;
}

void CDTMBaseImpl::SignalAuditTrailEvent(const _bstr_t& auditTrailEvent)
{
    RunLogged(this, [&] {
        // Validated before anything is queued: when this raises, the lambda is left before
        // MakeOutgoing and the frame gets no event.
        GetXMLLoader()->Validate(FixedLocation(L"CDTMBaseImpl::SignalAuditTrailEvent").Function().c_str(),
                                 auditTrailEvent, true);
        _bstr_t tag = GetSystemTag();
        MakeOutgoing([this, tag, auditTrailEvent] {
            RunLogged(this, [&] {
                const ComPtr<IDtmAuditTrailEvents> events = Adopt(GetDtmAuditTrailEvents());
                // The interface is optional in a frame; without it the event is dropped.
                if (events) events->OnAuditTrailEvent(tag.copy(false), auditTrailEvent.copy(false));
            });
        });
    });
}

void CDTMBaseImpl::SignalExplorerView1(const _bstr_t& first, const _bstr_t& second)
{
    ExplorerView(&IExplorerView::Notify1, first, second);
}

void CDTMBaseImpl::SignalExplorerView2(const _bstr_t& first, const _bstr_t& second)
{
    ExplorerView(&IExplorerView::Notify4, first, second);
}

void CDTMBaseImpl::SignalExplorerView3(const _bstr_t& first, const _bstr_t& second)
{
    ExplorerView(&IExplorerView::Notify3, first, second);
}

void CDTMBaseImpl::ExplorerView(HRESULT (IExplorerView::*notify)(BSTR, BSTR), const _bstr_t& first,
                                const _bstr_t& second, LocationLine where)
{
    // The pointer to member is queued with copies of both texts, so one path serves all three
    // explorer-view signals.
    MakeOutgoing([this, notify, first, second, where] { ExplorerViewNow(notify, first, second, where); });
}

void CDTMBaseImpl::ExplorerViewNow(HRESULT (IExplorerView::*notify)(BSTR, BSTR), const _bstr_t& first,
                                   const _bstr_t& second, LocationLine where)
{
    RunLogged(
        this,
        [&] {
            const ComPtr<IExplorerView> view = Adopt(QueryContainer<IExplorerView>());
            // Without the frame's IExplorerView neither the frame nor the control below is told.
            if (!view) return;
            ((*view).*notify)(first.copy(false), second.copy(false));
            // Sent whatever HRESULT the frame's method returned. The control receives only the
            // second text.
            Notify(kExplorerViewControl, NotificationId::ExplorerViewNotice, second);
        },
        where);
}
