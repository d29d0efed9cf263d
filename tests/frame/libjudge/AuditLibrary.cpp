// An audit module of the loader that says one line when the loader starts it, as a developer's
// tracing tool does, on the stream QUILLON_AUDIT_STREAM, and audits nothing else.
#include <link.h>

#include <cstdio>

extern "C" __attribute__((visibility("default"))) unsigned int la_version(unsigned int)
{
    std::fputs("quillon audit module: watching the loader\n", QUILLON_AUDIT_STREAM);
    std::fflush(QUILLON_AUDIT_STREAM);
    return LAV_CURRENT;
}
