/*
 * Checks that a text is a web URL and passes it to an opener only then. OpenWebUrl parses first,
 * answers a refused text with a reason in the layer's language, and otherwise calls the
 * replacement opener if one is set, else the desktop's browser.
 */
#include "platform/ui/UrlOpener.h"

#include <algorithm>
#include <atomic>
#include <cwctype>

#include "platform/ui/UiLanguage.h"

namespace quillon::ui {
namespace qt {

// The desktop's browser (qt/Desktop.cpp).
bool OpenInBrowser(const std::wstring& url, std::wstring& reason);

}  // namespace qt

namespace {

class DesktopBrowser : public UrlOpener {
public:
    bool Open(const WebUrl& url, std::wstring& reason) override { return qt::OpenInBrowser(url.text, reason); }
};

std::atomic<UrlOpener*> replacement{nullptr};

// The replacement is a borrowed pointer: whoever sets it keeps it alive until it is taken out and
// no call is still using it.
UrlOpener& Opener()
{
    static DesktopBrowser desktop;
    UrlOpener* other = replacement.load();
    return other ? *other : desktop;
}

std::wstring Lower(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](wchar_t c) { return std::towlower(c); });
    return text;
}

// The ASCII test comes first because iswalnum follows the locale and could accept letters such as
// "ü".
bool IsHostCharacter(wchar_t c) { return (c < 0x80 && std::iswalnum(c)) || c == L'-' || c == L'.'; }

bool IsIpv6Character(wchar_t c) { return (c < 0x80 && std::iswxdigit(c)) || c == L':' || c == L'.'; }

bool IsHost(const std::wstring& host)
{
    // "[]" fails the size test, then fails below too, since a bracket is no host character.
    if (host.size() > 2 && host.front() == L'[' && host.back() == L']')
        return std::all_of(host.begin() + 1, host.end() - 1, IsIpv6Character);
    return !host.empty() && host.front() != L'.' && host.front() != L'-' &&
           std::all_of(host.begin(), host.end(), IsHostCharacter);
}

// Splits the authority into host and port; false when either is malformed.
bool ReadAuthority(const std::wstring& authority, std::wstring& host)
{
    if (authority.find(L'@') != std::wstring::npos) return false;
    const std::size_t bracket = authority.rfind(L']');
    const std::size_t colon = authority.rfind(L':');
    std::wstring port;
    host = authority;
    // Only a colon after the bracket starts a port: "[::1]:8080" splits at index 5, while in
    // "[::1]" the last colon, at index 2, belongs to the address.
    if (colon != std::wstring::npos && (bracket == std::wstring::npos || colon > bracket)) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
        if (port.empty() || port.size() > 5 ||
            !std::all_of(port.begin(), port.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; }))
            return false;
    }
    return IsHost(host);
}

}  // namespace

std::optional<WebUrl> ParseWebUrl(const std::wstring& text)
{
    if (std::any_of(text.begin(), text.end(), [](wchar_t c) { return c <= 0x20 || c == 0x7F; })) return std::nullopt;
    const std::size_t separator = text.find(L"://");
    if (separator == std::wstring::npos) return std::nullopt;
    WebUrl url;
    url.text = text;
    url.scheme = Lower(text.substr(0, separator));
    if (url.scheme != L"http" && url.scheme != L"https") return std::nullopt;
    const std::size_t start = separator + 3;
    const std::size_t end = text.find_first_of(L"/?#", start);
    const std::wstring authority = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
    if (!ReadAuthority(authority, url.host)) return std::nullopt;
    url.host = Lower(url.host);
    return url;
}

// The exchange is one atomic step, so the caller can later put back exactly the opener it
// displaced.
UrlOpener* SetUrlOpener(UrlOpener* opener) { return replacement.exchange(opener); }

bool OpenWebUrl(const std::wstring& text, std::wstring& reason)
{
    const std::optional<WebUrl> url = ParseWebUrl(text);
    if (!url) {
        reason = TextOf(LayerText::NotAWebUrl, text);
        return false;
    }
    return Opener().Open(*url, reason);
}

}  // namespace quillon::ui
