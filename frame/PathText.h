// A path is the bytes the system gets. The frame carries paths through the platform's wide texts
// (the class registry's entries, the folders a DTM is told, the window's dialogs), which hold UTF-8
// only: a path whose bytes are not UTF-8 would name one file where it is checked and locked and
// another where it is written, so it is refused before anything is read, locked or sent.
#pragma once

#include <string>

namespace frame {

// A path's bytes on one line as the terminal shows them: its characters as they are, a control
// character and each byte of no UTF-8 character as \xNN.
std::string ShownPath(const std::string& path);

// Why the path cannot be used as the file its bytes name (it holds a NUL, or a byte of no UTF-8
// character), with `what` ("--project", "the class registry") and the path shown; empty when it can.
std::string PathTextRefusal(const std::string& what, const std::string& path);

}  // namespace frame
