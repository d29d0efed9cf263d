// The frame's container as its DTMs see it: the object a DTM receives with IDtm::Environment and
// queries for the frame's services and event sinks. Every call is recorded in the frame's event
// log; the frame decides the answers to lock, save, ActiveX and dialog requests.
//
// The project's topology places DTMs of the project below the channels of other DTMs: a DTM asks
// to create a child by naming a project DTM's system tag, and to delete one by the same tag; the
// frame asks the channel first (ValidateAddChild, ValidateRemoveChild) and tells it afterwards
// (OnAddChild, OnRemoveChild).
//
// It lives in the frame's apartment: DTM threads reach it through proxies, so every method runs
// on the frame thread.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "frame/FrameEvents.h"
#include "platform/com/ComObject.h"
#include "platform/fdt/IDtm.h"
#include "platform/fdt/IDtmEvents.h"
#include "platform/fdt/IFdtChannel.h"
#include "platform/fdt/IFdtContainer.h"

namespace frame {

class FrameContainer
    : public ComObject<FrameContainer, IFdtContainer, IDtmEvents, IDtmEvents2, IDtmScanEvents, IDtmAuditTrailEvents,
                       IFdtActiveX, IFdtDialog, IFdtTopology> {
public:
    struct Answers {
        bool lockDataSet = true;        // the frame grants data-set locks it does not hold yet
        bool saveRequest = true;        // the frame takes save requests
        bool openActiveX = true;        // the frame takes requests to open a control
        bool closeActiveX = true;       // ... and to close one
        bool auditTrailTransaction = true;
    };
    // Turns an FDTUserMessage request into the frame's answer document.
    using DialogHandler = std::function<std::wstring(const std::wstring& systemTag, const std::wstring& request)>;
    // Saves the DTM of a tag at once, inside its save request; false when it could not.
    using SaveHandler = std::function<bool(const std::wstring& systemTag)>;
    // A frame with windows opens and closes the DTM's controls itself; false: it will not.
    using OpenControlHandler = std::function<bool(const std::wstring& systemTag, const std::wstring& functionCall)>;
    using CloseControlHandler = std::function<bool(const std::wstring& invokeId)>;
    // A frame with a printer prints what the DTM asks it to; the event is recorded either way.
    using PrintHandler = std::function<bool(const std::wstring& systemTag, const std::wstring& functionCall)>;

    explicit FrameContainer(std::wstring schemaPath = {});

    FrameEvents& Events() { return events_; }
    Answers& GetAnswers() { return answers_; }
    void SetDialogHandler(DialogHandler handler) { dialog_ = std::move(handler); }
    // With a save handler a granted save request is carried out before the request returns: a DTM
    // that asks while it is being released would refuse a later save, and it gives its data-set
    // lock back only after the save. Without one, requests are collected for TakeSaveRequests.
    void SetSaveHandler(SaveHandler handler) { save_ = std::move(handler); }
    // With handlers, a request to open or close a control is granted when the answers allow it
    // and the handler takes it.
    void SetControlHandlers(OpenControlHandler open, CloseControlHandler close)
    {
        openControl_ = std::move(open);
        closeControl_ = std::move(close);
    }
    void SetPrintHandler(PrintHandler print) { print_ = std::move(print); }

    // The DTMs of the project, lent to other DTMs through the topology.
    void AddDtm(const std::wstring& systemTag, IDtm* dtm);
    void RemoveDtm(const std::wstring& systemTag);
    bool IsLocked(const std::wstring& systemTag) const { return locked_.count(systemTag) != 0; }
    // The system tags placed below the channel of the path, in the order they were placed.
    std::vector<std::wstring> ChildrenOf(const std::wstring& channelPath) const;
    // The tags whose DTMs asked to be saved since the last call, each once, in order.
    std::vector<std::wstring> TakeSaveRequests();

    // IFdtContainer
    HRESULT GetXMLSchemaPath(BSTR* path) override;
    HRESULT LockDataSet(BSTR systemTag, VARIANT_BOOL* result) override;
    HRESULT UnlockDataSet(BSTR systemTag, VARIANT_BOOL* result) override;
    HRESULT SaveRequest(BSTR systemTag, VARIANT_BOOL* result) override;
    // IDtmEvents
    HRESULT OnParameterChanged(BSTR systemTag, BSTR parameter) override;
    HRESULT OnErrorMessage(BSTR systemTag, BSTR message) override;
    HRESULT OnProgress(BSTR systemTag, BSTR title, LONG percent, VARIANT_BOOL show) override;
    HRESULT OnUploadFinished(BSTR invokeId, VARIANT_BOOL success) override;
    HRESULT OnDownloadFinished(BSTR invokeId, VARIANT_BOOL success) override;
    HRESULT OnApplicationClosed(BSTR invokeId) override;
    HRESULT OnFunctionChanged(BSTR systemTag) override;
    HRESULT OnPrint(BSTR systemTag, BSTR functionCall) override;
    HRESULT OnOnlineStateChanged(BSTR systemTag, VARIANT_BOOL online) override;
    HRESULT OnPreparedToRelease(BSTR systemTag) override;
    HRESULT OnPreparedToReleaseCommunication(BSTR systemTag) override;
    HRESULT OnInvokedFunctionFinished(BSTR invokeId, VARIANT_BOOL success) override;
    HRESULT OnScanResponse(BSTR invokeId, BSTR response) override;
    // IDtmEvents2
    HRESULT OnStateChanged(BSTR systemTag, BSTR stateTransition) override;
    // IDtmAuditTrailEvents
    HRESULT OnStartTransaction(BSTR systemTag, VARIANT_BOOL* result) override;
    HRESULT OnAuditTrailEvent(BSTR systemTag, BSTR auditTrailEvent) override;
    HRESULT OnEndTransaction(BSTR systemTag, VARIANT_BOOL* result) override;
    // IFdtActiveX
    HRESULT OpenActiveXControlRequest(BSTR systemTag, BSTR functionCall, VARIANT_BOOL* result) override;
    HRESULT CloseActiveXControlRequest(BSTR invokeId, VARIANT_BOOL* result) override;
    // IFdtDialog
    HRESULT UserDialog(BSTR systemTag, BSTR userMessage, BSTR* answer) override;
    // IFdtTopology. GetChildren lists the children below the channel path (below the parent's own
    // tag when the path is empty). CreateChild takes a project DTM's system tag as the child's
    // description and answers it; a DTM unknown to the project or placed already, or a channel
    // not found, is refused with E_INVALIDARG, a child the channel refuses with E_ACCESSDENIED.
    // DeleteChild answers VARIANT_FALSE for a child not below the channel or one the channel
    // keeps.
    HRESULT GetChildren(BSTR parentSystemTag, BSTR channelPath, BSTR* children) override;
    HRESULT CreateChild(BSTR childDescription, BSTR channelPath, BSTR* child) override;
    HRESULT DeleteChild(BSTR child, BSTR channelPath, VARIANT_BOOL* result) override;
    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT GetDtmForSystemTag(BSTR systemTag, IDtm** dtm) override;
    HRESULT Reserved6() override { return E_NOTIMPL; }
    HRESULT Reserved7() override { return E_NOTIMPL; }
    HRESULT ReleaseDtmForSystemTag(BSTR systemTag, VARIANT_BOOL* result) override;

private:
    HRESULT Record(EventKind kind, BSTR subject, BSTR text = nullptr, long number = 0, bool flag = false);
    HRESULT Answer(EventKind kind, BSTR subject, bool yes, VARIANT_BOOL* result, BSTR text = nullptr);
    // The sub-topology of the project DTM's channel with the path; null when none has it.
    ComPtr<IFdtChannelSubTopology> FindChannel(const std::wstring& channelPath) const;
    HRESULT PlaceChild(const std::wstring& tag, const std::wstring& channelPath);
    bool RemoveChild(const std::wstring& tag, const std::wstring& channelPath);

    std::wstring schemaPath_;
    FrameEvents events_;
    Answers answers_;
    DialogHandler dialog_;
    SaveHandler save_;
    OpenControlHandler openControl_;
    CloseControlHandler closeControl_;
    PrintHandler print_;
    std::set<std::wstring> locked_;
    std::vector<std::wstring> saveRequests_;
    std::map<std::wstring, ComPtr<IDtm>> dtms_;
    std::map<std::wstring, int> lent_;
    std::map<std::wstring, std::vector<std::wstring>> children_;  // by channel path
};

}  // namespace frame
