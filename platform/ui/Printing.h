// Printing a document through the toolkit's print support: the print dialog over a window, whose
// printers include a PDF file, and the document laid out in pages.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/WinUser.h"
#include "platform/win32/FileReplace.h"

namespace quillon::ui {

enum class PrintOutcome { Printed, Cancelled, Failed };

struct PrintResult {
    PrintOutcome outcome = PrintOutcome::Failed;
    std::wstring printer;  // the printer's name, or the file printed to
    std::wstring reason;   // why it failed
};

// The owner's own judgement of a file chosen to print into, asked once the layer's own found
// nothing against it: why the file its path's one walk found cannot take the printout; empty when
// it can. The printout is then written through that same target, never through the path again.
using PrintFileCheck = std::function<std::wstring(const FileTarget& target)>;

// Asks the person where to print (the print dialog, modal over the owner's window; a printer or
// a PDF file) and prints the document, given as HTML; the title names the print job. Only on the
// user-interface thread.
PrintResult PrintDocument(HWND owner, const std::wstring& title, const std::wstring& html,
                          const PrintFileCheck& check = {});

// For a run without a person at the screen: the next documents go to this PDF file without a
// dialog; an empty path asks again.
void SetUnattendedPrintFile(const std::wstring& path);

// For tests, a hand in place of a person's: the words on the buttons of the toolkit's dialog open
// now (the file or the print dialog), as a person reads them; none when no dialog is open. And a
// path typed into the open file dialog and taken as its print button takes it (false when no file
// dialog is open).
std::vector<std::wstring> ToolkitDialogButtons();
bool TypeIntoFileDialog(const std::wstring& path);

}  // namespace quillon::ui
