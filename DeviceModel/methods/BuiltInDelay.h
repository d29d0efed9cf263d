// delay: shows a message with the seconds that remain and counts them down, one page a second,
// without waiting for the user. A "cancel" answer, a cancel of the method or the DTM's closing
// end it early; any other answer is ignored and the count-down goes on.
#pragma once

#include "DeviceModel/methods/BuiltInEmbedVarBase.h"
#include "DeviceModel/methods/BuiltInUIBase.h"
#include "dtm/runtime/threading/Event.h"

class CBuiltInLibraryBase;

class CBuiltInDelay : public CBuiltInUIBase, public CBuiltInEmbedVarBase {
public:
    static constexpr unsigned kTickMilliseconds = 1000;
    // The length of one counted second, kTickMilliseconds unless a test shortens it to run a
    // method's delays quickly; the pages and their count stay the same.
    static void SetTickMilliseconds(unsigned milliseconds);
    static unsigned GetTickMilliseconds();

    // The library sends the refreshed pages and guards the page against an arriving answer.
    CBuiltInDelay(const std::wstring& title, CBuiltInLibraryBase& library, const std::wstring& message,
                  const VariableIds& ids, std::int32_t seconds);
    bool ExpectsAnswer() override { return false; }
    // The count-down; zero or fewer seconds return at once. cancel_exception when the method is
    // cancelled or the DTM closes meanwhile.
    void ProcessAnswer() override;

    // One tick of the timer (on the timer's thread).
    void OnTick();
    std::int32_t GetTicks() const { return m_ticks; }

protected:
    // The count-down rewrites its own page on every tick, whatever the control answered.
    bool AnswerReplacesPage() const override { return false; }

private:
    void WriteRemaining(std::int32_t remaining);

    CBuiltInLibraryBase& m_library;
    Threading::CEvent m_done{false, false};
    std::wstring m_message;
    std::int32_t m_seconds;
    std::int32_t m_ticks = 0;
};
