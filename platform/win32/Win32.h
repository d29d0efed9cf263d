// The Win32 layer in one include.
#pragma once

#include "platform/win32/Messages.h"
#include "platform/win32/MultimediaTimer.h"
#include "platform/win32/Synchronization.h"
#include "platform/win32/SystemInfo.h"
#include "platform/win32/Threads.h"
#include "platform/win32/Win32Types.h"
