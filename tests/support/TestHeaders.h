// The headers nearly every test program includes, precompiled once for all of them (see
// tests/support/CMakeLists.txt): GoogleTest and GoogleMock, the standard headers the tests use
// most, and the COM and Win32 layers. Parsing these took most of a test file's compile time.
// Only headers every test program can include belong here: each links the platform layer.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/com/Com.h"
#include "platform/win32/Win32.h"
