// What the DTMs told the frame: every event, container request and dialog, in arrival order.
//
// The frame's container objects live in the frame's apartment, so every record arrives on the
// frame thread (calls from other threads come through proxies); the log is not locked. An
// observer sees each record as it is added; the command line prints from there.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace frame {

enum class EventKind {
    ParameterChanged,
    ErrorMessage,
    Progress,
    UploadFinished,
    DownloadFinished,
    ApplicationClosed,
    FunctionChanged,
    Print,
    OnlineStateChanged,
    PreparedToRelease,
    PreparedToReleaseCommunication,
    InvokedFunctionFinished,
    ScanResponse,
    StateChanged,
    SaveRequest,
    LockDataSet,
    UnlockDataSet,
    OpenActiveXControl,
    CloseActiveXControl,
    UserDialog,
    AuditTrailStart,
    AuditTrailEvent,
    AuditTrailEnd,
    GetDtmForSystemTag,
    ReleaseDtmForSystemTag,
    GetChildren,
    CreateChild,
    DeleteChild,
};

// The name of the frame method that records the kind ("OnProgress", "LockDataSet", ...).
const char* EventName(EventKind kind);

struct FrameEvent {
    EventKind kind;
    std::wstring subject;  // the system tag, or the invoke id for events that carry one
    std::wstring text;     // message, title, document, parameter or answer
    long number = 0;       // percent of a progress event
    bool flag = false;     // success, online, show, or the frame's yes
};

class FrameEvents {
public:
    using Observer = std::function<void(const FrameEvent&)>;

    void Add(FrameEvent event);
    const std::vector<FrameEvent>& All() const { return events_; }
    std::size_t Count(EventKind kind) const;
    std::size_t Count(EventKind kind, const std::wstring& subject) const;
    // The last event of the kind, or null.
    const FrameEvent* Last(EventKind kind) const;
    // Forgets every event and gives their memory back.
    void Clear()
    {
        std::vector<FrameEvent>().swap(events_);
        counts_.clear();
    }
    void SetObserver(Observer observer) { observer_ = std::move(observer); }

private:
    std::vector<FrameEvent> events_;
    // Events by kind and subject: a frame with a thousand DTMs counts one DTM's events often.
    std::map<std::pair<EventKind, std::wstring>, std::size_t> counts_;
    Observer observer_;
};

}  // namespace frame
