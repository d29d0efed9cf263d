/*
 * Turns the frame's message keys and function ids into words for the user, in English or German.
 * Both languages stand side by side in constant tables, and the one flag set at construction picks
 * the column at each lookup, so an object keeps no other state and its calls need no order.
 * Messages go from their key through the table to a finished string with the caller's values put
 * in. Function names pass through up to three sources, from the DTM's own label to the table of
 * standard ids to words made out of the id itself.
 */
#include "frame/gui/FrameTexts.h"

#include <string_view>

#include "platform/ui/BilingualTexts.h"

namespace frame {

namespace {

using quillon::ui::BilingualText;
using quillon::ui::BilingualWords;

// Each enumerator of FrameText has one row, English first, then German. Both columns receive the
// same value list, so a %N must mean the same value in each, in the order the caller gives them:
// with the values 3 and PT-7, Functions reads "3 user-interface functions of PT-7". A text may
// leave a value out: NotCreated, NotAControl and NotPlaced are given the error's code as %2 but
// show only %1 and %3.
const BilingualWords<FrameText> kWords[] = {
    {FrameText::Title, L"Quillon frame - %1", L"Quillon-Rahmenapplikation - %1"},
    {FrameText::OneFunction, L"%1 user-interface function of %2", L"%1 Funktion mit Bedienoberfläche von %2"},
    {FrameText::Functions, L"%1 user-interface functions of %2", L"%1 Funktionen mit Bedienoberfläche von %2"},
    {FrameText::NoFunction, L"The DTM offers no user-interface function.",
     L"Der DTM bietet keine Funktion mit Bedienoberfläche."},
    {FrameText::Choose, L"Choose a function on the left to open its control.",
     L"Wählen Sie links eine Funktion, um sie zu öffnen."},
    {FrameText::Open, L"%1 is open.", L"%1 ist geöffnet."},
    {FrameText::OpenIncomplete,
     L"%1 is open, but not everything in it could be prepared; close it and open it again if something is missing.",
     L"%1 ist geöffnet, aber nicht alles darin konnte vorbereitet werden; schließen und öffnen Sie die Funktion "
     L"erneut, wenn etwas fehlt."},
    {FrameText::Closed, L"%1 is closed.", L"%1 ist geschlossen."},
    {FrameText::CloseCancelled, L"%1 stays open: the close was cancelled.",
     L"%1 bleibt geöffnet: Das Schließen wurde abgebrochen."},
    {FrameText::CloseRefused, L"%1 stays open: it still has work open; finish that and close it again.",
     L"%1 bleibt geöffnet: Dort ist noch eine Arbeit offen; beenden Sie diese und schließen Sie die Funktion dann "
     L"erneut."},
    {FrameText::EndingMethod,
     L"%1: the window ends the device method %2 as its Cancel does and closes once the method has ended.",
     L"%1: Das Fenster beendet die Gerätemethode %2 wie deren Abbrechen und schließt sich, sobald sie beendet ist."},
    {FrameText::MethodRuns, L"%1 runs the device method %2: another function can be chosen once the method has ended.",
     L"%1 führt die Gerätemethode %2 aus: Eine andere Funktion kann gewählt werden, sobald die Methode beendet ist."},
    {FrameText::FunctionNumber, L"Function %1", L"Funktion %1"},
    {FrameText::Busy, L"A function is still being opened or closed; try again when that is done.",
     L"Eine Funktion wird gerade geöffnet oder geschlossen; versuchen Sie es danach erneut."},
    {FrameText::UnreadableRequest, L"The DTM asked to open a function, but its request cannot be read.",
     L"Der DTM wollte eine Funktion öffnen, doch seine Anfrage ist nicht lesbar."},
    {FrameText::NoControls, L"%1: the DTM offers no controls for its functions.",
     L"%1: Der DTM bietet für seine Funktionen keine Bedienoberflächen an."},
    {FrameText::NoControl, L"%1: the DTM names no control for this function.",
     L"%1: Der DTM nennt für diese Funktion keine Bedienoberfläche."},
    {FrameText::NotRegistered, L"%1: its control %2 is not registered in the class registry.",
     L"%1: Die Bedienoberfläche %2 ist nicht registriert."},
    {FrameText::NotCreated, L"%1: its control cannot be created: %3",
     L"%1: Die Bedienoberfläche kann nicht erzeugt werden: %3"},
    {FrameText::NotAControl, L"%1: the DTM names a control the frame cannot show: %3",
     L"%1: Der DTM nennt eine Bedienoberfläche, die der Rahmen nicht anzeigen kann: %3"},
    {FrameText::NotPlaced, L"%1: its control cannot be placed in the window: %3",
     L"%1: Die Bedienoberfläche kann nicht im Fenster platziert werden: %3"},
    {FrameText::Printing, L"%1: the DTM prepares the printout ...", L"%1: Der DTM bereitet den Ausdruck vor ..."},
    {FrameText::Printed, L"%1 was printed to %2.", L"%1 wurde auf %2 gedruckt."},
    {FrameText::PrintCancelled, L"%1 was not printed: the print was cancelled.",
     L"%1 wurde nicht gedruckt: Das Drucken wurde abgebrochen."},
    {FrameText::NoDocumentation, L"%1 cannot be printed: the DTM gives no printout of it (its messages may say why).",
     L"%1 kann nicht gedruckt werden: Der DTM liefert dafür keinen Ausdruck (seine Meldungen nennen vielleicht den "
     L"Grund)."},
    {FrameText::NotPrinted, L"%1 was not printed: %2", L"%1 wurde nicht gedruckt: %2"},
    {FrameText::PrintTitle, L"%1 of %2", L"%1 von %2"},
};

// The frame's names of the FDT standard functions, by their ids.
const BilingualWords<std::wstring_view> kApplicationNames[] = {
    {L"fdtAdjustSetValue", L"Adjust set value", L"Sollwert einstellen"},
    {L"fdtAssetManagement", L"Asset management", L"Anlagenverwaltung"},
    {L"fdtAuditTrail", L"Audit trail", L"Änderungsprotokoll"},
    {L"fdtCalibration", L"Calibration", L"Kalibrierung"},
    {L"fdtConfiguration", L"Configuration", L"Konfiguration"},
    {L"fdtDiagnosis", L"Diagnosis", L"Diagnose"},
    {L"fdtForce", L"Force values", L"Werte vorgeben"},
    {L"fdtIdentify", L"Identify", L"Identifizieren"},
    {L"fdtMainOperation", L"Main operation", L"Hauptbedienung"},
    {L"fdtManagement", L"Management", L"Verwaltung"},
    {L"fdtNetworkManagement", L"Network management", L"Netzwerkverwaltung"},
    {L"fdtObserve", L"Observe", L"Beobachten"},
    {L"fdtOfflineCompare", L"Offline compare", L"Offline-Vergleich"},
    {L"fdtOfflineParameterize", L"Offline parameterization", L"Offline-Parametrierung"},
    {L"fdtOnlineCompare", L"Online compare", L"Online-Vergleich"},
    {L"fdtOnlineParameterize", L"Online parameterization", L"Online-Parametrierung"},
};

// "fdtSomethingNew" -> "Something new".
std::wstring WordsOfId(const std::wstring& applicationId)
{
    // The search is tied to position 0, so "fdt" is cut off only as a prefix; an id without it is
    // split as it stands.
    const std::wstring id = applicationId.rfind(L"fdt", 0) == 0 ? applicationId.substr(3) : applicationId;
    std::wstring name;
    for (const wchar_t c : id) {
        // Only A to Z start a new word; digits and other letters are copied unchanged, so
        // "fdtRamp2Start" gives "Ramp2 start".
        const bool capital = c >= L'A' && c <= L'Z';
        if (capital && !name.empty()) name += L' ';
        name += capital && !name.empty() ? static_cast<wchar_t>(c - L'A' + L'a') : c;
    }
    // Empty when the id is empty or is just "fdt".
    return name;
}

}  // namespace

// The comparison is exact: "DE" or "de-DE" gives English.
FrameTexts::FrameTexts(const std::string& language) : german_(language == "de") {}

std::wstring FrameTexts::operator()(FrameText text, std::initializer_list<std::wstring> values) const
{
    return BilingualText<FrameText>(kWords, text, german_, values);
}

std::wstring FrameTexts::FunctionName(const UiFunction& function) const
{
    // A label wins over the tables in either language. GuiFrame stores the result back into the
    // label, so asking again for that function returns the same name.
    if (!function.label.empty()) return function.label;
    // The view only borrows the id's characters for this lookup; the name returned is a string of
    // its own.
    const std::wstring named =
        BilingualText<std::wstring_view>(kApplicationNames, std::wstring_view(function.application), german_);
    // An empty result means the table has no such id. The fallback ignores the language, so a
    // German window also shows the id's own words.
    return named.empty() ? WordsOfId(function.application) : named;
}

}  // namespace frame
