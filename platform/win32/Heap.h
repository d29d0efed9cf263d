// The process heap and giving its free memory back to the system.
#pragma once

#include "platform/win32/Win32Types.h"

HANDLE GetProcessHeap();
// Returns the heap's free memory to the system as far as it can; the size of the largest free
// block left (0 here: the heap does not report it).
SIZE_T HeapCompact(HANDLE heap, DWORD flags);

// What the heap holds: the bytes of the blocks in use and the bytes taken from the system. Of the
// C library's heap, the main arena and the blocks mapped on their own (other threads' arenas are
// not counted, and blocks a thread keeps cached for its next allocations count as in use); under a
// sanitizer, its allocator's counts.
struct HEAP_SUMMARY {
    DWORD cb = sizeof(HEAP_SUMMARY);
    SIZE_T cbAllocated = 0;
    SIZE_T cbCommitted = 0;
    SIZE_T cbReserved = 0;
    SIZE_T cbMaxReserve = 0;
};
using LPHEAP_SUMMARY = HEAP_SUMMARY*;
BOOL HeapSummary(HANDLE heap, DWORD flags, LPHEAP_SUMMARY summary);
