// The desktop's browser behind the layer's web links. The URL has been checked before it comes
// here; the toolkit parses it again strictly and hands only a web URL on.
#include <QDesktopServices>
#include <QUrl>

#include "platform/ui/Backing.h"

namespace quillon::ui::qt {

bool OpenInBrowser(const std::wstring& url, std::wstring& reason)
{
    if (!detail::OnUserInterfaceThread()) {
        reason = L"web links open only on the user-interface thread";
        return false;
    }
    const QUrl parsed(QString::fromStdWString(url), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.isRelative() || parsed.isLocalFile() || parsed.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        reason = L"not an absolute http or https URL: " + url;
        return false;
    }
    if (!QDesktopServices::openUrl(parsed)) {
        reason = L"the desktop has no browser for " + url;
        return false;
    }
    return true;
}

}  // namespace quillon::ui::qt
