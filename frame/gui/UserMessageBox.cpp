/*
 * Translates a user message into a Windows message box and its answer back into a button name.
 * ShowUserMessageBox joins the lines, takes the style from MessageBoxStyle and passes the box's
 * result to ButtonOfAnswer. Both directions rely on the same button list from ButtonsOf and on
 * Preset for the default.
 */
#include "frame/gui/UserMessageBox.h"

#include <algorithm>
#include <utility>

#include "platform/ui/Dialogs.h"

namespace frame {

namespace {

const std::pair<const wchar_t*, UINT> kButtonSets[] = {{L"buttonsAbortRetryIgnore", MB_ABORTRETRYIGNORE},
                                                       {L"buttonsOkCancel", MB_OKCANCEL},
                                                       {L"buttonsRetryCancel", MB_RETRYCANCEL},
                                                       {L"buttonsYesNo", MB_YESNO},
                                                       {L"buttonsYesNoCancel", MB_YESNOCANCEL}};

const std::pair<const wchar_t*, UINT> kIcons[] = {
    {L"messageExclamation", MB_ICONEXCLAMATION}, {L"messageQuestion", MB_ICONQUESTION}, {L"messageStop", MB_ICONHAND}};

const std::pair<int, const wchar_t*> kAnswers[] = {
    {IDOK, L"buttonOk"},       {IDCANCEL, L"buttonCancel"}, {IDYES, L"buttonYes"},      {IDNO, L"buttonNo"},
    {IDABORT, L"buttonAbort"}, {IDRETRY, L"buttonRetry"},   {IDIGNORE, L"buttonIgnore"}};

// The comparison is by content, since `name` is a wstring. A name missing from the table gives
// `otherwise`, which is how a plain OK box and the information icon come about.
template <class Table>
UINT Lookup(const Table& table, const std::wstring& name, UINT otherwise)
{
    for (const auto& [key, value] : table)
        if (name == key) return value;
    return otherwise;
}

// A default button that is not among the message's buttons is replaced by the first. The button
// list must not be empty, because front() is taken without a test.
std::wstring Preset(const UserMessage& message)
{
    const std::vector<std::wstring> buttons = ButtonsOf(message.buttons);
    return std::find(buttons.begin(), buttons.end(), message.defaultButton) != buttons.end() ? message.defaultButton
                                                                                             : buttons.front();
}

}  // namespace

UINT MessageBoxStyle(const UserMessage& message)
{
    const std::vector<std::wstring> buttons = ButtonsOf(message.buttons);
    // Preset names a button of this same list, so the search finds it and the difference is its
    // position: the second button gives 1 and so MB_DEFBUTTON2.
    const auto preset = std::find(buttons.begin(), buttons.end(), Preset(message)) - buttons.begin();
    const UINT defaults[] = {MB_DEFBUTTON1, MB_DEFBUTTON2, MB_DEFBUTTON3};
    // Button set, icon and default button occupy separate bits of the style, so they can be joined
    // with OR. The min keeps the index inside the three entries.
    return Lookup(kButtonSets, message.buttons, MB_OK) | Lookup(kIcons, message.type, MB_ICONINFORMATION) |
           defaults[std::min<std::ptrdiff_t>(preset, 2)];
}

std::wstring ButtonOfAnswer(int answer, const UserMessage& message)
{
    const std::vector<std::wstring> buttons = ButtonsOf(message.buttons);
    // An answer counts only if the message offers that button. An answer of 0, for instance,
    // matches no entry and falls to the preset.
    for (const auto& [id, name] : kAnswers)
        if (id == answer && std::find(buttons.begin(), buttons.end(), name) != buttons.end()) return name;
    return Preset(message);
}

std::wstring ShowUserMessageBox(HWND owner, const std::wstring& systemTag, const UserMessage& message)
{
    std::wstring text;
    // The line break is added only once there is text, so empty lines at the start vanish: "",
    // "A", "B" gives "A" and "B" on two lines.
    for (const std::wstring& line : message.lines) text += (text.empty() ? L"" : L"\n") + line;
    const std::wstring caption = message.title.empty() ? systemTag : message.title;
    return ButtonOfAnswer(MessageBoxW(owner, text.c_str(), caption.c_str(), MessageBoxStyle(message)), message);
}

}  // namespace frame
