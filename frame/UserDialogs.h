// How the frame answers a DTM's user dialogs: from a script of buttons (tests and the --answer
// option), by asking on the terminal, or with the dialog's default button.
#pragma once

#include <deque>
#include <iosfwd>
#include <string>
#include <vector>

namespace frame {

// What an FDTUserMessage asks.
struct UserMessage {
    std::wstring type;           // messageType: "messageQuestion", ...
    std::wstring buttons;        // messageButtons: "buttonsYesNo", ...
    std::wstring defaultButton;  // messageDefault: "buttonYes", ...
    std::wstring title;
    std::vector<std::wstring> lines;
};

// The buttons a messageButtons value shows, in their order; "buttonsOk" for an unknown value.
std::vector<std::wstring> ButtonsOf(const std::wstring& buttons);

class DialogResponder {
public:
    // Scripted answers are taken in order. A scripted button the dialog does not show is not
    // pressed: the dialog gets its default and the mismatch is reported on `out`. With `in`, a
    // dialog without a scripted answer is asked there; otherwise it gets its default button.
    DialogResponder(std::deque<std::wstring> script, std::istream* in, std::ostream* out);

    // The pressed button's name ("buttonOk", ...).
    std::wstring Answer(const std::wstring& systemTag, const UserMessage& message);
    // A question of the frame's own: whether the user agreed (OK or Yes). A scripted or typed Yes
    // or No answers an OK/Cancel question as OK or Cancel: the user meant to agree or not.
    bool Confirm(const std::wstring& systemTag, const UserMessage& message);
    std::size_t ScriptLeft() const { return script_.size(); }

private:
    // The pressed button: scripted, typed or the default. With `alike`, Yes and No press OK and
    // Cancel on a dialog that shows those.
    std::wstring Choose(const std::wstring& systemTag, const UserMessage& message, bool alike);
    // Asks on the terminal, again after an answer that names no button of the dialog; says so
    // when no button was chosen and the default stands.
    std::wstring Ask(const std::vector<std::wstring>& buttons, const std::wstring& preset, bool alike);

    std::deque<std::wstring> script_;
    std::istream* in_;
    std::ostream* out_;
};

}  // namespace frame
