// A hidden window that owns the online control's timers, since the edit model is no window:
// every tick goes to the edit model. The cyclic timer is restarted, never doubled.
#pragma once

#include <functional>

#include "platform/atl/MessageMap.h"
#include "platform/atl/WindowImpl.h"

class CTimerView : public CWindowImpl<CTimerView> {
public:
    explicit CTimerView(std::function<void(unsigned int)> onTick) : m_onTick(std::move(onTick)) {}
    ~CTimerView();

    // A hidden child of the given window; its timers end with it.
    bool CreateHidden(HWND parent);
    void SetTimer(unsigned int interval, unsigned int timerId);
    void KillTimer(unsigned int timerId);
    bool IsCyclicTimerRunning() const { return m_cyclicRunning; }

    static constexpr unsigned int kCyclicTimer = 10;

    // Named, so that a look at the control's windows tells it apart from the views.
    DECLARE_WND_CLASS_EX(L"QuillonTimerView", 0, COLOR_WINDOW)

    BEGIN_MSG_MAP(CTimerView)
    MESSAGE_HANDLER(WM_TIMER, OnTimer)
    END_MSG_MAP()

private:
    LRESULT OnTimer(UINT, WPARAM timerId, LPARAM, BOOL& handled);

    std::function<void(unsigned int)> m_onTick;
    bool m_cyclicRunning = false;
};
