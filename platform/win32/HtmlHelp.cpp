/*
 * Checks a help request in steps (command, path and extension, then the topic's anchor in the
 * document's text) and hands the document to an opener: the replacement if one is set, else the
 * built-in one, which spawns xdg-open with a file URL. A refusal at any step leaves its reason in
 * a string of the calling thread. The next request on that thread clears it, so it must be read
 * there before then.
 */
#include "platform/win32/HtmlHelp.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/Utf8.h"

extern char** environ;

namespace quillon::win32 {
namespace {

// The desktop's opener program, found on PATH, started without a shell.
class XdgOpener : public DesktopOpener {
public:
    bool Open(const std::string& file, const std::string& anchor, std::wstring& reason) override
    {
        // Checked before the start because the exit status of xdg-open is dropped below; without a
        // desktop the call would otherwise report success.
        if (!HasDesktop()) {
            reason = L"no desktop to show the help on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
            return false;
        }
        const std::string program = FindProgram("xdg-open");
        if (program.empty()) {
            reason = L"no program to open the help with (xdg-open is not installed)";
            return false;
        }
        std::string url = FileUrl(file);
        if (!anchor.empty()) url += "#" + anchor;
        std::vector<char*> arguments{const_cast<char*>(program.c_str()), url.data(), nullptr};
        pid_t child = 0;
        // posix_spawn returns the error number itself, so the reason is made from the result and
        // not from errno.
        const int failed = ::posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments.data(), environ);
        if (failed != 0) {
            reason = L"the help viewer did not start (" + Utf8ToWide(std::strerror(failed)) + L")";
            return false;
        }
        // The opener hands the document to the desktop and ends; its end is awaited aside.
        std::thread([child] {
            // Reaps the child, which would stay a zombie while this process lives. The pid is
            // captured by value, as the thread outlives this call.
            int status = 0;
            ::waitpid(child, &status, 0);
        }).detach();
        // True says that the program was started, not that a viewer has appeared.
        return true;
    }

private:
    // A variable that is set but empty counts as unset.
    static bool HasDesktop()
    {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
            const char* value = std::getenv(name);
            if (value && *value) return true;
        }
        return false;
    }
    static std::string FindProgram(const std::string& name)
    {
        const char* path = std::getenv("PATH");
        std::string folders = path ? path : "";
        std::size_t start = 0;
        while (start <= folders.size()) {
            // The last folder has no colon after it, so npos is cut to the string's size.
            // "/usr/bin:/bin" gives ends 8 and 13; start is then 14, past the size, and the loop
            // stops.
            const std::size_t end = std::min(folders.find(':', start), folders.size());
            const std::string folder = folders.substr(start, end - start);
            start = end + 1;
            // An empty or relative entry would make the program found depend on the current
            // folder.
            if (folder.empty() || folder.front() != '/') continue;  // only absolute folders
            const std::string candidate = folder + "/" + name;
            // X_OK also holds for a folder that may be searched, hence the second test.
            if (::access(candidate.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(candidate)) return candidate;
        }
        return {};
    }
    // The path as a file URL, every byte but the unreserved ones and "/" escaped.
    static std::string FileUrl(const std::string& file)
    {
        static const char hex[] = "0123456789ABCDEF";
        std::string url = "file://";
        // Read as unsigned: a byte above 0x7F could be negative as a plain char, which isalnum
        // does not accept and which would index outside hex.
        for (const unsigned char c : file) {
            if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
                url += static_cast<char>(c);
            } else {
                url += '%';
                url += hex[c >> 4];
                url += hex[c & 0x0F];
            }
        }
        return url;
    }
};

// Null stands for the built-in opener. The object is not owned here: whoever sets it keeps it
// alive while a request may still use it.
std::atomic<DesktopOpener*> replacement{nullptr};

DesktopOpener& Opener()
{
    static XdgOpener desktop;
    // Loaded once, so the test and the use see the same pointer even if another thread swaps it in
    // between.
    DesktopOpener* other = replacement.load();
    return other ? *other : desktop;
}

std::wstring& LastFailure()
{
    thread_local std::wstring reason;
    return reason;
}

// Whether the document has the topic: an element whose id (or name) is the context id.
bool HasTopic(const std::filesystem::path& file, const std::string& topic)
{
    std::ifstream in(file, std::ios::binary);
    // A file that can't be read gives an empty text, and so no topic.
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    for (const char* attribute : {"id=\"", "id='", "name=\"", "name='"}) {
        // The closing quote is the attribute's own last character. Including it keeps topic 1 from
        // matching id="12".
        const std::string quote(1, attribute[std::char_traits<char>::length(attribute) - 1]);
        if (text.find(attribute + topic + quote) != std::string::npos) return true;
    }
    return false;
}

// The standing-in handle of a help viewer shown on the desktop.
HWND ShownViewer() { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(1)); }

}  // namespace

DesktopOpener* SetDesktopOpener(DesktopOpener* opener) { return replacement.exchange(opener); }

}  // namespace quillon::win32

HWND HtmlHelpW(HWND, LPCWSTR file, UINT command, DWORD_PTR data)
{
    namespace fs = std::filesystem;
    std::wstring& failure = quillon::win32::LastFailure();
    failure.clear();
    if (command != HH_HELP_CONTEXT && command != HH_DISPLAY_TOPIC) {
        failure = L"the help command " + std::to_wstring(command) + L" is not supported";
        return nullptr;
    }
    const fs::path path = file ? fs::path(WideToUtf8(file)) : fs::path();
    std::error_code error;
    // Compared with case, so ".HTML" is refused.
    const fs::path extension = path.extension();
    if (path.empty() || !path.is_absolute() || !fs::is_regular_file(path, error) ||
        (extension != ".html" && extension != ".htm")) {
        failure = L"no help document at \"" + (file ? std::wstring(file) : std::wstring()) + L"\"";
        return nullptr;
    }
    // An empty topic skips the search and leaves the URL without an anchor; data is ignored for
    // HH_DISPLAY_TOPIC.
    const std::string topic = command == HH_HELP_CONTEXT && data != 0 ? std::to_string(data) : std::string();
    if (!topic.empty() && !quillon::win32::HasTopic(path, topic)) {
        failure = L"the help document has no topic " + Utf8ToWide(topic);
        return nullptr;
    }
    if (!quillon::win32::Opener().Open(path.string(), topic, failure)) return nullptr;
    return quillon::win32::ShownViewer();
}

std::wstring HtmlHelpLastFailure() { return quillon::win32::LastFailure(); }
