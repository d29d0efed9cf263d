// Progress for an operation that reports none of its own: on a thread of its own a ticker
// reports a rising percentage with a fixed text to the DTM's event outlet at a fixed interval,
// either in steps that start again after 100, or in proportion to a known total duration.
#pragma once

#include <cstdint>

#include "platform/com/Bstr.h"
#include "platform/win32/Win32Types.h"

class IDTMNotification;

// Told when a timed run has reached its total duration.
class IProgressTickerListener {
public:
    virtual ~IProgressTickerListener() = default;
    virtual void OnProgressCompleted() = 0;
};

class CProgressTicker {
public:
    enum State : int {
        StateTimedRun = 0,
        StateSteppedRun = 1,
        StateTerminated = 2,
        StateIdle = 3,
    };
    static constexpr DWORD kNoDuration = 0xFFFFFFFF;

    virtual ~CProgressTicker() = default;

    // Keeps the receiver of the reports, the completion listener (or null) and the show flag of
    // the reports; on a terminated ticker also makes its events and starts its thread. False
    // when the thread cannot run (the ticker then stays terminated).
    virtual bool Initialize(IDTMNotification* receiver, IProgressTickerListener* listener, bool show) = 0;
    // Ends the thread (waiting for it while serving the caller's messages) and frees the events.
    virtual void Terminate() = 0;
    // Stepped run: reports 0, then every interval the percentage raised by the step, up to 100
    // and from the start again. False while a run is going. Raises 528 on a terminated ticker,
    // 551 for a step above 100.
    virtual bool RunProgress(DWORD interval, std::int16_t percentStep, const _bstr_t& text) = 0;
    // Timed run: reports 0, then every interval the share of the total duration passed, and
    // tells the listener when the duration is over. False while a run is going (the duration,
    // interval and text are taken over all the same) and for kNoDuration. Raises 528 on a
    // terminated ticker.
    virtual bool RunProgress(DWORD interval, DWORD totalDuration, const _bstr_t& text) = 0;
    // Ends the current run (which reports 100 with the show flag false) and waits until the
    // ticker is idle, serving the caller's messages meanwhile when asked. Never from the
    // ticker's thread. Returns the state reached.
    virtual int StopProgress(bool pumpMessages) = 0;
    virtual int GetState() = 0;
};

// A new ticker, terminated; the caller owns it.
CProgressTicker* CreateProgressTicker();
