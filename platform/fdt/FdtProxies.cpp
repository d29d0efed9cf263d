// Proxies of the FDT interfaces that cross threads: the frame's container with the services and
// event interfaces queried from it, the frame's communication channel and the DTM's sink of its
// answers, the controls' IDtmActiveXControl, and the DTM objects the frame lends or hands over
// with them. Registered when the platform library loads, so that every module's global
// interface table lookups and QueryInterface calls through proxies find them.
#include "platform/com/Proxy.h"
#include "platform/fdt/Fdt.h"

namespace {

using quillon::com::Proxy;

// Like the other proxies here, this class holds no state and makes no decision: each override
// gives Forward the interface method to call and the arguments in their declared order, then
// returns Forward's HRESULT. The out VARIANT_BOOL is passed on untouched, so a caller must still
// test both the HRESULT and VARIANT_TRUE. A method added to the interface needs an override here
// as well, since a class with a pure virtual left over cannot be instantiated.
class FdtContainerProxy : public Proxy<IFdtContainer> {
public:
    using Proxy::Proxy;
    HRESULT GetXMLSchemaPath(BSTR* path) override { return Forward(&IFdtContainer::GetXMLSchemaPath, path); }
    HRESULT LockDataSet(BSTR tag, VARIANT_BOOL* result) override
    {
        return Forward(&IFdtContainer::LockDataSet, tag, result);
    }
    // Has the same signature as LockDataSet and SaveRequest, so the compiler would accept either
    // of their method pointers here. The name in the Forward call has to be checked by eye.
    HRESULT UnlockDataSet(BSTR tag, VARIANT_BOOL* result) override
    {
        return Forward(&IFdtContainer::UnlockDataSet, tag, result);
    }
    HRESULT SaveRequest(BSTR tag, VARIANT_BOOL* result) override
    {
        return Forward(&IFdtContainer::SaveRequest, tag, result);
    }
};
// Ties the interface to its proxy class. A class defined without such a line would compile but
// would not be registered for its interface.
QUILLON_PROXY(IFdtContainer, FdtContainerProxy);

// The two requests identify their subject differently: opening takes the DTM's system tag and a
// function call document, closing takes the invoke id of the control. Both are BSTRs, so a mix-up
// would not show at compile time.
class FdtActiveXProxy : public Proxy<IFdtActiveX> {
public:
    using Proxy::Proxy;
    HRESULT OpenActiveXControlRequest(BSTR tag, BSTR functionCall, VARIANT_BOOL* result) override
    {
        return Forward(&IFdtActiveX::OpenActiveXControlRequest, tag, functionCall, result);
    }
    HRESULT CloseActiveXControlRequest(BSTR invokeId, VARIANT_BOOL* result) override
    {
        return Forward(&IFdtActiveX::CloseActiveXControlRequest, invokeId, result);
    }
};
QUILLON_PROXY(IFdtActiveX, FdtActiveXProxy);

class FdtDialogProxy : public Proxy<IFdtDialog> {
public:
    using Proxy::Proxy;
    // The answer comes back as an out argument of this same call, not through a later event, so
    // the caller has it only once the call returns. The BSTR then belongs to the caller.
    HRESULT UserDialog(BSTR tag, BSTR message, BSTR* answer) override
    {
        return Forward(&IFdtDialog::UserDialog, tag, message, answer);
    }
};
QUILLON_PROXY(IFdtDialog, FdtDialogProxy);

// Overrides all eight slots of the interface, the reserved ones included, because they are pure
// virtual too. The texts are all BSTRs, so only their position tells a parent or child from the
// channel path that follows it.
class FdtTopologyProxy : public Proxy<IFdtTopology> {
public:
    using Proxy::Proxy;
    HRESULT GetChildren(BSTR parent, BSTR path, BSTR* children) override
    {
        return Forward(&IFdtTopology::GetChildren, parent, path, children);
    }
    HRESULT CreateChild(BSTR description, BSTR path, BSTR* child) override
    {
        return Forward(&IFdtTopology::CreateChild, description, path, child);
    }
    HRESULT DeleteChild(BSTR child, BSTR path, VARIANT_BOOL* result) override
    {
        return Forward(&IFdtTopology::DeleteChild, child, path, result);
    }
    // Passes the reserved slot on instead of answering it here, so the caller gets the frame's own
    // result, such as E_NOTIMPL.
    HRESULT Reserved4() override { return Forward(&IFdtTopology::Reserved4); }
    // The out argument is an interface pointer instead of text. The borrower goes on to call the
    // DTM through it, which is why IDtm has a proxy of its own further down.
    HRESULT GetDtmForSystemTag(BSTR tag, IDtm** dtm) override
    {
        return Forward(&IFdtTopology::GetDtmForSystemTag, tag, dtm);
    }
    HRESULT Reserved6() override { return Forward(&IFdtTopology::Reserved6); }
    HRESULT Reserved7() override { return Forward(&IFdtTopology::Reserved7); }
    // Ends the loan by system tag alone; the borrowed pointer is not passed, so the tag must be
    // the one given to GetDtmForSystemTag.
    HRESULT ReleaseDtmForSystemTag(BSTR tag, VARIANT_BOOL* result) override
    {
        return Forward(&IFdtTopology::ReleaseDtmForSystemTag, tag, result);
    }
};
QUILLON_PROXY(IFdtTopology, FdtTopologyProxy);

// The four notices share one signature, so a wrong number in a Forward call would compile and
// deliver a different notice. Notify2 is forwarded like the others although the DTM does not call
// it, because the interface declares it pure.
class ExplorerViewProxy : public Proxy<IExplorerView> {
public:
    using Proxy::Proxy;
    HRESULT Notify1(BSTR first, BSTR second) override { return Forward(&IExplorerView::Notify1, first, second); }
    HRESULT Notify2(BSTR first, BSTR second) override { return Forward(&IExplorerView::Notify2, first, second); }
    HRESULT Notify3(BSTR first, BSTR second) override { return Forward(&IExplorerView::Notify3, first, second); }
    HRESULT Notify4(BSTR first, BSTR second) override { return Forward(&IExplorerView::Notify4, first, second); }
};
QUILLON_PROXY(IExplorerView, ExplorerViewProxy);

// Carries events from the DTM to the frame. The first argument follows one of two patterns: events
// about the DTM itself start with its system tag, while those that conclude something started
// under an invoke id start with that id. Both are BSTRs, so the order of arguments is the only
// thing that keeps them apart.
class DtmEventsProxy : public Proxy<IDtmEvents> {
public:
    using Proxy::Proxy;
    HRESULT OnParameterChanged(BSTR tag, BSTR parameter) override
    {
        return Forward(&IDtmEvents::OnParameterChanged, tag, parameter);
    }
    HRESULT OnErrorMessage(BSTR tag, BSTR message) override
    {
        return Forward(&IDtmEvents::OnErrorMessage, tag, message);
    }
    // The percentage and the show flag travel by value and are not range-checked or changed on the
    // way.
    HRESULT OnProgress(BSTR tag, BSTR title, LONG percent, VARIANT_BOOL show) override
    {
        return Forward(&IDtmEvents::OnProgress, tag, title, percent, show);
    }
    // Shares its signature with OnDownloadFinished and OnInvokedFunctionFinished. Forwarding to
    // the wrong one would compile and report the end of a different kind of operation under the
    // same invoke id.
    HRESULT OnUploadFinished(BSTR invokeId, VARIANT_BOOL success) override
    {
        return Forward(&IDtmEvents::OnUploadFinished, invokeId, success);
    }
    HRESULT OnDownloadFinished(BSTR invokeId, VARIANT_BOOL success) override
    {
        return Forward(&IDtmEvents::OnDownloadFinished, invokeId, success);
    }
    HRESULT OnApplicationClosed(BSTR invokeId) override
    {
        return Forward(&IDtmEvents::OnApplicationClosed, invokeId);
    }
    HRESULT OnFunctionChanged(BSTR tag) override { return Forward(&IDtmEvents::OnFunctionChanged, tag); }
    HRESULT OnPrint(BSTR tag, BSTR functionCall) override
    {
        return Forward(&IDtmEvents::OnPrint, tag, functionCall);
    }
    HRESULT OnOnlineStateChanged(BSTR tag, VARIANT_BOOL online) override
    {
        return Forward(&IDtmEvents::OnOnlineStateChanged, tag, online);
    }
    HRESULT OnPreparedToRelease(BSTR tag) override { return Forward(&IDtmEvents::OnPreparedToRelease, tag); }
    HRESULT OnPreparedToReleaseCommunication(BSTR tag) override
    {
        return Forward(&IDtmEvents::OnPreparedToReleaseCommunication, tag);
    }
    HRESULT OnInvokedFunctionFinished(BSTR invokeId, VARIANT_BOOL success) override
    {
        return Forward(&IDtmEvents::OnInvokedFunctionFinished, invokeId, success);
    }
    // IDtmScanEvents declares a method of the same name and signature. The qualified method
    // pointer here selects the slot of IDtmEvents, and DtmScanEventsProxy serves the other
    // interface.
    HRESULT OnScanResponse(BSTR invokeId, BSTR response) override
    {
        return Forward(&IDtmEvents::OnScanResponse, invokeId, response);
    }
};
QUILLON_PROXY(IDtmEvents, DtmEventsProxy);

// IDtmEvents2 derives from IDispatch and not from IDtmEvents, so it is a separate interface with
// its own id and needs this separate proxy. A caller holding IDtmEvents reaches it by
// QueryInterface.
class DtmEvents2Proxy : public Proxy<IDtmEvents2> {
public:
    using Proxy::Proxy;
    HRESULT OnStateChanged(BSTR tag, BSTR transition) override
    {
        return Forward(&IDtmEvents2::OnStateChanged, tag, transition);
    }
};
QUILLON_PROXY(IDtmEvents2, DtmEvents2Proxy);

class DtmScanEventsProxy : public Proxy<IDtmScanEvents> {
public:
    using Proxy::Proxy;
    HRESULT OnScanResponse(BSTR invokeId, BSTR response) override
    {
        return Forward(&IDtmScanEvents::OnScanResponse, invokeId, response);
    }
};
QUILLON_PROXY(IDtmScanEvents, DtmScanEventsProxy);

// Starting and ending a transaction bring back a yes/no answer, whereas the event between them has
// only its HRESULT to report a failure.
class DtmAuditTrailEventsProxy : public Proxy<IDtmAuditTrailEvents> {
public:
    using Proxy::Proxy;
    HRESULT OnStartTransaction(BSTR tag, VARIANT_BOOL* result) override
    {
        return Forward(&IDtmAuditTrailEvents::OnStartTransaction, tag, result);
    }
    HRESULT OnAuditTrailEvent(BSTR tag, BSTR event) override
    {
        return Forward(&IDtmAuditTrailEvents::OnAuditTrailEvent, tag, event);
    }
    HRESULT OnEndTransaction(BSTR tag, VARIANT_BOOL* result) override
    {
        return Forward(&IDtmAuditTrailEvents::OnEndTransaction, tag, result);
    }
};
QUILLON_PROXY(IDtmAuditTrailEvents, DtmAuditTrailEventsProxy);

// Carries the DTM's requests to the channel. The out result only says whether a request was taken;
// the device's answer arrives later on the events sink. For example, a TransactionRequest with
// invoke id "7" that gives VARIANT_TRUE is answered by OnTransactionResponse with "7".
class FdtCommunicationProxy : public Proxy<IFdtCommunication> {
public:
    using Proxy::Proxy;
    HRESULT Abort(BSTR request) override { return Forward(&IFdtCommunication::Abort, request); }
    // The one request that hands over the sink. The channel calls back through this pointer,
    // possibly from another thread, so IFdtCommunicationEvents must have a registered proxy as
    // well. Disconnect and transaction requests carry no sink of their own.
    HRESULT ConnectRequest(IFdtCommunicationEvents* events, BSTR invokeId, BSTR protocolId, BSTR request,
                           VARIANT_BOOL* result) override
    {
        return Forward(&IFdtCommunication::ConnectRequest, events, invokeId, protocolId, request, result);
    }
    HRESULT DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result) override
    {
        return Forward(&IFdtCommunication::DisconnectRequest, invokeId, request, result);
    }
    HRESULT TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result) override
    {
        return Forward(&IFdtCommunication::TransactionRequest, invokeId, request, result);
    }
    HRESULT GetSupportedProtocols(BSTR* protocols) override
    {
        return Forward(&IFdtCommunication::GetSupportedProtocols, protocols);
    }
    // The three sequence calls have identical signatures and differ only in the method pointer, so
    // each must name its own method. They take no invoke id, and their yes/no answer is the out
    // result.
    HRESULT SequenceBegin(BSTR request, VARIANT_BOOL* result) override
    {
        return Forward(&IFdtCommunication::SequenceBegin, request, result);
    }
    HRESULT SequenceStart(BSTR request, VARIANT_BOOL* result) override
    {
        return Forward(&IFdtCommunication::SequenceStart, request, result);
    }
    HRESULT SequenceEnd(BSTR request, VARIANT_BOOL* result) override
    {
        return Forward(&IFdtCommunication::SequenceEnd, request, result);
    }
};
QUILLON_PROXY(IFdtCommunication, FdtCommunicationProxy);

// The return path of FdtCommunicationProxy: the channel calls these methods and the DTM receives
// them. The invoke id must arrive unchanged, since it is what matches a response to its request.
// OnAbort has no invoke id and names the connection by its communication reference.
class FdtCommunicationEventsProxy : public Proxy<IFdtCommunicationEvents> {
public:
    using Proxy::Proxy;
    HRESULT OnAbort(BSTR reference) override { return Forward(&IFdtCommunicationEvents::OnAbort, reference); }
    HRESULT OnConnectResponse(BSTR invokeId, BSTR response) override
    {
        return Forward(&IFdtCommunicationEvents::OnConnectResponse, invokeId, response);
    }
    HRESULT OnDisconnectResponse(BSTR invokeId, BSTR response) override
    {
        return Forward(&IFdtCommunicationEvents::OnDisconnectResponse, invokeId, response);
    }
    HRESULT OnTransactionResponse(BSTR invokeId, BSTR response) override
    {
        return Forward(&IFdtCommunicationEvents::OnTransactionResponse, invokeId, response);
    }
};
QUILLON_PROXY(IFdtCommunicationEvents, FdtCommunicationEventsProxy);

// The version text stands between the invoke id and the response. All three are BSTRs, so swapping
// the last two would compile and hand the sink a version in place of the document.
class FdtCommunicationEvents2Proxy : public Proxy<IFdtCommunicationEvents2> {
public:
    using Proxy::Proxy;
    HRESULT OnConnectResponse2(BSTR invokeId, BSTR parentVersion, BSTR response) override
    {
        return Forward(&IFdtCommunicationEvents2::OnConnectResponse2, invokeId, parentVersion, response);
    }
};
QUILLON_PROXY(IFdtCommunicationEvents2, FdtCommunicationEvents2Proxy);

class DtmActiveXControlProxy : public Proxy<IDtmActiveXControl> {
public:
    using Proxy::Proxy;
    // Gives the control the DTM it works for as an interface pointer, so the control's later calls
    // to the DTM depend on the IDtm proxy in the same way.
    HRESULT Init(BSTR invokeId, BSTR functionCall, IDtm* dtm, VARIANT_BOOL* result) override
    {
        return Forward(&IDtmActiveXControl::Init, invokeId, functionCall, dtm, result);
    }
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override
    {
        return Forward(&IDtmActiveXControl::PrepareToRelease, result);
    }
};
QUILLON_PROXY(IDtmActiveXControl, DtmActiveXControlProxy);

// Carries the frame's calls to a DTM, and those of a control or of another DTM that borrowed it.
// Several methods differ in name only, so the method pointer in each Forward call decides which
// one runs.
class DtmProxy : public Proxy<IDtm> {
public:
    using Proxy::Proxy;
    // The container passed in is the DTM's way back to the frame: the services and event
    // interfaces are queried from it, and each of them has its own proxy above.
    HRESULT Environment(BSTR tag, IFdtContainer* container, VARIANT_BOOL* result) override
    {
        return Forward(&IDtm::Environment, tag, container, result);
    }
    HRESULT InitNew(BSTR deviceType, VARIANT_BOOL* result) override
    {
        return Forward(&IDtm::InitNew, deviceType, result);
    }
    HRESULT Config(BSTR userInformation, VARIANT_BOOL* result) override
    {
        return Forward(&IDtm::Config, userInformation, result);
    }
    HRESULT SetCommunication(IFdtCommunication* communication, VARIANT_BOOL* result) override
    {
        return Forward(&IDtm::SetCommunication, communication, result);
    }
    HRESULT PrepareToRelease(VARIANT_BOOL* result) override { return Forward(&IDtm::PrepareToRelease, result); }
    // PrepareToRelease, ReleaseCommunication and PrepareToDelete take the same single out
    // argument. The preparation steps have matching events, OnPreparedToRelease and
    // OnPreparedToReleaseCommunication, on IDtmEvents.
    HRESULT PrepareToReleaseCommunication(VARIANT_BOOL* result) override
    {
        return Forward(&IDtm::PrepareToReleaseCommunication, result);
    }
    HRESULT ReleaseCommunication(VARIANT_BOOL* result) override
    {
        return Forward(&IDtm::ReleaseCommunication, result);
    }
    HRESULT PrepareToDelete(VARIANT_BOOL* result) override { return Forward(&IDtm::PrepareToDelete, result); }
    HRESULT SetLanguage(LONG languageId, VARIANT_BOOL* result) override
    {
        return Forward(&IDtm::SetLanguage, languageId, result);
    }
    HRESULT GetFunctions(BSTR phase, BSTR* functions) override
    {
        return Forward(&IDtm::GetFunctions, phase, functions);
    }
    HRESULT InvokeFunctionRequest(BSTR invokeId, BSTR functionCall, VARIANT_BOOL* result) override
    {
        return Forward(&IDtm::InvokeFunctionRequest, invokeId, functionCall, result);
    }
    HRESULT PrivateDialogEnabled(VARIANT_BOOL enabled, VARIANT_BOOL* result) override
    {
        return Forward(&IDtm::PrivateDialogEnabled, enabled, result);
    }
};
QUILLON_PROXY(IDtm, DtmProxy);

// A separate interface of the DTM object, reached from IDtm by QueryInterface. The parameter
// document is an out BSTR that the caller owns when read, and an in BSTR when written, where the
// yes/no result tells whether the DTM accepted it.
class DtmParameterProxy : public Proxy<IDtmParameter> {
public:
    using Proxy::Proxy;
    HRESULT GetParameters(BSTR path, BSTR* parameters) override
    {
        return Forward(&IDtmParameter::GetParameters, path, parameters);
    }
    HRESULT SetParameters(BSTR path, BSTR parameters, VARIANT_BOOL* result) override
    {
        return Forward(&IDtmParameter::SetParameters, path, parameters, result);
    }
};
QUILLON_PROXY(IDtmParameter, DtmParameterProxy);

}  // namespace
