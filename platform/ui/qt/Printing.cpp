#include "platform/ui/Printing.h"

#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>
#include <mutex>

#include "platform/ui/UiLanguage.h"
#include "platform/ui/qt/QtBacking.h"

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
    if (!printer.isValid()) {
        result.reason = TextOf(LayerText::PrinterNotReady, result.printer);
        return result;
    }
    // A file left from an earlier print must not pass for this one.
    if (toFile) QFile::remove(printer.outputFileName());
    QTextDocument document;
    document.setHtml(qt::ToQString(html));
    document.print(&printer);
    // A file shows whether the pages reached it; a printer's queue says nothing back.
    if (toFile && !QFileInfo(printer.outputFileName()).size()) {
        result.reason = TextOf(LayerText::PrintFileNotWritten, result.printer);
        return result;
    }
    result.outcome = PrintOutcome::Printed;
    return result;
}

}  // namespace quillon::ui
