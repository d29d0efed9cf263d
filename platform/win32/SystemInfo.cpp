#include "platform/win32/SystemInfo.h"

#include <sys/utsname.h>

#include "platform/base/Utf8.h"

BOOL GetOsReleaseInfo(OS_RELEASE_INFO* info)
{
    struct utsname names {};
    if (!info || ::uname(&names) != 0) return FALSE;
    info->systemName = Utf8ToWide(names.sysname);
    info->release = Utf8ToWide(names.release);
    info->version = Utf8ToWide(names.version);
    info->machine = Utf8ToWide(names.machine);
    return TRUE;
}
