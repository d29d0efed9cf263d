// The language of the layer's own words: a message box's buttons and its default caption, why a
// web link did not open, the print and file dialogs' captions and why a print did not go out (the
// toolkit's own dialogs speak it too, where the system has the toolkit's translations). A program
// sets it as it tells its DTMs their language, so that a box's buttons speak as the texts above
// them do; English until it is set.
#pragma once

#include <string>

namespace quillon::ui {

// A Windows language identifier: German for the primary language 7 (1031, 2055, 3079, ...),
// English for any other. Any thread.
void SetUserInterfaceLanguage(long languageId);

enum class LayerText {
    Ok,
    Cancel,
    Abort,
    Retry,
    Ignore,
    Yes,
    No,
    ErrorCaption,
    NoBrowser,   // %1: the link
    NotAWebUrl,  // %1: the link
    NotOnUiThread,
    PrintCaption,
    PrinterNotReady,      // %1: the printer
    PrintFileNotWritten,  // %1: the file
    PrintToFileCaption,
    PrintToFileButton,
    PdfFiles,
    AllFiles,
    ReplaceFile,  // %1: the file
    // Why a file cannot take a printout.
    FolderMissing,  // %1: the folder
    LeadsTo,        // %1: where the link leads; the reason follows
    FileReadOnly,
    FileDenied,
    IsFolder,
    IsDevice,
    IsPipe,
    IsSocket,
    NotAFile,
    LinkLoop,
    NameNotText,  // the dialog's name of a file whose bytes are no UTF-8
};

// Whether the layer speaks German.
bool SpeaksGerman();

// The text in the layer's language, its %1 replaced by the argument.
std::wstring TextOf(LayerText text, const std::wstring& argument = {});

}  // namespace quillon::ui
