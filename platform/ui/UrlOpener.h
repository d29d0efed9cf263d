// Web links: an absolute http or https URL handed to the desktop's browser. Nothing else is
// opened: no local file, no other scheme, nothing run as a program. This is the road for links a
// control shows (a company's home page); help documents of the installation take HtmlHelpW.
#pragma once

#include <optional>
#include <string>

namespace quillon::ui {

// A URL that passed the check, with its parts.
struct WebUrl {
    std::wstring text;    // the whole URL as given
    std::wstring scheme;  // "http" or "https", lower case
    std::wstring host;    // a name, an IPv4 address or a bracketed IPv6 address
};

// The URL when the text is an absolute http or https URL with a host (no user part, no white
// space or control characters, a port of digits only); none otherwise.
std::optional<WebUrl> ParseWebUrl(const std::wstring& text);

// What hands a checked URL to the desktop; tests put a recorder in its place.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // False with the reason when nothing was opened.
    virtual bool Open(const WebUrl& url, std::wstring& reason) = 0;
};

// Puts the opener in the desktop's place (null: the desktop's own again); the one before, null
// for the desktop's own. The desktop's own needs the user-interface thread (UserInterface.h).
UrlOpener* SetUrlOpener(UrlOpener* opener);

// Checks the text and opens it; false with the reason when it is refused or nothing opened.
bool OpenWebUrl(const std::wstring& text, std::wstring& reason);

}  // namespace quillon::ui
