// The process heap and giving its free memory back to the system.
#pragma once

#include "platform/win32/Win32Types.h"

HANDLE GetProcessHeap();
// Returns the heap's free memory to the system as far as it can; the size of the largest free
// block left (0 here: the heap does not report it).
SIZE_T HeapCompact(HANDLE heap, DWORD flags);
