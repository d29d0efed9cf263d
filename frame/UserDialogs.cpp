/*
 * Settles which button a dialog gets. Answer and Confirm both go through Choose, which shows the
 * dialog and then takes the next scripted answer, a line typed on the input stream, or the preset,
 * in that order. Scripted and typed answers are matched by the same Pressed, so the result is one
 * of the buttons the dialog shows. Each dialog uses up one scripted answer while there are any, so
 * the order of the dialogs decides which answer each one gets. Either stream may be null: without
 * input nothing is asked, without output nothing is printed.
 */
#include "frame/UserDialogs.h"

#include <algorithm>
#include <cctype>
#include <istream>
#include <optional>
#include <ostream>

#include "frame/CommandLine.h"
#include "frame/Text.h"
#include "platform/com/Bstr.h"

namespace frame {

namespace {

// Lines read for one dialog before its default stands.
constexpr int kAttempts = 3;

bool Shows(const std::vector<std::wstring>& buttons, const std::wstring& button)
{
    return std::find(buttons.begin(), buttons.end(), button) != buttons.end();
}

// "buttonYes" -> "Yes"
std::string Label(const std::wstring& button)
{
    // The prefix "button" is six characters long; a name without it is shown whole.
    return PrintableText(button.rfind(L"button", 0) == 0 ? button.substr(6) : button);
}

std::string Lower(std::string text)
{
    // The lambda takes an unsigned char because std::tolower is undefined for negative values,
    // which bytes beyond ASCII can be in a plain char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The button a typed line names: a shown button's number, or any button's label or name in any
// case; empty when it names none.
std::wstring Typed(const std::vector<std::wstring>& buttons, const std::string& line)
{
    // Numbers count from 1 as the prompt shows them and must match exactly: on an OK/Cancel dialog
    // "2" is buttonCancel, while "02" names nothing.
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (line == std::to_string(i + 1)) return buttons[i];
    // The search covers names this dialog may not show, so that a typed "no" can still reach
    // Pressed and stand for Cancel there.
    for (const std::string& button : DialogButtons())
        if (Lower(line) == Lower(button) || Lower(line) == Lower(button.substr(6))) return Utf8ToWide(button);
    return {};
}

// The shown button the answer presses. With `alike`, for a question of the frame's own, Yes and
// No press OK and Cancel where the dialog shows those: the user meant to agree or not.
std::optional<std::wstring> Pressed(const std::vector<std::wstring>& buttons, const std::wstring& answer, bool alike)
{
    static const std::pair<const wchar_t*, const wchar_t*> kAlike[] = {{L"buttonYes", L"buttonOk"},
                                                                       {L"buttonOk", L"buttonYes"},
                                                                       {L"buttonNo", L"buttonCancel"},
                                                                       {L"buttonCancel", L"buttonNo"}};
    // A shown button is taken as it is before any pairing: on Yes/No/Cancel, buttonCancel stays
    // Cancel and does not become No.
    if (Shows(buttons, answer)) return answer;
    if (alike)
        for (const auto& [given, meant] : kAlike)
            if (answer == given && Shows(buttons, meant)) return std::wstring(meant);
    return std::nullopt;
}

void Show(std::ostream& out, const std::wstring& systemTag, const UserMessage& message)
{
    // The tag, title and lines go through PrintableText, so each stays on one line of the
    // terminal.
    out << "dialog from " << PrintableText(systemTag) << ": " << PrintableText(message.title) << "\n";
    for (const std::wstring& line : message.lines) out << "  " << PrintableText(line) << "\n";
}

}  // namespace

std::vector<std::wstring> ButtonsOf(const std::wstring& buttons)
{
    if (buttons == L"buttonsAbortRetryIgnore") return {L"buttonAbort", L"buttonRetry", L"buttonIgnore"};
    if (buttons == L"buttonsOkCancel") return {L"buttonOk", L"buttonCancel"};
    if (buttons == L"buttonsRetryCancel") return {L"buttonRetry", L"buttonCancel"};
    if (buttons == L"buttonsYesNo") return {L"buttonYes", L"buttonNo"};
    if (buttons == L"buttonsYesNoCancel") return {L"buttonYes", L"buttonNo", L"buttonCancel"};
    return {L"buttonOk"};
}

DialogResponder::DialogResponder(std::deque<std::wstring> script, std::istream* in, std::ostream* out)
    : script_(std::move(script)), in_(in), out_(out)
{
}

std::wstring DialogResponder::Answer(const std::wstring& systemTag, const UserMessage& message)
{
    return Choose(systemTag, message, false);
}

bool DialogResponder::Confirm(const std::wstring& systemTag, const UserMessage& message)
{
    // A default that stands counts like a pressed button, so a question preset to Cancel that
    // nobody answers is not agreed to.
    const std::wstring pressed = Choose(systemTag, message, true);
    return pressed == L"buttonOk" || pressed == L"buttonYes";
}

std::wstring DialogResponder::Choose(const std::wstring& systemTag, const UserMessage& message, bool alike)
{
    const std::vector<std::wstring> buttons = ButtonsOf(message.buttons);
    // A default the dialog does not show gives way to the first button: buttonNo on OK/Cancel
    // becomes buttonOk. ButtonsOf never returns an empty list, so front() is valid.
    const std::wstring preset = Shows(buttons, message.defaultButton) ? message.defaultButton : buttons.front();
    if (out_) Show(*out_, systemTag, message);
    std::wstring chosen = preset;
    // The answer is used up even when it does not fit, and the dialog then keeps its preset
    // without asking on the terminal.
    if (!script_.empty()) {
        const std::wstring scripted = script_.front();
        script_.pop_front();
        if (const std::optional<std::wstring> button = Pressed(buttons, scripted, alike))
            chosen = *button;
        else if (out_)
            *out_ << "  the scripted answer " << PrintableText(scripted) << " is not a button of this dialog\n";
    } else if (in_) {
        chosen = Ask(buttons, preset, alike);
    }
    if (out_) *out_ << "  -> " << Label(chosen) << "\n";
    return chosen;
}

std::wstring DialogResponder::Ask(const std::vector<std::wstring>& buttons, const std::wstring& preset, bool alike)
{
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (out_) {
            *out_ << "  ";
            for (std::size_t i = 0; i < buttons.size(); ++i)
                *out_ << "[" << i + 1 << "] " << Label(buttons[i]) << (buttons[i] == preset ? "*" : "") << "  ";
            *out_ << "(Enter: " << Label(preset) << ")? " << std::flush;
        }
        std::string line;
        // At the end of the input a further attempt could read nothing either, so the default
        // stands.
        if (!std::getline(*in_, line)) break;
        if (line.empty()) return preset;
        // Typed returns an empty name for an unknown line, which Pressed matches to no button, so
        // the question is put again.
        if (const std::optional<std::wstring> button = Pressed(buttons, Typed(buttons, line), alike)) return *button;
        if (out_) *out_ << "  '" << line << "' is not one of the buttons\n";
    }
    if (out_) *out_ << "  no button was chosen: " << Label(preset) << ", the default\n";
    return preset;
}

}  // namespace frame
