// The progress ticker with its thread and events.
#pragma once

#include "dtm/runtime/threading/CriticalSection.h"
#include "dtm/runtime/threading/ProgressTicker.h"
#include "dtm/runtime/threading/ThreadInfo.h"

class CProgressTickerImpl : public CProgressTicker {
public:
    CProgressTickerImpl() = default;
    CProgressTickerImpl(const CProgressTickerImpl&) = delete;
    CProgressTickerImpl& operator=(const CProgressTickerImpl&) = delete;
    ~CProgressTickerImpl() override;

    bool Initialize(IDTMNotification* receiver, IProgressTickerListener* listener, bool show) override;
    void Terminate() override;
    bool RunProgress(DWORD interval, std::int16_t percentStep, const _bstr_t& text) override;
    bool RunProgress(DWORD interval, DWORD totalDuration, const _bstr_t& text) override;
    int StopProgress(bool pumpMessages) override;
    int GetState() override;

private:
    // What a run reads of the fields that the owner may change while it goes.
    struct RunSettings {
        IDTMNotification* receiver;
        IProgressTickerListener* listener;
        DWORD totalDuration;
        DWORD interval;
        std::int16_t percentStep;
        _bstr_t text;
        bool show;
    };

    unsigned ThreadProc();
    void SteppedRun();
    void TimedRun();
    // Waits one pause of a run: false when the run is to end (stop or cancel event).
    bool Pause(DWORD milliseconds);
    void Report(std::uint16_t percent, bool show);
    RunSettings Settings();
    // Sets the state under the lock; the idle event follows it (set exactly while no run goes).
    void SetState(int state);
    bool StartRun(int state);
    bool CreateEvents();
    void CloseEvents();

    IDTMNotification* m_receiver = nullptr;
    IProgressTickerListener* m_listener = nullptr;
    DWORD m_totalDuration = kNoDuration;
    DWORD m_interval = 0;
    std::int16_t m_percentStep = 0;
    _bstr_t m_text;
    HANDLE m_startEvent = nullptr;   // auto-reset: starts a run
    HANDLE m_cancelEvent = nullptr;  // auto-reset: ends the current run
    HANDLE m_stopEvent = nullptr;    // manual reset: ends the thread
    HANDLE m_idleEvent = nullptr;    // manual reset: set while no run goes; StopProgress waits for it
    int m_state = StateTerminated;
    Threading::ThreadInfo m_thread;
    Threading::CCriticalSection m_lock;  // guards every field a run reads and the state
    bool m_show = true;
};
