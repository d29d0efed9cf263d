// Context help: a help document of the installation shown on the user's desktop by the desktop's
// opener program. Only an existing HTML file is shown, and the program is started with an
// argument vector (never a command line for a shell).
#pragma once

#include <string>

#include "platform/win32/Win32Types.h"

constexpr UINT HH_DISPLAY_TOPIC = 0;
constexpr UINT HH_HELP_CONTEXT = 15;

// HH_HELP_CONTEXT: shows the help document `file` (the absolute path of an existing ".htm" or
// ".html" file) at the topic whose anchor is the context id `data` ("id='12'"); context 0 shows
// it from its start. HH_DISPLAY_TOPIC shows it from its start. The viewer is another program's
// window: the handle answered only stands for it and is null when nothing was shown, with
// HtmlHelpLastFailure telling why (no desktop, no opener program, no such file or topic).
HWND HtmlHelpW(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data);
// Why the calling thread's last HtmlHelpW showed nothing; empty after one that showed its topic.
std::wstring HtmlHelpLastFailure();

namespace quillon::win32 {

// What shows a document on the user's desktop; tests put a recorder in its place.
class DesktopOpener {
public:
    virtual ~DesktopOpener() = default;
    // Shows the file (absolute path, an existing regular file) at the anchor (none when empty);
    // false with the reason.
    virtual bool Open(const std::string& file, const std::string& anchor, std::wstring& reason) = 0;
};

// Puts the opener in the desktop's place (null: the desktop's own again); the one before, null
// for the desktop's own.
DesktopOpener* SetDesktopOpener(DesktopOpener* opener);

}  // namespace quillon::win32
