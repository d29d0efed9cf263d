#include "platform/ui/Printing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "platform/base/PrintableText.h"
#include "platform/base/Utf8.h"
#include "platform/ui/Backing.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/UiLanguage.h"
#include "platform/ui/UserInterface.h"
#include "platform/ui/qt/QtBacking.h"
#include "platform/win32/FileReplace.h"

namespace quillon::ui {

namespace {

std::mutex fileLock;
std::wstring unattendedFile;

std::wstring UnattendedFile()
{
    std::lock_guard<std::mutex> lock(fileLock);
    return unattendedFile;
}

QWidget* WidgetOf(HWND owner)
{
    const qt::Backing* backing = owner ? qt::BackingOf(owner) : nullptr;
    return backing ? backing->widget : nullptr;
}

// The toolkit's dialogs take the keyboard from the window while they are open; the window gets it
// back, on the window that had it, so that what opens next (a method's page) hears Enter.
class KeyboardKept {
public:
    explicit KeyboardKept(HWND owner) : owner_(owner), focus_(GetFocus()) {}
    ~KeyboardKept()
    {
        if (QWidget* widget = WidgetOf(owner_)) widget->window()->activateWindow();
        detail::GiveKeyboardBack(focus_);
    }
    KeyboardKept(const KeyboardKept&) = delete;
    KeyboardKept& operator=(const KeyboardKept&) = delete;

private:
    HWND owner_;
    HWND focus_;
};

// The toolkit's dialog in its modal loop; once the loops were ended, it is cancelled unseen. The
// keys typed ahead of it (while the DTM prepared the printout) are its first keys.
int RunDialog(QDialog& dialog)
{
    if (ModalLoopsEnded()) return QDialog::Rejected;
    QTimer::singleShot(0, &dialog, [] { qt::HandWaitingKeysToDialog(); });
    return dialog.exec();
}

// The writer's reason in German, where the layer has words for it, taking the writer's causes in
// the writer's order; none where the writer's own words must name it.
std::optional<std::wstring> GermanReason(const FileTarget& target)
{
    if (target.endsInSlash || target.lookError != 0 || !target.unfollowedLink.empty()) return std::nullopt;
    if (target.folderMissing)
        return target.folderError == ENOENT ? std::optional(TextOf(LayerText::FolderMissing, Utf8ToWide(target.folder)))
                                            : std::nullopt;
    LayerText what = LayerText::NotAFile;
    switch (target.kind) {
    case FileKind::Missing: return std::nullopt;  // only its folder refuses it
    case FileKind::Regular:
        if (target.immutable || target.appendOnly || !(target.readOnly || target.deniedToUser)) return std::nullopt;
        what = target.readOnly ? LayerText::FileReadOnly : LayerText::FileDenied;
        break;
    case FileKind::Folder: what = LayerText::IsFolder; break;
    case FileKind::Device: what = LayerText::IsDevice; break;
    case FileKind::Pipe: what = LayerText::IsPipe; break;
    case FileKind::Socket: what = LayerText::IsSocket; break;
    case FileKind::LinkLoop: return TextOf(LayerText::LinkLoop);
    case FileKind::Other: break;
    }
    const std::wstring said = TextOf(what);
    return target.linked ? TextOf(LayerText::LeadsTo, Utf8ToWide(target.path)) + said : said;
}

// Why the person's file cannot take the printout, in the layer's language where it has the words;
// empty when it can.
std::wstring WhyNotPrintable(const FileTarget& target)
{
    const std::string why = WhyNotReplaceable(target);
    if (why.empty() || !SpeaksGerman()) return Utf8ToWide(why);
    return GermanReason(target).value_or(Utf8ToWide(why));
}

// The person's file, chosen in the file dialog: what it says of a path is said without opening
// the path (a pipe would hold the window until something read from it), and the frame's own check
// judges the path the same way. Without a person, the unattended file is typed into the same
// dialog. None when the person cancels.
struct ChosenFile {
    std::wstring path;
    FileTarget target;     // what the path's one walk found: judged, and written through
    std::wstring refusal;  // why the file cannot take the printout; empty when it can
};

std::optional<std::wstring> AskForFile(HWND owner, const std::wstring& typed, const std::wstring& unattended)
{
    QFileDialog dialog(WidgetOf(owner), qt::ToQString(TextOf(LayerText::PrintToFileCaption)));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The toolkit's own dialog, whose checks are known to stat a path and never open it (a
    // desktop's dialog is not); the question before a file is replaced comes once the path has been
    // judged.
    dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
    dialog.setLabelText(QFileDialog::Accept, qt::ToQString(TextOf(LayerText::PrintCaption)));
    dialog.setNameFilters({qt::ToQString(TextOf(LayerText::PdfFiles)) + QStringLiteral(" (*.pdf)"),
                           qt::ToQString(TextOf(LayerText::AllFiles)) + QStringLiteral(" (*)")});
    if (!typed.empty()) dialog.selectFile(qt::ToQString(typed));
    // A folder typed in the dialog opens it instead of closing the dialog: the unattended hand
    // then hands the folder on as typed, for the check to refuse.
    constexpr int kTypedAsIs = 2;
    if (!unattended.empty())
        QTimer::singleShot(0, &dialog, [&dialog, &unattended] {
            dialog.selectFile(qt::ToQString(unattended));
            QDialog& asked = dialog;
            asked.accept();
            if (dialog.isVisible()) asked.done(kTypedAsIs);
        });
    const int answer = RunDialog(dialog);
    if (answer == kTypedAsIs) return unattended;
    if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().first().toStdWString();
}

// The toolkit gives a name whose bytes are no UTF-8 with U+FFFD in their place (or a lone
// surrogate): written, it would be another file than the one chosen. A name that holds U+FFFD
// itself cannot be told from one and is refused with it.
bool NamedAsItIs(const std::wstring& path)
{
    return std::none_of(path.begin(), path.end(), [](wchar_t c) {
        return c == L'\0' || c == 0xFFFD || (c >= 0xD800 && c <= 0xDFFF) || static_cast<std::uint32_t>(c) > 0x10FFFF;
    });
}

// Why the chosen file cannot take the printout: the layer's reasons first, then the owner's.
std::wstring WhyNotChosen(const std::wstring& path, const FileTarget& target, const PrintFileCheck& check)
{
    if (!NamedAsItIs(path)) return TextOf(LayerText::NameNotText);
    std::wstring why = WhyNotPrintable(target);
    if (why.empty() && check) why = check(target);
    return why;
}

std::optional<ChosenFile> ChooseFile(HWND owner, const PrintFileCheck& check)
{
    const std::wstring unattended = UnattendedFile();
    std::wstring typed;
    for (;;) {
        const std::optional<std::wstring> path = AskForFile(owner, typed, unattended);
        if (!path) return std::nullopt;
        const FileTarget target = FindFileTarget(WideToUtf8(*path));
        ChosenFile chosen{*path, target, WhyNotChosen(*path, target, check)};
        if (!chosen.refusal.empty() || target.kind != FileKind::Regular || !unattended.empty()) return chosen;
        const std::wstring question = TextOf(LayerText::ReplaceFile, *path);
        if (MessageBoxW(owner, question.c_str(), TextOf(LayerText::PrintCaption).c_str(),
                        MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
            return chosen;
        typed = *path;
    }
}

// Asks where to print. The print dialog offers the system's printers only: its own file printer
// opens the chosen file to check it. A button beside its own leads to the file dialog; without a
// printer (or a person) the file dialog is all there is to ask. None when the person cancels.
enum class Target { Printer, File, Cancelled };

Target ChoosePrinter(QPrinter& printer, HWND owner)
{
    if (!UnattendedFile().empty() || QPrinterInfo::availablePrinterNames().isEmpty()) return Target::File;
    QPrintDialog dialog(&printer, WidgetOf(owner));
    dialog.setWindowTitle(qt::ToQString(TextOf(LayerText::PrintCaption)));
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    constexpr int kFileChosen = 2;
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
        QPushButton* file =
            buttons->addButton(qt::ToQString(TextOf(LayerText::PrintToFileButton)), QDialogButtonBox::ActionRole);
        QObject::connect(file, &QAbstractButton::clicked, &dialog, [&dialog] { dialog.done(kFileChosen); });
    }
    const int answer = RunDialog(dialog);
    if (answer == kFileChosen) return Target::File;
    return answer == QDialog::Accepted ? Target::Printer : Target::Cancelled;
}

// A print to a file is made aside and put in place as every file is written: a link leads to its
// target, and the file is printed only when all of its bytes reached the disk. It goes into the
// folder the chosen path's walk found, under the name judged there, as it is now: a link put there
// since (while the person answered the question) is not followed.
std::string PrintToFile(const QPrinter& printer, const std::wstring& title, const std::wstring& html,
                        const FileTarget& chosen)
{
    const FileTarget target = AsItIsNow(chosen);
    if (target.kind == FileKind::Other && target.exists)
        return "a symbolic link was put at " + PrintableText(target.path) +
               " since the file there was chosen; it is not followed";
    QByteArray pdf;
    QBuffer buffer(&pdf);
    if (!buffer.open(QIODevice::WriteOnly)) return "the pages could not be laid out";
    {
        QPdfWriter writer(&buffer);
        writer.setPageLayout(printer.pageLayout());
        writer.setResolution(printer.resolution());
        writer.setTitle(qt::ToQString(title));
        QTextDocument document;
        document.setHtml(qt::ToQString(html));
        // The writer's painter ends with the print, and with it the file's last bytes.
        document.print(&writer);
    }
    buffer.close();
    if (pdf.isEmpty()) return "the pages could not be laid out";
    return ReplaceFileContents(target, std::span(reinterpret_cast<const std::uint8_t*>(pdf.constData()),
                                                 static_cast<std::size_t>(pdf.size())));
}

PrintResult PrintIntoFile(HWND owner, const QPrinter& printer, const std::wstring& title, const std::wstring& html,
                          const PrintFileCheck& check)
{
    PrintResult result;
    const std::optional<ChosenFile> chosen = ChooseFile(owner, check);
    if (!chosen) {
        result.outcome = PrintOutcome::Cancelled;
        return result;
    }
    result.printer = chosen->path;
    std::wstring why = chosen->refusal;
    // The writer judges the file again as it writes: what it says is the system's word.
    if (why.empty()) why = Utf8ToWide(PrintToFile(printer, title, html, chosen->target));
    if (!why.empty()) {
        result.reason = TextOf(LayerText::PrintFileNotWritten, result.printer) + L": " + why;
        return result;
    }
    result.outcome = PrintOutcome::Printed;
    return result;
}

}  // namespace

void SetUnattendedPrintFile(const std::wstring& path)
{
    std::lock_guard<std::mutex> lock(fileLock);
    unattendedFile = path;
}

std::vector<std::wstring> ToolkitDialogButtons()
{
    std::vector<std::wstring> texts;
    if (!IsUserInterfaceThread()) return texts;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(widget);
        if (!dialog || !dialog->isVisible()) continue;
        for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
            if (button->isVisibleTo(dialog) && !button->text().isEmpty())
                texts.push_back(QString(button->text()).remove(QLatin1Char('&')).toStdWString());
        break;
    }
    return texts;
}

bool TypeIntoFileDialog(const std::wstring& path)
{
    if (!IsUserInterfaceThread()) return false;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible()) {
            dialog->selectFile(qt::ToQString(path));
            QDialog& asked = *dialog;
            asked.accept();
            return true;
        }
    return false;
}

PrintResult PrintDocument(HWND owner, const std::wstring& title, const std::wstring& html, const PrintFileCheck& check)
{
    qt::UseToolkitLanguage();
    const KeyboardKept keyboard(owner);
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(qt::ToQString(title));
    switch (ChoosePrinter(printer, owner)) {
    case Target::Cancelled: return PrintResult{PrintOutcome::Cancelled, {}, {}};
    case Target::File: return PrintIntoFile(owner, printer, title, html, check);
    case Target::Printer: break;
    }
    PrintResult result;
    result.printer = printer.printerName().toStdWString();
    if (!printer.isValid()) {
        result.reason = TextOf(LayerText::PrinterNotReady, result.printer);
        return result;
    }
    QTextDocument document;
    document.setHtml(qt::ToQString(html));
    // A printer's queue says nothing back: what it took counts as printed.
    document.print(&printer);
    result.outcome = PrintOutcome::Printed;
    return result;
}

}  // namespace quillon::ui
