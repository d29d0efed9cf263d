/*
 * Answers the calls DTMs make on the frame. Notifications go straight to Record, which appends to
 * events_; yes-or-no requests settle their decision first and then pass through Answer, which
 * writes the result and records it. Decisions come from answers_, the optional handlers and the
 * maps keyed by system tag. The topology methods work on dtms_ and children_: PlaceChild and
 * RemoveChild look up the live channel through FindChannel and let it refuse before they change
 * children_. AddDtm has to come first, since a tag missing from dtms_ can be neither placed nor
 * lent.
 */
#include "frame/FrameContainer.h"

#include <algorithm>

#include "frame/FdtDocuments.h"
#include "platform/com/Bstr.h"
#include "platform/fdt/IDtm.h"

namespace frame {

namespace {
// VARIANT_TRUE is -1, so a plain cast of a C++ true (1) would fail the comparisons with
// VARIANT_TRUE that COM code makes.
VARIANT_BOOL Bool(bool yes) { return yes ? VARIANT_TRUE : VARIANT_FALSE; }

// A handler of the frame's that fails refuses the request: nothing of it crosses to the DTM.
template <class Handler>
bool Handled(Handler handler)
{
    try {
        return handler();
    } catch (...) {
        return false;
    }
}
}  // namespace

FrameContainer::FrameContainer(std::wstring schemaPath) : schemaPath_(std::move(schemaPath)) {}

void FrameContainer::AddDtm(const std::wstring& systemTag, IDtm* dtm) { dtms_[systemTag] = dtm; }

void FrameContainer::RemoveDtm(const std::wstring& systemTag)
{
    dtms_.erase(systemTag);
    // Without this, a DTM added later under the same tag would be refused its first lock, because
    // LockDataSet would still find the tag held.
    locked_.erase(systemTag);
    // A DTM that leaves the project leaves the topology too.
    for (auto& [path, tags] : children_) std::erase(tags, systemTag);
}

// The exchange leaves an empty list behind, so a tag handed out here can be queued again by its
// next request.
std::vector<std::wstring> FrameContainer::TakeSaveRequests() { return std::exchange(saveRequests_, {}); }

HRESULT FrameContainer::Record(EventKind kind, BSTR subject, BSTR text, long number, bool flag)
{
    // The event owns copies of the strings, since the caller's BSTRs are only good for the length
    // of the call.
    events_.Add({kind, BstrText(subject), BstrText(text), number, flag});
    return S_OK;
}

HRESULT FrameContainer::Answer(EventKind kind, BSTR subject, bool yes, VARIANT_BOOL* result, BSTR text)
{
    // A null result ends here without an event. The requests therefore test result themselves
    // before they change any state; otherwise the frame would act on a request whose answer the
    // DTM never gets.
    if (!result) return E_POINTER;
    *result = Bool(yes);
    return Record(kind, subject, text, 0, yes);
}

HRESULT FrameContainer::GetXMLSchemaPath(BSTR* path)
{
    if (!path) return E_POINTER;
    *path = SysAllocString(schemaPath_.c_str());
    return S_OK;
}

HRESULT FrameContainer::LockDataSet(BSTR systemTag, VARIANT_BOOL* result)
{
    // A data set the frame holds locked already cannot be locked a second time.
    const bool granted = answers_.lockDataSet && !IsLocked(BstrText(systemTag));
    if (granted && result) locked_.insert(BstrText(systemTag));
    return Answer(EventKind::LockDataSet, systemTag, granted, result);
}

HRESULT FrameContainer::UnlockDataSet(BSTR systemTag, VARIANT_BOOL* result)
{
    // Read before the erase, because the answer reports whether there was a lock to give back:
    // unlocking a tag twice answers VARIANT_TRUE, then VARIANT_FALSE.
    const bool wasLocked = IsLocked(BstrText(systemTag));
    if (wasLocked && result) locked_.erase(BstrText(systemTag));
    return Answer(EventKind::UnlockDataSet, systemTag, wasLocked, result);
}

HRESULT FrameContainer::SaveRequest(BSTR systemTag, VARIANT_BOOL* result)
{
    const std::wstring tag = BstrText(systemTag);
    // With no place for the answer the request counts as refused, so nothing is saved or queued
    // before Answer returns E_POINTER.
    bool granted = answers_.saveRequest && result;
    if (granted && save_) {
        // The DTM's data-set lock is re-entered by the nested Save: it is the same chain of calls.
        try {
            // The handler's word becomes the answer, and a throw counts as a failed save. Events
            // raised during the save land in the log ahead of the SaveRequest event, which is
            // recorded last.
            granted = save_(tag);
        } catch (...) {
            granted = false;
        }
    } else if (granted && std::find(saveRequests_.begin(), saveRequests_.end(), tag) == saveRequests_.end()) {
        // A repeated request is still granted but queued once: requests from A, B, A leave A, B.
        saveRequests_.push_back(tag);
    }
    return Answer(EventKind::SaveRequest, systemTag, granted, result);
}

HRESULT FrameContainer::OnParameterChanged(BSTR systemTag, BSTR parameter)
{
    return Record(EventKind::ParameterChanged, systemTag, parameter);
}

HRESULT FrameContainer::OnErrorMessage(BSTR systemTag, BSTR message)
{
    return Record(EventKind::ErrorMessage, systemTag, message);
}

HRESULT FrameContainer::OnProgress(BSTR systemTag, BSTR title, LONG percent, VARIANT_BOOL show)
{
    // Only VARIANT_TRUE itself is recorded as true; the other notifications with a VARIANT_BOOL
    // compare the same way.
    return Record(EventKind::Progress, systemTag, title, percent, show == VARIANT_TRUE);
}

HRESULT FrameContainer::OnUploadFinished(BSTR invokeId, VARIANT_BOOL success)
{
    // The invoke id takes the place of the system tag as subject, so counting these events by
    // subject needs the invoke id.
    return Record(EventKind::UploadFinished, invokeId, nullptr, 0, success == VARIANT_TRUE);
}

HRESULT FrameContainer::OnDownloadFinished(BSTR invokeId, VARIANT_BOOL success)
{
    return Record(EventKind::DownloadFinished, invokeId, nullptr, 0, success == VARIANT_TRUE);
}

HRESULT FrameContainer::OnApplicationClosed(BSTR invokeId) { return Record(EventKind::ApplicationClosed, invokeId); }

HRESULT FrameContainer::OnFunctionChanged(BSTR systemTag) { return Record(EventKind::FunctionChanged, systemTag); }

HRESULT FrameContainer::OnPrint(BSTR systemTag, BSTR functionCall)
{
    // The handler's yes or no is dropped, as this method has no result to carry it. Handled keeps
    // a throw from skipping the event below.
    if (print_) Handled([&] { return print_(BstrText(systemTag), BstrText(functionCall)); });
    return Record(EventKind::Print, systemTag, functionCall);
}

HRESULT FrameContainer::OnOnlineStateChanged(BSTR systemTag, VARIANT_BOOL online)
{
    return Record(EventKind::OnlineStateChanged, systemTag, nullptr, 0, online == VARIANT_TRUE);
}

HRESULT FrameContainer::OnPreparedToRelease(BSTR systemTag) { return Record(EventKind::PreparedToRelease, systemTag); }

HRESULT FrameContainer::OnPreparedToReleaseCommunication(BSTR systemTag)
{
    return Record(EventKind::PreparedToReleaseCommunication, systemTag);
}

HRESULT FrameContainer::OnInvokedFunctionFinished(BSTR invokeId, VARIANT_BOOL success)
{
    return Record(EventKind::InvokedFunctionFinished, invokeId, nullptr, 0, success == VARIANT_TRUE);
}

HRESULT FrameContainer::OnScanResponse(BSTR invokeId, BSTR response)
{
    return Record(EventKind::ScanResponse, invokeId, response);
}

HRESULT FrameContainer::OnStateChanged(BSTR systemTag, BSTR stateTransition)
{
    return Record(EventKind::StateChanged, systemTag, stateTransition);
}

HRESULT FrameContainer::OnStartTransaction(BSTR systemTag, VARIANT_BOOL* result)
{
    // Start and end are answered from the same switch, and no open transaction is tracked between
    // them.
    return Answer(EventKind::AuditTrailStart, systemTag, answers_.auditTrailTransaction, result);
}

HRESULT FrameContainer::OnAuditTrailEvent(BSTR systemTag, BSTR auditTrailEvent)
{
    return Record(EventKind::AuditTrailEvent, systemTag, auditTrailEvent);
}

HRESULT FrameContainer::OnEndTransaction(BSTR systemTag, VARIANT_BOOL* result)
{
    return Answer(EventKind::AuditTrailEnd, systemTag, answers_.auditTrailTransaction, result);
}

HRESULT FrameContainer::OpenActiveXControlRequest(BSTR systemTag, BSTR functionCall, VARIANT_BOOL* result)
{
    bool granted = answers_.openActiveX && result;
    if (granted && openControl_)
        granted = Handled([&] { return openControl_(BstrText(systemTag), BstrText(functionCall)); });
    return Answer(EventKind::OpenActiveXControl, systemTag, granted, result, functionCall);
}

HRESULT FrameContainer::CloseActiveXControlRequest(BSTR invokeId, VARIANT_BOOL* result)
{
    bool granted = answers_.closeActiveX && result;
    if (granted && closeControl_) granted = Handled([&] { return closeControl_(BstrText(invokeId)); });
    return Answer(EventKind::CloseActiveXControl, invokeId, granted, result);
}

HRESULT FrameContainer::UserDialog(BSTR systemTag, BSTR userMessage, BSTR* answer)
{
    if (!answer) return E_POINTER;
    *answer = nullptr;
    std::wstring reply;
    HRESULT hr = S_OK;
    if (!dialog_) {
        // No handler gives E_NOTIMPL, a handler that throws gives E_FAIL. Both still reach the
        // Record below, with the flag false.
        hr = E_NOTIMPL;
    } else {
        try {
            reply = dialog_(BstrText(systemTag), BstrText(userMessage));
        } catch (...) {
            hr = E_FAIL;
        }
    }
    // The reply is held here until the outcome is known: Detach passes the string to the caller on
    // success, and on failure it is freed with this object while *answer stays null.
    _bstr_t text(reply);
    Record(EventKind::UserDialog, systemTag, userMessage, 0, SUCCEEDED(hr));
    if (FAILED(hr)) return hr;
    *answer = text.Detach();
    return S_OK;
}

std::vector<std::wstring> FrameContainer::ChildrenOf(const std::wstring& channelPath) const
{
    const auto it = children_.find(channelPath);
    return it == children_.end() ? std::vector<std::wstring>{} : it->second;
}

ComPtr<IFdtChannelSubTopology> FrameContainer::FindChannel(const std::wstring& channelPath) const
{
    // Channels are asked anew on each call and nothing is cached. DTMs are visited in the order of
    // their tags, and the first match wins.
    for (const auto& [tag, dtm] : dtms_) {
        ComPtr<IDtmChannel> owner;
        ComPtr<IFdtChannelCollection> channels;
        LONG count = 0;
        if (FAILED(dtm.As(owner)) || !owner || FAILED(owner->GetChannels(&channels)) || !channels ||
            FAILED(channels->Count(&count)))
            continue;
        // Positions in the collection count from 1: with a count of 3, items 1, 2 and 3 are asked
        // for.
        for (LONG position = 1; position <= count; ++position) {
            _variant_t key(position);
            ComPtr<IFdtChannel> channel;
            _bstr_t path;
            if (FAILED(channels->Item(&key, &channel)) || !channel || FAILED(channel->GetChannelPath(path.GetAddress())))
                continue;
            ComPtr<IFdtChannelSubTopology> subTopology;
            // A channel with the right path but no sub-topology interface does not end the search;
            // a later one may still match.
            if (BstrText(path) == channelPath && SUCCEEDED(channel.As(subTopology))) return subTopology;
        }
    }
    return nullptr;
}

HRESULT FrameContainer::PlaceChild(const std::wstring& tag, const std::wstring& channelPath)
{
    if (!dtms_.count(tag)) return E_INVALIDARG;
    // A tag may stand below one channel in the whole project, so placing it again is refused even
    // for the channel that already has it.
    for (const auto& [path, tags] : children_)
        if (std::find(tags.begin(), tags.end(), tag) != tags.end()) return E_INVALIDARG;
    const ComPtr<IFdtChannelSubTopology> channel = FindChannel(channelPath);
    if (!channel) return E_INVALIDARG;
    _bstr_t child(tag.c_str());
    // Starts as a refusal: a channel that reports success without writing an answer does not get
    // the child.
    VARIANT_BOOL allowed = VARIANT_FALSE;
    if (FAILED(channel->ValidateAddChild(child.GetBSTR(), &allowed)) || allowed != VARIANT_TRUE) return E_ACCESSDENIED;
    // Entered before the channel is told, so a GetChildren made from within OnAddChild already
    // lists the child. The result of OnAddChild is not consulted; the placement stands.
    children_[channelPath].push_back(tag);
    channel->OnAddChild(child.GetBSTR());
    return S_OK;
}

bool FrameContainer::RemoveChild(const std::wstring& tag, const std::wstring& channelPath)
{
    const auto it = children_.find(channelPath);
    if (it == children_.end()) return false;
    const auto placed = std::find(it->second.begin(), it->second.end(), tag);
    if (placed == it->second.end()) return false;
    const ComPtr<IFdtChannelSubTopology> channel = FindChannel(channelPath);
    _bstr_t child(tag.c_str());
    VARIANT_BOOL allowed = VARIANT_TRUE;
    // A channel that is no longer found, for instance because its DTM has left the project, cannot
    // object, and the child is removed without asking. A channel that is found must succeed and
    // leave allowed at VARIANT_TRUE.
    if (channel && (FAILED(channel->ValidateRemoveChild(child.GetBSTR(), &allowed)) || allowed != VARIANT_TRUE))
        return false;
    it->second.erase(placed);
    if (channel) channel->OnRemoveChild(child.GetBSTR());
    return true;
}

HRESULT FrameContainer::GetChildren(BSTR parentSystemTag, BSTR channelPath, BSTR* children)
{
    if (!children) return E_POINTER;
    // Children placed below a DTM itself are kept under its tag as the path. The event records the
    // channel path as it was passed, even when it is empty.
    const std::wstring path = BstrText(channelPath).empty() ? BstrText(parentSystemTag) : BstrText(channelPath);
    Record(EventKind::GetChildren, parentSystemTag, channelPath);
    _bstr_t document(SystemTagListDocument(ChildrenOf(path)).c_str());
    *children = document.Detach();
    return S_OK;
}

HRESULT FrameContainer::CreateChild(BSTR childDescription, BSTR channelPath, BSTR* child)
{
    if (!child) return E_POINTER;
    *child = nullptr;
    const std::wstring tag = BstrText(childDescription);
    const HRESULT hr = PlaceChild(tag, BstrText(channelPath));
    // Refused attempts are recorded too, with the flag false.
    Record(EventKind::CreateChild, childDescription, channelPath, 0, SUCCEEDED(hr));
    if (FAILED(hr)) return hr;
    *child = SysAllocString(tag.c_str());
    return S_OK;
}

HRESULT FrameContainer::DeleteChild(BSTR child, BSTR channelPath, VARIANT_BOOL* result)
{
    // Answer tests result as well, but RemoveChild runs while its arguments are evaluated, so
    // without this check a child could be removed before the null pointer is noticed.
    if (!result) return E_POINTER;
    return Answer(EventKind::DeleteChild, child, RemoveChild(BstrText(child), BstrText(channelPath)), result,
                  channelPath);
}

HRESULT FrameContainer::GetDtmForSystemTag(BSTR systemTag, IDtm** dtm)
{
    if (!dtm) return E_POINTER;
    *dtm = nullptr;
    auto it = dtms_.find(BstrText(systemTag));
    const bool found = it != dtms_.end();
    Record(EventKind::GetDtmForSystemTag, systemTag, nullptr, 0, found);
    if (!found) return E_INVALIDARG;
    // Counts loans per tag, apart from the COM reference that CopyTo hands out. Two loans need two
    // releases; a third release answers VARIANT_FALSE.
    ++lent_[it->first];
    return it->second.CopyTo(dtm);
}

HRESULT FrameContainer::ReleaseDtmForSystemTag(BSTR systemTag, VARIANT_BOOL* result)
{
    auto it = lent_.find(BstrText(systemTag));
    const bool wasLent = it != lent_.end() && it->second > 0;
    // The order of the conditions matters: the count drops only for a real loan whose release can
    // be answered. ReleaseDtmForSystemTag leaves the caller's interface pointer alone.
    if (wasLent && result && --it->second == 0) lent_.erase(it);
    return Answer(EventKind::ReleaseDtmForSystemTag, systemTag, wasLent, result);
}

}  // namespace frame
