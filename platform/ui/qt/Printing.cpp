#include "platform/ui/Printing.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>
#include <cstdint>
#include <mutex>
#include <span>

#include "platform/base/Utf8.h"
#include "platform/ui/UiLanguage.h"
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

// Asks where to print; false when the person cancels.
bool ChoosePrinter(QPrinter& printer, HWND owner)
{
    const std::wstring file = UnattendedFile();
    if (!file.empty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(qt::ToQString(file));
        return true;
    }
    QPrintDialog dialog(&printer, WidgetOf(owner));
    dialog.setWindowTitle(qt::ToQString(TextOf(LayerText::PrintCaption)));
    return dialog.exec() == QDialog::Accepted;
}

// A print to a file is made aside and put in place as every file is written: a device, a pipe, a
// socket or a folder chosen as the file is refused before anything is written, a link leads to
// its target, and the file is printed only when all of its bytes reached the disk.
std::string PrintToFile(const QPrinter& printer, const std::wstring& title, const std::wstring& html,
                        const std::string& path)
{
    if (std::string why = WhyNotReplaceable(FindFileTarget(path)); !why.empty()) return why;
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
    return ReplaceFileContents(
        path, std::span(reinterpret_cast<const std::uint8_t*>(pdf.constData()), static_cast<std::size_t>(pdf.size())));
}

}  // namespace

void SetUnattendedPrintFile(const std::wstring& path)
{
    std::lock_guard<std::mutex> lock(fileLock);
    unattendedFile = path;
}

PrintResult PrintDocument(HWND owner, const std::wstring& title, const std::wstring& html)
{
    PrintResult result;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(qt::ToQString(title));
    if (!ChoosePrinter(printer, owner)) {
        result.outcome = PrintOutcome::Cancelled;
        return result;
    }
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat;
    result.printer = (toFile ? printer.outputFileName() : printer.printerName()).toStdWString();
    if (toFile) {
        // The writer says whether all of the pages reached the file.
        if (const std::string why = PrintToFile(printer, title, html, WideToUtf8(result.printer)); !why.empty()) {
            result.reason = TextOf(LayerText::PrintFileNotWritten, result.printer) + L": " + Utf8ToWide(why);
            return result;
        }
        result.outcome = PrintOutcome::Printed;
        return result;
    }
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
