/*
 * Runs a thread that sends percentages to a receiver while a run goes. Initialize makes four
 * events and the thread; RunProgress stores the settings under the lock, and StartRun sets the
 * state and then the start event, on which ThreadProc reports 0, goes through the stepped or timed
 * loop, reports 100 and returns to idle. The loops wait in Pause, which the cancel and stop events
 * cut short, and copy the settings afresh each round. StopProgress waits for the idle state and
 * Terminate for the thread's end, so calling Terminate on the ticker's own thread would block it
 * for ever.
 */
#include "dtm/runtime/threading/ProgressTickerImpl.h"

#include <algorithm>

#include "dtm/interfaces/IDTMNotification.h"
#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "dtm/runtime/text/Conversions.h"
#include "dtm/runtime/threading/MessageLoop.h"
#include "dtm/runtime/threading/ThreadRunner.h"
#include "platform/com/Apartment.h"
#include "platform/win32/Threads.h"

namespace {

constexpr std::int16_t kMaxPercentStep = 100;

void CloseEvent(HANDLE& event)
{
    if (event) CloseHandle(event);
    event = nullptr;
}

// Runs a piece of a run; an error of the receiver or the listener is logged and ends only that
// piece, never the ticker's thread, which alone brings the ticker back to idle. The entry names
// the caller.
template <class Body>
void Guarded(Body body, std::source_location where = std::source_location::current())
{
    try {
        body();
    } catch (...) {
        LogCaughtException(LOG_LEVEL_ERROR, _bstr_t(), where);
    }
}

}  // namespace

CProgressTicker* CreateProgressTicker() { return new CProgressTickerImpl; }

CProgressTickerImpl::~CProgressTickerImpl() { Terminate(); }

bool CProgressTickerImpl::Initialize(IDTMNotification* receiver, IProgressTickerListener* listener, bool show)
{
    {
        CAutoLock lock(m_lock);
        m_receiver = receiver;
        m_listener = listener;
        m_show = show;
        if (m_state != StateTerminated) return true;
    }
    // The events come before the thread, because ThreadProc copies their handles into its wait as
    // soon as it runs.
    if (!CreateEvents()) return false;
    if (!m_thread.IsValid())
        m_thread = Threading::CThreadRunner<CProgressTickerImpl>::Run(this, &CProgressTickerImpl::ThreadProc);
    if (!m_thread.IsValid()) {
        CloseEvents();
        return false;
    }
    // Idle comes last: until then RunProgress throws, so no run is accepted before a thread can
    // serve it.
    SetState(StateIdle);
    return true;
}

bool CProgressTickerImpl::CreateEvents()
{
    m_startEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_cancelEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    m_stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    m_idleEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // All four or none: CloseEvent skips null handles, so a partly made set is closed the same
    // way.
    if (m_startEvent && m_cancelEvent && m_stopEvent && m_idleEvent) return true;
    CloseEvents();
    return false;
}

void CProgressTickerImpl::CloseEvents()
{
    for (HANDLE* event : {&m_startEvent, &m_cancelEvent, &m_stopEvent, &m_idleEvent}) CloseEvent(*event);
}

void CProgressTickerImpl::Terminate()
{
    if (GetState() == StateTerminated) return;
    if (m_thread.IsValid()) {
        // The stop event stays set once signalled, so it ends first the pause of a run in progress
        // and then ThreadProc's outer wait.
        SetEvent(m_stopEvent);
        WaitForObjectWithMessageLoop(m_thread.GetHandle(), INFINITE);
        m_thread.Close();
    }
    // SetState still signals the idle event, so the handles are closed after it.
    SetState(StateTerminated);
    CloseEvents();
}

bool CProgressTickerImpl::RunProgress(DWORD interval, std::int16_t percentStep, const _bstr_t& text)
{
    const _bstr_t location = FixedLocation(L"CProgressTickerImpl::RunProgress");
    {
        CAutoLock lock(m_lock);
        if (m_state == StateTerminated) throw CBaseException(location, ErrorCode::ClassNotInitialized, _bstr_t());
        if (percentStep > kMaxPercentStep)
            throw CBaseException(location, ErrorCode::InvalidArgument,
                                 _bstr_t(L"dwPercentStep=") + CConversions::to_string(static_cast<long>(percentStep)));
        // Checked before the fields are written: a refused stepped run leaves the settings of the
        // going run alone, unlike the timed overload.
        if (m_state != StateIdle) return false;
        m_percentStep = percentStep;
        m_interval = interval;
        m_text = text;
    }
    return StartRun(StateSteppedRun);
}

bool CProgressTickerImpl::RunProgress(DWORD interval, DWORD totalDuration, const _bstr_t& text)
{
    {
        CAutoLock lock(m_lock);
        // Taken over first: a run that is going uses them from its next pause on.
        m_totalDuration = totalDuration;
        m_interval = interval;
        m_text = text;
        if (m_state == StateTimedRun || m_state == StateSteppedRun) return false;
        if (m_state == StateTerminated)
            throw CBaseException(FixedLocation(L"CProgressTickerImpl::RunProgress"), ErrorCode::ClassNotInitialized,
                                 _bstr_t());
        if (totalDuration == kNoDuration) return false;
    }
    return StartRun(StateTimedRun);
}

bool CProgressTickerImpl::StartRun(int state)
{
    // A cancel left over from a StopProgress without a run must not end this run at once.
    ResetEvent(m_cancelEvent);
    // The state goes before the start event, since ThreadProc reads it on waking to choose the
    // loop.
    SetState(state);
    if (SetEvent(m_startEvent)) return true;
    SetState(StateIdle);
    return false;
}

int CProgressTickerImpl::StopProgress(bool pumpMessages)
{
    SetEvent(m_cancelEvent);
    for (;;) {
        // The state decides and the event is just the wake-up, so it is read again after each
        // wait.
        const int state = GetState();
        if (state == StateIdle || state == StateTerminated) return state;
        if (pumpMessages)
            WaitForObjectWithMessageLoop(m_idleEvent, INFINITE);
        else
            WaitForSingleObject(m_idleEvent, INFINITE);
    }
}

int CProgressTickerImpl::GetState()
{
    CAutoLock lock(m_lock);
    return m_state;
}

void CProgressTickerImpl::SetState(int state)
{
    CAutoLock lock(m_lock);
    m_state = state;
    // Done under the same lock as the state, so that two threads setting states cannot leave the
    // event at odds with it.
    if (state == StateIdle || state == StateTerminated)
        SetEvent(m_idleEvent);
    else
        ResetEvent(m_idleEvent);
}

// The copy lets the receiver and listener be called without this lock held. Both are plain
// pointers, so they must stay alive while a run may use them.
CProgressTickerImpl::RunSettings CProgressTickerImpl::Settings()
{
    CAutoLock lock(m_lock);
    return {m_receiver, m_listener, m_totalDuration, m_interval, m_percentStep, m_text, m_show};
}

void CProgressTickerImpl::Report(std::uint16_t percent, bool show)
{
    RunSettings settings = Settings();
    if (settings.receiver) settings.receiver->SignalProgress(settings.text, percent, show);
}

bool CProgressTickerImpl::Pause(DWORD milliseconds)
{
    const HANDLE events[] = {m_stopEvent, m_cancelEvent};
    // A failed wait counts as an end too, or a run would loop without pausing.
    return WaitForMultipleObjects(2, events, FALSE, milliseconds) == WAIT_TIMEOUT;
}

unsigned CProgressTickerImpl::ThreadProc()
{
    CoInitialize(nullptr);
    const HANDLE events[] = {m_stopEvent, m_startEvent};
    // With both events set the lower index wins, so a stop goes before a start.
    while (WaitForMultipleObjects(2, events, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
        const int state = GetState();
        Guarded([&] {
            Report(0, Settings().show);
            if (state == StateSteppedRun)
                SteppedRun();
            else if (state == StateTimedRun)
                TimedRun();
        });
        // Guarded separately, so that a receiver or listener that threw during the run does not
        // cost the closing report.
        Guarded([&] { Report(100, false); });
        SetState(StateIdle);
    }
    // A start that lost to the stop event leaves a running state behind; idle here releases a
    // StopProgress waiting on it.
    SetState(StateIdle);
    CoUninitialize();
    return 0;
}

void CProgressTickerImpl::SteppedRun()
{
    int percent = 0;
    for (;;) {
        RunSettings settings = Settings();
        if (!Pause(settings.interval)) return;
        // A step of 0 or below never reaches 100; the percentage then stays at 0.
        percent = std::clamp(percent + settings.percentStep, 0, 100);
        Report(static_cast<std::uint16_t>(percent), settings.show);
        // A step of 30 reports 30, 60, 90 and then 120 clamped to 100; the next round counts from
        // 0 again and reports 30 first.
        if (percent == 100) percent = 0;
    }
}

void CProgressTickerImpl::TimedRun()
{
    const DWORD start = GetTickCount();
    for (;;) {
        RunSettings settings = Settings();
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // gives 32.
        const DWORD passed = GetTickCount() - start;
        const DWORD rest = settings.totalDuration > passed ? settings.totalDuration - passed : 0;
        // The last pause is cut to what is left: a total of 1000 with an interval of 300 waits 300
        // three times, then about 100.
        if (!Pause(std::min(settings.interval, rest))) return;
        const DWORD elapsed = GetTickCount() - start;
        settings = Settings();
        if (elapsed >= settings.totalDuration) {
            // Reached on the ticker's thread with the run's state still set, so a new run cannot
            // start from this call. A cancelled run returns above and skips it.
            if (settings.listener) settings.listener->OnProgressCompleted();
            return;
        }
        // elapsed / total * 100, rounded half up
        const std::uint64_t total = settings.totalDuration;
        // Here elapsed is below total, so total is at least 1 and the result at most 100: 335 of
        // 1000 gives 68000 / 2000 = 34. In 32 bits the product would overflow after about six
        // hours.
        const std::uint64_t percent = (std::uint64_t{elapsed} * 200 + total) / (2 * total);
        Report(static_cast<std::uint16_t>(percent), settings.show);
    }
}
