/*
 * Passes WM_TIMER ticks with their timer id to the callback, and tracks whether the cyclic timer
 * runs.
 */
#include "ui/edit/TimerView.h"

CTimerView::~CTimerView()
{
    if (IsWindow()) DestroyWindow();
}

bool CTimerView::CreateHidden(HWND parent)
{
    RECT none{0, 0, 0, 0};
    return Create(parent, none, nullptr, WS_CHILD | WS_CLIPSIBLINGS) != nullptr;
}

void CTimerView::SetTimer(unsigned int interval, unsigned int timerId)
{
    if (!IsWindow()) return;
    // The qualified call reaches the base, which takes the id first; unqualified, it would call
    // this method again with the arguments swapped.
    CWindowImpl<CTimerView>::SetTimer(timerId, interval);
    if (timerId == kCyclicTimer) m_cyclicRunning = true;
}

void CTimerView::KillTimer(unsigned int timerId)
{
    if (timerId == kCyclicTimer && !m_cyclicRunning) return;
    if (IsWindow()) CWindowImpl<CTimerView>::KillTimer(timerId);
    if (timerId == kCyclicTimer) m_cyclicRunning = false;
}

LRESULT CTimerView::OnTimer(UINT, WPARAM timerId, LPARAM, BOOL& handled)
{
    handled = TRUE;
    if (m_onTick) m_onTick(static_cast<unsigned int>(timerId));
    return 0;
}
