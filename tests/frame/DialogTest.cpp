// Scripted, asked and default answers to the DTM's user dialogs, and the console's view of events.
#include <gtest/gtest.h>

#include <algorithm>

#include <sstream>

#include "frame/ConsoleReport.h"
#include "frame/UserDialogs.h"

namespace {
using frame::DialogResponder;
using frame::UserMessage;

// Builds the one question all the dialog tests ask. Only the button set and the default vary
// between cases; the title and the two lines of text stay fixed, so ShowsTheQuestionAndTheAnswer
// can look for them in the output.
UserMessage Question(const wchar_t* buttons, const wchar_t* defaultButton)
{
    return {L"messageQuestion", buttons, defaultButton, L"Download", {L"Apply the changed data?", L"Second line"}};
}

// A button set by name and the buttons it must show, in order. The order is part of the contract,
// because a number typed at the terminal counts along it.
struct ButtonsCase {
    const wchar_t* buttons;
    std::vector<std::wstring> shown;
};

// Each known set is listed with its buttons from left to right. A name that is no known set, as
// buttonsPerhaps, still gives one OK button, so a dialog always has something to answer with.
const ButtonsCase kButtons[] = {
    {L"buttonsAbortRetryIgnore", {L"buttonAbort", L"buttonRetry", L"buttonIgnore"}},
    {L"buttonsOk", {L"buttonOk"}},
    {L"buttonsOkCancel", {L"buttonOk", L"buttonCancel"}},
    {L"buttonsRetryCancel", {L"buttonRetry", L"buttonCancel"}},
    {L"buttonsYesNo", {L"buttonYes", L"buttonNo"}},
    {L"buttonsYesNoCancel", {L"buttonYes", L"buttonNo", L"buttonCancel"}},
    {L"buttonsPerhaps", {L"buttonOk"}},
    {L"", {L"buttonOk"}},
};

TEST(DialogButtons, EachButtonSetShowsItsButtons)
{
    for (const ButtonsCase& c : kButtons) EXPECT_EQ(frame::ButtonsOf(c.buttons), c.shown) << c.buttons;
}

// One dialog and the answer it must get. The script is asked first, then the terminal, and the
// message's default stands when neither gives a button that the dialog shows.
struct AnswerCase {
    const char* what;
    std::deque<std::wstring> script;
    const char* typed;  // null: no terminal
    UserMessage message;
    std::wstring answer;
};

// The default counts only if the dialog shows it: OK as the default of a Yes/No question gives way
// to the first button, Yes. Typed numbers count from one, so 2 on Yes/No/Cancel is No. Three wrong
// lines end the asking: after 7, 8 and 9 the default No stands and the yes on the fourth line is
// not taken.
const AnswerCase kAnswers[] = {
    {"default without script or terminal", {}, nullptr, Question(L"buttonsOkCancel", L"buttonCancel"), L"buttonCancel"},
    {"missing default: first button", {}, nullptr, Question(L"buttonsYesNo", L""), L"buttonYes"},
    {"default not shown: first button", {}, nullptr, Question(L"buttonsYesNo", L"buttonOk"), L"buttonYes"},
    {"scripted", {L"buttonNo"}, nullptr, Question(L"buttonsYesNo", L"buttonYes"), L"buttonNo"},
    {"scripted button not shown: default", {L"buttonRetry"}, nullptr, Question(L"buttonsYesNo", L"buttonNo"),
     L"buttonNo"},
    {"script before terminal", {L"buttonOk"}, "2\n", Question(L"buttonsOkCancel", L"buttonCancel"), L"buttonOk"},
    {"typed number", {}, "2\n", Question(L"buttonsYesNoCancel", L"buttonYes"), L"buttonNo"},
    {"typed label in any case", {}, "cancel\n", Question(L"buttonsYesNoCancel", L"buttonYes"), L"buttonCancel"},
    {"typed button name", {}, "buttonRetry\n", Question(L"buttonsAbortRetryIgnore", L"buttonAbort"), L"buttonRetry"},
    {"empty line: default", {}, "\n", Question(L"buttonsYesNo", L"buttonNo"), L"buttonNo"},
    {"end of input: default", {}, "", Question(L"buttonsYesNo", L"buttonNo"), L"buttonNo"},
    {"wrong, then right", {}, "7\nmaybe\nyes\n", Question(L"buttonsYesNo", L"buttonNo"), L"buttonYes"},
    {"wrong three times: default", {}, "7\n8\n9\nyes\n", Question(L"buttonsYesNo", L"buttonNo"), L"buttonNo"},
};

TEST(DialogResponder, ChoosesTheAnswerOfScriptTerminalOrDefault)
{
    for (const AnswerCase& c : kAnswers) {
        // A string stream must not be built from a null pointer, so a case without a terminal gets
        // an empty stream here, which the responder never sees.
        std::istringstream typed(c.typed ? c.typed : "");
        std::ostringstream shown;
        // The null input pointer is what tells the responder that there is no terminal. Each case
        // has a responder of its own, so no script entry is left over for the next row.
        DialogResponder responder(c.script, c.typed ? &typed : nullptr, &shown);
        EXPECT_EQ(responder.Answer(L"TAG", c.message), c.answer) << c.what << "\n" << shown.str();
    }
}

// One responder answers three dialogs from a script of two entries, with neither a terminal nor an
// output to show anything on.
TEST(DialogResponder, ScriptIsUsedInOrderAcrossDialogs)
{
    DialogResponder responder({L"buttonYes", L"buttonCancel"}, nullptr, nullptr);
    EXPECT_EQ(responder.Answer(L"T", Question(L"buttonsYesNo", L"buttonNo")), L"buttonYes");
    // The first dialog took exactly one entry, so Cancel is still waiting for the second.
    EXPECT_EQ(responder.ScriptLeft(), 1u);
    // The scripted Cancel wins over this question's default, OK; the same question asked once more
    // finds the script used up and falls back to OK.
    EXPECT_EQ(responder.Answer(L"T", Question(L"buttonsOkCancel", L"buttonOk")), L"buttonCancel");
    EXPECT_EQ(responder.Answer(L"T", Question(L"buttonsOkCancel", L"buttonOk")), L"buttonOk");
}

// The frame's own OK/Cancel question: Yes and No in the script mean OK and Cancel; nothing
// scripted or typed keeps the default, Cancel.
struct ConfirmCase {
    const char* what;
    std::deque<std::wstring> script;
    const char* typed;  // null: no terminal
    bool agreed;
};

// Yes and No are taken over to OK and Cancel whether scripted or typed. Retry has no counterpart
// in an OK/Cancel question, so the default Cancel stands and the question is not agreed to.
const ConfirmCase kConfirms[] = {
    {"default", {}, nullptr, false},
    {"scripted OK", {L"buttonOk"}, nullptr, true},
    {"scripted Yes taken as OK", {L"buttonYes"}, nullptr, true},
    {"scripted Cancel", {L"buttonCancel"}, nullptr, false},
    {"scripted No taken as Cancel", {L"buttonNo"}, nullptr, false},
    {"scripted Retry is no answer: default", {L"buttonRetry"}, nullptr, false},
    {"typed OK", {}, "1\n", true},
    {"typed nothing", {}, "\n", false},
    {"typed yes taken as OK", {}, "yes\n", true},
    {"typed No taken as Cancel", {}, "No\n", false},
};

TEST(DialogResponder, ConfirmsTheFramesOwnQuestionOnlyWhenTheUserAgrees)
{
    for (const ConfirmCase& c : kConfirms) {
        std::istringstream typed(c.typed ? c.typed : "");
        std::ostringstream shown;
        DialogResponder responder(c.script, c.typed ? &typed : nullptr, &shown);
        EXPECT_EQ(responder.Confirm(L"TAG", Question(L"buttonsOkCancel", L"buttonCancel")), c.agreed)
            << c.what << "\n" << shown.str();
        // An entry is used up even when it fits no button, as the scripted Retry: left in the
        // script, it would answer a later dialog it was not meant for.
        EXPECT_EQ(responder.ScriptLeft(), 0u) << c.what;
    }
    // A question that shows the scripted button takes it as it is.
    DialogResponder responder({L"buttonYes"}, nullptr, nullptr);
    // Yes must not be turned into OK here: this question shows no OK, so the default No would
    // stand. Agreement is therefore OK or Yes, whichever the question shows.
    EXPECT_TRUE(responder.Confirm(L"TAG", Question(L"buttonsYesNo", L"buttonNo")));
}

TEST(DialogResponder, ShowsTheQuestionAndTheAnswer)
{
    // The typed 2 picks No against the default Yes, so the answer shown at the end can only come
    // from the terminal.
    std::istringstream typed("2\n");
    std::ostringstream shown;
    DialogResponder responder({}, &typed, &shown);
    responder.Answer(L"QUILLON-1", Question(L"buttonsYesNo", L"buttonYes"));
    const std::string text = shown.str();
    // The number in brackets is what the user may type, and the star marks the default button.
    for (const char* part : {"QUILLON-1", "Download", "Apply the changed data?", "Second line", "[1] Yes*", "[2] No",
                             "-> No"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text;
}

// An answer that names no button is said, and so is the default that stands when none was
// chosen: nothing typed is taken for another button without a word.
TEST(DialogResponder, SaysWhenATypedAnswerIsNoButtonAndTheDefaultStands)
{
    // Retry is a button in other sets but not in OK/Cancel, so it is refused like any unknown
    // word. The input ends after these two lines, before a third try, and the default Cancel
    // stands.
    std::istringstream typed("maybe\nretry\n");
    std::ostringstream shown;
    DialogResponder responder({}, &typed, &shown);
    EXPECT_FALSE(responder.Confirm(L"QUILLON-1", Question(L"buttonsOkCancel", L"buttonCancel")));
    const std::string text = shown.str();
    for (const char* part : {"'maybe' is not one of the buttons", "'retry' is not one of the buttons",
                             "no button was chosen: Cancel, the default", "-> Cancel"})
        EXPECT_NE(text.find(part), std::string::npos) << part << " in\n" << text;
}

TEST(ProgressBar, FillsInProportion)
{
    EXPECT_EQ(frame::ProgressBar(0, 10), "[..........]   0%");
    // Cells are rounded down: 45 % of 10 cells is 4.5 and fills 4, so a bar does not look further
    // on than it is. The figure is padded to three places, which keeps the bar's length the same
    // at each step.
    EXPECT_EQ(frame::ProgressBar(45, 10), "[####......]  45%");
    EXPECT_EQ(frame::ProgressBar(100, 10), "[##########] 100%");
    // A percentage outside 0 to 100 is limited in the cells and in the figure alike: 250 shows as
    // 100 and -5 as 0.
    EXPECT_EQ(frame::ProgressBar(250, 10), "[##########] 100%");
    EXPECT_EQ(frame::ProgressBar(-5, 10), "[..........]   0%");
}

TEST(ConsoleReport, ErrorsAlwaysShowOtherEventsUnlessQuiet)
{
    for (bool quiet : {false, true}) {
        std::ostringstream out, errors;
        frame::ConsoleReport report(out, errors, quiet);
        report.Show({frame::EventKind::ErrorMessage, L"T", L"Device type not supported"});
        report.Show({frame::EventKind::Progress, L"T", L"Upload", 50, true});
        // The last field of an event is read by its kind: for a save request it says whether it
        // was granted, for a progress whether it is still running.
        report.Show({frame::EventKind::SaveRequest, L"T", L"", 0, true});
        EXPECT_NE(errors.str().find("error from T: Device type not supported"), std::string::npos);
        // Comparing with !quiet checks both passes in one line: the text must be there when the
        // report is not quiet and must be missing when it is.
        EXPECT_EQ(out.str().find("Upload") != std::string::npos, !quiet) << out.str();
        EXPECT_EQ(out.str().find("SaveRequest T (granted)") != std::string::npos, !quiet) << out.str();
    }
}

TEST(ConsoleReport, OnATerminalProgressIsOneBarRedrawnOtherwiseALinePerStep)
{
    for (bool terminal : {false, true}) {
        std::ostringstream out, errors;
        frame::ConsoleReport report(out, errors, false, terminal);
        report.Show({frame::EventKind::Progress, L"T", L"Upload", 10, true});
        report.Show({frame::EventKind::Progress, L"T", L"Upload", 60, true});
        report.Note("a line of the frame");
        const std::string text = out.str();
        if (terminal) {
            EXPECT_EQ(text.find('\n'), text.find("\na line of the frame")) << "the bar ends before the next line";
            // One carriage return for each of the two steps: each step redraws the bar over the
            // line before it.
            EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 2) << text;
        } else {
            EXPECT_EQ(text.find('\r'), std::string::npos) << text;
            // Two progress steps and the note, each on a line of its own.
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
        }
        EXPECT_NE(text.find(frame::ProgressBar(60) + " Upload"), std::string::npos) << text;
    }
}

TEST(ConsoleReport, EachProgressRunsFromItsFirstStepTo100OnceWithOneEndLine)
{
    std::ostringstream out, errors;
    frame::ConsoleReport report(out, errors, false);
    for (const long percent : {0L, 0L, 50L, 99L})
        report.Show({frame::EventKind::Progress, L"T", L"Upload", percent, true});
    // The end of a progress still draws the last step, 100, before its end line, although no
    // running step reported 100.
    report.Show({frame::EventKind::Progress, L"T", L"Upload", 100, false});
    // A second end for the same subject finds no progress running and must print nothing.
    report.Show({frame::EventKind::Progress, L"T", L"", 100, false});
    // The whole output is compared, so an extra line fails too: the repeated 0 is drawn once, and
    // the end is said once.
    EXPECT_EQ(out.str(), "  " + frame::ProgressBar(0) + " Upload\n  " + frame::ProgressBar(50) + " Upload\n  " +
                             frame::ProgressBar(99) + " Upload\n  " + frame::ProgressBar(100) +
                             " Upload\n  progress of T ended\n");
}

// A transfer the frame cancelled may still report steps up to 100 as it gives up: the bar stays
// where the cancel met it, and the end is said.
TEST(ConsoleReport, ACancelledProgressIsNotDrawnFull)
{
    for (bool terminal : {false, true}) {
        std::ostringstream out, errors;
        frame::ConsoleReport report(out, errors, false, terminal);
        report.Show({frame::EventKind::Progress, L"T", L"Upload", 0, true});
        // From here on the steps of this subject are held back, until the event that ends the
        // progress lifts the hold.
        report.Cancelling(L"T");
        report.Show({frame::EventKind::Progress, L"T", L"Upload", 99, true});
        report.Show({frame::EventKind::Progress, L"T", L"Upload", 100, true});
        report.Show({frame::EventKind::Progress, L"T", L"Upload", 100, false});
        report.Note("upload cancelled");
        // The next run of the same subject is drawn whole again.
        report.Show({frame::EventKind::Progress, L"T", L"Upload", 50, true});
        report.Show({frame::EventKind::Progress, L"T", L"Upload", 100, false});
        const std::string text = out.str();
        const std::size_t cancelled = text.find("upload cancelled");
        // rfind searches backwards from the note, so only what was printed before the cancel was
        // told counts; the 100% of the next run comes after it and does not disturb the check.
        EXPECT_EQ(text.rfind("99%", cancelled), std::string::npos) << text;
        EXPECT_EQ(text.rfind("100%", cancelled), std::string::npos) << text;
        EXPECT_NE(text.find("progress of T ended\nupload cancelled"), std::string::npos) << text;
        EXPECT_NE(text.find(frame::ProgressBar(100) + " Upload", cancelled), std::string::npos) << text;
    }
}

// A transfer the device refuses is reported as an error of the DTM's before its progress goes to
// 100 and ends: the bar stays where the failure met it, and the next run is drawn whole.
TEST(ConsoleReport, AFailedTransfersBarStaysWhereTheFailureMetIt)
{
    for (bool terminal : {false, true}) {
        std::ostringstream out, errors;
        frame::ConsoleReport report(out, errors, false, terminal);
        report.Show({frame::EventKind::Progress, L"T", L"Upload", 40, true});
        // No call to Cancelling is made here: the error itself, coming for a subject whose
        // progress is running, is what stops the bar at 40.
        report.Show({frame::EventKind::ErrorMessage, L"T", L"Error reading the parameter Tag from the device."});
        report.Show({frame::EventKind::Progress, L"T", L"Upload", 100, true});
        report.Show({frame::EventKind::Progress, L"T", L"Upload", 100, false});
        report.Note("upload failed");
        report.Show({frame::EventKind::Progress, L"T", L"Upload", 50, true});
        report.Show({frame::EventKind::Progress, L"T", L"Upload", 100, false});
        const std::string text = out.str();
        const std::size_t failed = text.find("upload failed");
        // The bar must have been drawn at 40 before the failure, and the next check makes sure
        // that it did not go on to 100.
        EXPECT_NE(text.rfind(frame::ProgressBar(40) + " Upload", failed), std::string::npos) << text;
        EXPECT_EQ(text.rfind("100%", failed), std::string::npos) << text;
        EXPECT_NE(text.find("progress of T ended\nupload failed"), std::string::npos) << text;
        EXPECT_NE(text.find(frame::ProgressBar(100) + " Upload", failed), std::string::npos) << text;
        // An error of another subject, or one with no progress running, stops no bar.
        report.Show({frame::EventKind::ErrorMessage, L"T", L"a message"});
        report.Show({frame::EventKind::Progress, L"U", L"Download", 10, true});
        // The error belongs to T while U is the one running, so the bar of U must still reach 100
        // when it ends.
        report.Show({frame::EventKind::ErrorMessage, L"T", L"another"});
        report.Show({frame::EventKind::Progress, L"U", L"Download", 100, false});
        // The word Download tells the bar of U from the full Upload bar that the run before it
        // left in the same output.
        EXPECT_NE(out.str().find(frame::ProgressBar(100) + " Download"), std::string::npos) << out.str();
    }
}

}  // namespace
