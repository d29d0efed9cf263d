/*
 * Keeps the log of what the DTMs reported and answers questions about it. Add is the way in: it
 * updates counts_, appends to events_ and then calls the observer, so the two containers agree as
 * long as both change together, as they do in Add and Clear.
 */
#include "frame/FrameEvents.h"

#include <algorithm>

namespace frame {

// The text is the method's name, which can differ from the enumerator: AuditTrailStart gives
// "OnStartTransaction". A new kind needs its case here, or it shows as "?".
const char* EventName(EventKind kind)
{
    switch (kind) {
    case EventKind::ParameterChanged: return "OnParameterChanged";
    case EventKind::ErrorMessage: return "OnErrorMessage";
    case EventKind::Progress: return "OnProgress";
    case EventKind::UploadFinished: return "OnUploadFinished";
    case EventKind::DownloadFinished: return "OnDownloadFinished";
    case EventKind::ApplicationClosed: return "OnApplicationClosed";
    case EventKind::FunctionChanged: return "OnFunctionChanged";
    case EventKind::Print: return "OnPrint";
    case EventKind::OnlineStateChanged: return "OnOnlineStateChanged";
    case EventKind::PreparedToRelease: return "OnPreparedToRelease";
    case EventKind::PreparedToReleaseCommunication: return "OnPreparedToReleaseCommunication";
    case EventKind::InvokedFunctionFinished: return "OnInvokedFunctionFinished";
    case EventKind::ScanResponse: return "OnScanResponse";
    case EventKind::StateChanged: return "OnStateChanged";
    case EventKind::SaveRequest: return "SaveRequest";
    case EventKind::LockDataSet: return "LockDataSet";
    case EventKind::UnlockDataSet: return "UnlockDataSet";
    case EventKind::OpenActiveXControl: return "OpenActiveXControlRequest";
    case EventKind::CloseActiveXControl: return "CloseActiveXControlRequest";
    case EventKind::UserDialog: return "UserDialog";
    case EventKind::AuditTrailStart: return "OnStartTransaction";
    case EventKind::AuditTrailEvent: return "OnAuditTrailEvent";
    case EventKind::AuditTrailEnd: return "OnEndTransaction";
    case EventKind::GetDtmForSystemTag: return "GetDtmForSystemTag";
    case EventKind::ReleaseDtmForSystemTag: return "ReleaseDtmForSystemTag";
    case EventKind::GetChildren: return "GetChildren";
    case EventKind::CreateChild: return "CreateChild";
    case EventKind::DeleteChild: return "DeleteChild";
    }
    return "?";
}

void FrameEvents::Add(FrameEvent event)
{
    // Counted before the move below, which takes the subject out of event.
    ++counts_[{event.kind, event.subject}];
    events_.push_back(std::move(event));
    // The observer comes last and is given the stored event, since the parameter has been moved
    // from. Its reference is good only until the log next changes.
    if (observer_) observer_(events_.back());
}

std::size_t FrameEvents::Count(EventKind kind) const
{
    // Walks the whole log, unlike the count by subject, which is a map lookup.
    return static_cast<std::size_t>(
        std::count_if(events_.begin(), events_.end(), [&](const FrameEvent& e) { return e.kind == kind; }));
}

std::size_t FrameEvents::Count(EventKind kind, const std::wstring& subject) const
{
    const auto found = counts_.find({kind, subject});
    return found == counts_.end() ? 0 : found->second;
}

const FrameEvent* FrameEvents::Last(EventKind kind) const
{
    // Searches from the newest event back. The pointer leads into events_, so a later Add or Clear
    // can leave it dangling.
    auto it = std::find_if(events_.rbegin(), events_.rend(), [&](const FrameEvent& e) { return e.kind == kind; });
    return it == events_.rend() ? nullptr : &*it;
}

}  // namespace frame
