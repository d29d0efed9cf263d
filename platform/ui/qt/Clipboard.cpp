// The toolkit's clipboard behind the layer's clipboard calls.
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "platform/ui/Backing.h"

namespace quillon::ui::detail {

// Carries text between the toolkit's clipboard and the caller, with an empty optional for no text;
// both calls refuse, without touching the clipboard, on any thread but the user interface's.
bool ToolkitClipboardText(std::optional<std::wstring>* text)
{
    if (!OnUserInterfaceThread()) return false;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (data && data->hasText())
        *text = data->text().toStdWString();
    else
        text->reset();
    // Also true without text: the emptied optional says so.
    return true;
}

bool SetToolkitClipboardText(const std::optional<std::wstring>& text)
{
    if (!OnUserInterfaceThread()) return false;
    if (text)
        QGuiApplication::clipboard()->setText(QString::fromStdWString(*text));
    else
        QGuiApplication::clipboard()->clear();
    return true;
}

}  // namespace quillon::ui::detail
