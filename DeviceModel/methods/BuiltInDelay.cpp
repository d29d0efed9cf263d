/*
 * Runs a count-down page on a multimedia timer. ProcessAnswer starts the periodic timer and blocks
 * the method's thread, while OnTick, on the timer's thread, counts, rewrites the page and sends it
 * through the library. m_done ends the wait after the last tick or a cancel answer.
 */
#include "DeviceModel/methods/BuiltInDelay.h"

#include <atomic>

#include "DeviceModel/methods/BuiltInLibraryBase.h"
#include "DeviceModel/methods/MethodEnvironment.h"
#include "DeviceModel/model/MethodExceptions.h"
#include "dtm/functions/UILayoutDescription.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/runtime/threading/CriticalSection.h"
#include "platform/win32/MultimediaTimer.h"
#include "platform/win32/Synchronization.h"

namespace {

constexpr long kLineHeight = 20;

// Shared by all delays and read when a timer is started, so a change affects later delays and not
// one already counting.
std::atomic<unsigned> tickMilliseconds{CBuiltInDelay::kTickMilliseconds};

// Nothing may leave the timer's thread: an escaping exception would end the process. A tick whose
// page could not be refreshed has already counted, so the delay still ends on time.
void DelayTick(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) noexcept
{
    try {
        reinterpret_cast<CBuiltInDelay*>(user)->OnTick();
    } catch (...) {
        LogCaughtException(LOG_LEVEL_ERROR, L">>DeviceModel<<");
    }
}

}  // namespace

// The message is expanded once: embedded values stay as they were when the page was built, and
// only the seconds change.
CBuiltInDelay::CBuiltInDelay(const std::wstring& title, CBuiltInLibraryBase& library, const std::wstring& message,
                             const VariableIds& ids, std::int32_t seconds)
    : CBuiltInUIBase(title),
      CBuiltInEmbedVarBase(library.GetEnvironment(), library.GetLocalVariableAccess(), ids),
      m_library(library),
      m_message(ExpandMessage(message)),
      m_seconds(seconds)
{
    CUILayoutDescription writer(Page());
    AddViewAndCaption(writer);
    writer.AddStaticTextControl(2, L"static_control", L"");
    WriteRemaining(seconds);
    // Measured after WriteRemaining has filled the label, so that the line with the seconds counts
    // too.
    const long height = kLineHeight * CountLines(Page().selectSingleNode(L"//ControlData/@label").text());
    writer.SetOverwriteSize(400, height > kStaticTextHeight ? height : kStaticTextHeight);
    AddButton(writer, 5, L"cancel");
    AddResponseValue(nullptr, L"");
    SetResponseAttribute(L"clicked", L"cancel");
}

void CBuiltInDelay::WriteRemaining(std::int32_t remaining)
{
    // The countdown speaks the user's language as the rest of the page does.
    SetStaticText(StripLeadingLineBreak(m_message + L"\n" + GetLanguageText(L"METHOD_DELAY_UPDATE_IN").str() + L" " +
                                        std::to_wstring(remaining) + L" s"));
}

void CBuiltInDelay::ProcessAnswer()
{
    m_ticks = 0;
    if (m_seconds <= 0) return;
    const MMRESULT timer = timeSetEvent(GetTickMilliseconds(), 500, &DelayTick, reinterpret_cast<DWORD_PTR>(this),
                                        TIME_PERIODIC | TIME_CALLBACK_FUNCTION);
    // Without a timer nothing would count, and the wait below could only end by a cancel or the
    // closing.
    if (!timer) throw std::runtime_error("The delay's timer could not be started");
    const HANDLE handles[] = {m_done.GetHandle(), m_library.GetAbortEvent(),
                              m_library.GetEnvironment()->GetClosingEvent()};
    const DWORD woken = WaitForMultipleObjects(3, handles, FALSE, INFINITE);
    timeKillEvent(timer);  // also waits for a tick in progress
    // A cancel answer also sets m_done and so returns normally here; ExecuteUIBuiltIn then sees
    // the answer code and throws. This throw covers the abort and closing events, and a failed
    // wait.
    if (woken != WAIT_OBJECT_0) throw cancel_exception();
}

void CBuiltInDelay::SetTickMilliseconds(unsigned milliseconds) { tickMilliseconds = milliseconds; }

unsigned CBuiltInDelay::GetTickMilliseconds() { return tickMilliseconds; }

void CBuiltInDelay::OnTick()
{
    CAutoLock lock(m_library.GetLock());
    ++m_ticks;
    // With 3 seconds the first page shows 3, ticks one and two show 2 and 1, and the third sets
    // m_done without sending a page for 0.
    if (GetAnswerCode() == Cancel || m_ticks >= m_seconds) {
        m_done.Set();
        return;
    }
    WriteRemaining(m_seconds - m_ticks);
    m_library.SendPage(*this);
}
