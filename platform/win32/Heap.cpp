#include "platform/win32/Heap.h"

#include <malloc.h>

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizers' allocator counts, from their runtime (the compiler ships no header for them).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
extern "C" std::size_t __sanitizer_get_heap_size();
#define QUILLON_SANITIZER_HEAP 1
#endif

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

BOOL HeapSummary(HANDLE, DWORD, LPHEAP_SUMMARY summary)
{
    if (!summary || summary->cb < sizeof(HEAP_SUMMARY)) return FALSE;
#ifdef QUILLON_SANITIZER_HEAP
    summary->cbAllocated = __sanitizer_get_current_allocated_bytes();
    summary->cbCommitted = __sanitizer_get_heap_size();
#else
    const struct mallinfo2 info = ::mallinfo2();
    summary->cbAllocated = info.uordblks + info.hblkhd;
    summary->cbCommitted = info.arena + info.hblkhd;
#endif
    summary->cbReserved = summary->cbCommitted;
    summary->cbMaxReserve = 0;
    return TRUE;
}
