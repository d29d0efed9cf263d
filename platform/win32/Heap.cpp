#include "platform/win32/Heap.h"

#include <malloc.h>

HANDLE GetProcessHeap()
{
    static int heap;  // the C library's heap has no handle of its own: any stable address names it
    return &heap;
}

SIZE_T HeapCompact(HANDLE, DWORD)
{
    ::malloc_trim(0);
    return 0;
}
