/*
 * Holds the process-wide choice between English and German and the table of the layer's words in
 * both. SetUserInterfaceLanguage reduces a language identifier to one of two stored values;
 * SpeaksGerman and TextOf read that value anew at each call. A change therefore shows in the next
 * text asked for, while strings already handed out keep their language.
 */
#include "platform/ui/UiLanguage.h"

#include <atomic>

#include "platform/ui/BilingualTexts.h"

namespace quillon::ui {

namespace {

constexpr long kEnglish = 1033;
constexpr long kGerman = 1031;

// Atomic because the setter may run on a thread other than the readers'. The setter stores only
// these two constants, so a comparison with kGerman settles the choice.
std::atomic<long> language{kEnglish};

// As the platform's own message boxes name their buttons, "&" before the button's key.
const BilingualWords<LayerText> kWords[] = {
    {LayerText::Ok, L"OK", L"OK"},
    {LayerText::Cancel, L"Cancel", L"Abbrechen"},
    {LayerText::Abort, L"&Abort", L"&Abbrechen"},
    {LayerText::Retry, L"&Retry", L"&Wiederholen"},
    {LayerText::Ignore, L"&Ignore", L"&Ignorieren"},
    {LayerText::Yes, L"&Yes", L"&Ja"},
    {LayerText::No, L"&No", L"&Nein"},
    {LayerText::ErrorCaption, L"Error", L"Fehler"},
    {LayerText::NoBrowser, L"the desktop has no browser for %1",
     L"Auf diesem Desktop ist kein Browser für %1 eingerichtet"},
    {LayerText::NotAWebUrl, L"not an absolute http or https URL: %1",
     L"Keine vollständige http- oder https-Adresse: %1"},
    {LayerText::NotOnUiThread, L"web links open only on the user-interface thread",
     L"Web-Links öffnen sich nur im Thread der Benutzeroberfläche"},
    {LayerText::PrintCaption, L"Print", L"Drucken"},
    {LayerText::PrinterNotReady, L"the printer %1 cannot be used", L"Der Drucker %1 ist nicht verwendbar"},
    {LayerText::PrintFileNotWritten, L"the file %1 could not be written", L"Die Datei %1 ließ sich nicht schreiben"},
    {LayerText::PrintToFileCaption, L"Print to a PDF file", L"In eine PDF-Datei drucken"},
    {LayerText::PrintToFileButton, L"PDF file ...", L"PDF-Datei ..."},
    {LayerText::PdfFiles, L"PDF files", L"PDF-Dateien"},
    {LayerText::AllFiles, L"All files", L"Alle Dateien"},
    {LayerText::ReplaceFile, L"%1 already exists. Do you want to replace it?",
     L"%1 gibt es schon. Möchten Sie die Datei ersetzen?"},
    // The English words are the file writer's own.
    {LayerText::FolderMissing, L"there is no folder %1", L"den Ordner %1 gibt es nicht"},
    {LayerText::LeadsTo, L"it leads to %1, which ", L"der Pfad führt zu %1, und "},
    {LayerText::FileReadOnly, L"is read-only", L"diese Datei ist schreibgeschützt"},
    {LayerText::FileDenied, L"may not be written by this user", L"dieser Benutzer darf die Datei nicht schreiben"},
    {LayerText::IsFolder, L"is a folder", L"das ist ein Ordner"},
    {LayerText::IsDevice, L"is a device", L"das ist ein Gerät"},
    {LayerText::IsPipe, L"is a pipe", L"das ist eine Pipe"},
    {LayerText::IsSocket, L"is a socket", L"das ist ein Socket"},
    {LayerText::NotAFile, L"is not a regular file", L"das ist keine gewöhnliche Datei"},
    {LayerText::LinkLoop, L"its symbolic links do not end at a file",
     L"die symbolischen Verknüpfungen des Pfads enden bei keiner Datei"},
    {LayerText::NameNotText, L"its name holds bytes that are no UTF-8, which the dialog cannot give as they are",
     L"der Name enthält Bytes, die kein UTF-8 sind und die der Dialog nicht so weitergeben kann"},
};

}  // namespace

// The low ten bits of the identifier are the primary language, the bits above them the region.
// 1031 (0x407) and 3079 (0xC07) both leave 0x07 and give German; 1033 (0x409) leaves 0x09 and
// gives English, as does 0.
void SetUserInterfaceLanguage(long languageId) { language = (languageId & 0x3FF) == 0x07 ? kGerman : kEnglish; }

bool SpeaksGerman() { return language == kGerman; }

// Some entries are fragments for the caller to join: LeadsTo with "/a" and then IsFolder read "it
// leads to /a, which is a folder", so the space that ends LeadsTo must stay.
std::wstring TextOf(LayerText text, const std::wstring& argument)
{
    return BilingualText<LayerText>(kWords, text, language == kGerman, {argument});
}

}  // namespace quillon::ui
