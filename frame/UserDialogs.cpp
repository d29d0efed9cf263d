#include "frame/UserDialogs.h"

#include <algorithm>
#include <cctype>
#include <istream>
#include <ostream>

#include "platform/com/Bstr.h"

namespace frame {

namespace {

constexpr int kAttempts = 3;

std::string Narrow(const std::wstring& text) { return WideToUtf8(text); }

bool Shows(const std::vector<std::wstring>& buttons, const std::wstring& button)
{
    return std::find(buttons.begin(), buttons.end(), button) != buttons.end();
}

// "buttonYes" -> "Yes"
std::string Label(const std::wstring& button) { return Narrow(button.rfind(L"button", 0) == 0 ? button.substr(6) : button); }

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

void Show(std::ostream& out, const std::wstring& systemTag, const UserMessage& message)
{
    out << "dialog from " << Narrow(systemTag) << ": " << Narrow(message.title) << "\n";
    for (const std::wstring& line : message.lines) out << "  " << Narrow(line) << "\n";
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
    const std::vector<std::wstring> buttons = ButtonsOf(message.buttons);
    const std::wstring preset = Shows(buttons, message.defaultButton) ? message.defaultButton : buttons.front();
    if (out_) Show(*out_, systemTag, message);
    std::wstring chosen = preset;
    if (!script_.empty()) {
        const std::wstring scripted = script_.front();
        script_.pop_front();
        if (Shows(buttons, scripted)) chosen = scripted;
        else if (out_) *out_ << "  the scripted answer " << Narrow(scripted) << " is not a button of this dialog\n";
    } else if (in_) {
        chosen = Ask(message, buttons, preset);
    }
    if (out_) *out_ << "  -> " << Label(chosen) << "\n";
    return chosen;
}

bool DialogResponder::Confirm(const std::wstring& systemTag, const UserMessage& message)
{
    static const std::pair<const wchar_t*, const wchar_t*> kAlike[] = {
        {L"buttonYes", L"buttonOk"}, {L"buttonOk", L"buttonYes"}, {L"buttonNo", L"buttonCancel"},
        {L"buttonCancel", L"buttonNo"}};
    const std::vector<std::wstring> buttons = ButtonsOf(message.buttons);
    if (!script_.empty() && !Shows(buttons, script_.front())) {
        for (const auto& [scripted, alike] : kAlike)
            if (script_.front() == scripted && Shows(buttons, alike)) {
                script_.front() = alike;
                break;
            }
    }
    const std::wstring pressed = Answer(systemTag, message);
    return pressed == L"buttonOk" || pressed == L"buttonYes";
}

std::wstring DialogResponder::Ask(const UserMessage&, const std::vector<std::wstring>& buttons,
                                  const std::wstring& preset)
{
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (out_) {
            *out_ << "  ";
            for (std::size_t i = 0; i < buttons.size(); ++i)
                *out_ << "[" << i + 1 << "] " << Label(buttons[i]) << (buttons[i] == preset ? "*" : "") << "  ";
            *out_ << "(Enter: " << Label(preset) << ")? " << std::flush;
        }
        std::string line;
        if (!std::getline(*in_, line)) return preset;
        if (line.empty()) return preset;
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            if (line == std::to_string(i + 1) || Lower(line) == Lower(Label(buttons[i])) ||
                Lower(line) == Lower(Narrow(buttons[i])))
                return buttons[i];
        }
    }
    return preset;
}

}  // namespace frame
