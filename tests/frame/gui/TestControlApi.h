// The test control library: a user-interface control of the tests' own, which the frame's window
// hosts as it hosts a DTM's controls, and what it records of the frame's calls.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/BaseTypes.h"
#include "platform/win32/Win32Types.h"

struct IDtm;

namespace frametest {

constexpr CLSID CLSID_TestControl = MakeGuid("6F1C2B8E-4A7D-4E39-9B50-3D8E2C1A7F64");
constexpr wchar_t kTestControlProgId[] = L"QuillonFrame.TestControl";

struct TestControlRecord {
    std::vector<std::string> calls;  // the frame's calls in order: "DoVerb", "Init", ...
    HWND parent = nullptr;           // of DoVerb
    RECT position{};                 // of DoVerb
    std::vector<RECT> placed;        // of each SetObjectRects
    std::wstring invokeId;           // of Init
    std::wstring functionCall;
    IDtm* dtm = nullptr;
    HWND window = nullptr;  // the control's window while it has one
    bool refuseRelease = false;
    bool refuseInit = false;              // Init answers FALSE
    std::function<void()> duringInit;     // what happens while the control initialises (a dialog, ...)
    std::function<void()> duringRelease;  // what happens while it is asked to let go (a question, ...)
    int alive = 0;                     // control objects not yet deleted
};

// Exported by the library as QuillonTestControlRecord.
using TestControlRecordFunction = TestControlRecord* (*)();

}  // namespace frametest
