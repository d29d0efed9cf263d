// The desktop's browser behind the layer's web links. The URL has been checked before it comes
// here; the toolkit parses it again strictly and hands only a web URL on. Why it did not open is
// said in the layer's language: a control shows it to the user.
#include <QDesktopServices>
#include <QUrl>

#include "platform/ui/Backing.h"
#include "platform/ui/UiLanguage.h"

namespace quillon::ui::qt {

bool OpenInBrowser(const std::wstring& url, std::wstring& reason)
{
    if (!detail::OnUserInterfaceThread()) {
        reason = TextOf(LayerText::NotOnUiThread);
        return false;
    }
    const QUrl parsed(QString::fromStdWString(url), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.isRelative() || parsed.isLocalFile() || parsed.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        reason = TextOf(LayerText::NotAWebUrl, url);
        return false;
    }
    if (!QDesktopServices::openUrl(parsed)) {
        reason = TextOf(LayerText::NoBrowser, url);
        return false;
    }
    return true;
}

}  // namespace quillon::ui::qt
