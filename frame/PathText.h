// A path is the bytes the system gets. The frame carries paths through the platform's wide texts
// (the class registry's entries, the folders a DTM is told, the window's dialogs), which hold UTF-8
// only: a path whose bytes are not UTF-8 would name one file where it is checked and locked and
// another where it is written, so it is refused before anything is read, locked or sent.
#pragma once

#include <string>

namespace frame {

// Why the path cannot be used as the file its bytes name (it holds a NUL, a byte of no UTF-8
// character or a surrogate, or it is longer than the system takes a path), with `what`
// ("--project", "the class registry") and the path shown; empty when it can.
std::string PathTextRefusal(const std::string& what, const std::string& path);
// Only the reason ("byte 5 (0xE9) starts no character of UTF-8, ..."); empty when the path's bytes
// come back unchanged through the wide texts.
std::string UntextualReason(const std::string& path);

}  // namespace frame
