// A library the frame registers that needs helper libraries: its DllRegisterServer uses each, so
// the link keeps every one it names.
#include <cstdint>

#ifdef QUILLON_USES_MARK
extern "C" int QuillonJudgeMark();
#endif
#ifdef QUILLON_USES_MIDDLE
extern "C" int QuillonJudgeMiddle();
#endif
#ifdef QUILLON_USES_SWAPPER
extern "C" int QuillonJudgeSwapper();
#endif
#ifdef QUILLON_USES_VERSIONED
extern "C" int QuillonJudgeVersioned();
#endif
#ifdef QUILLON_USES_SYSTEM
#include <bzlib.h>
#endif
#ifdef QUILLON_USES_MATH
#include <cmath>
#endif

extern "C" __attribute__((visibility("default"))) std::int32_t DllRegisterServer()
{
    int used = 0;
#ifdef QUILLON_USES_MATH
    // Needed before the marking helper, which the link names after it.
    volatile double angle = 0.5;
    used += std::cos(angle) > 2.0;
#endif
#ifdef QUILLON_USES_MARK
    used += QuillonJudgeMark();
#endif
#ifdef QUILLON_USES_MIDDLE
    used += QuillonJudgeMiddle();
#endif
#ifdef QUILLON_USES_SWAPPER
    used += QuillonJudgeSwapper();
#endif
#ifdef QUILLON_USES_SYSTEM
    used += BZ2_bzlibVersion() != nullptr;
#endif
#ifdef QUILLON_USES_VERSIONED
    used += QuillonJudgeVersioned();
#endif
    return used >= 0 ? 0 : 1;
}
