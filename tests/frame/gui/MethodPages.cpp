/*
 * Plays a person at a method's pages by sending keys to the window, and boils the gate's
 * transactions down to short lines of command and value. Follow takes each step through
 * AwaitAsking, which waits for a fresh page of the planned kind, and Answer, which types at it;
 * AnswerMessagesToTheEnd then presses Enter until the control's tree is enabled again. They share
 * answered_, the page answered last, so that Waiting does not offer it twice. Failures come back
 * as text, an empty string meaning success.
 */
#include "tests/frame/gui/MethodPages.h"

#include <cstdio>

#include "platform/base/Utf8.h"
#include "sim/HartCoding.h"
#include "tests/frame/gui/MethodWindow.h"
#include "tests/frame/gui/WindowHand.h"
#include "tests/ui/shell/ControlDriving.h"

namespace methodpages {

using controldriving::WindowText;
using methodwindow::DtmText;
using windowhand::Press;
using windowhand::Type;
using windowhand::Wait;

Asks AsksOn(HWND page)
{
    // The order decides: a page with both a list and an edit field counts as List.
    if (!controldriving::Find(page, L"ComboBox").empty()) return Asks::List;
    if (!controldriving::Find(page, L"Edit").empty()) return Asks::Value;
    return Asks::Message;
}

PageStep Ok() { return {}; }
PageStep Pick(int downs) { return {Asks::List, downs, L"", L""}; }
PageStep Value(const std::wstring& typed, const std::wstring& shown) { return {Asks::Value, 0, typed, shown}; }
PageStep Value(const std::wstring& typed) { return Value(typed, typed); }

std::wstring FieldNotice(HWND field) { return controldriving::TipOf(GetWindow(field, GW_HWNDPREV)); }

std::wstring RefusedNotice(wchar_t character)
{
    std::wstring text = DtmText(L"VALIDATION_ERROR_CHARACTER_REFUSED");
    const std::size_t at = text.find(L"{character}");
    // The placeholder is 11 characters long, hence the count; a text without it comes back
    // unchanged.
    return at == std::wstring::npos ? text : text.replace(at, 11, std::wstring(1, character));
}

std::string Described(HWND page)
{
    std::string texts;
    for (HWND window = GetWindow(page, GW_CHILD); window; window = GetWindow(window, GW_HWNDNEXT))
        if (!WindowText(window).empty()) texts += " [" + WideToUtf8(WindowText(window)) + "]";
    return texts;
}

std::string MethodPages::AwaitAsking(Asks asks)
{
    std::string instead = "no page that waits for the person";
    const bool came = Wait([&] {
        const HWND page = Waiting();
        if (!page) return false;
        const bool ok = methodwindow::PageButton(window_, L"METHOD_LABEL_OK") != nullptr;
        // A wait page has neither list nor edit field and would pass for a message, so a message
        // must also have an enabled OK.
        if (AsksOn(page) == asks && (asks != Asks::Message || ok)) return true;
        if (!ok) return false;  // a wait page: it counts down by itself
        // A page of the wrong kind ends the wait too, so a wrong plan fails at once and names what
        // came.
        instead = "another page:" + Described(page);
        return true;
    });
    if (!came) return instead;
    // Looked up afresh, so that the verdict is on the page that stands now.
    const HWND page = Waiting();
    return page && AsksOn(page) == asks ? "" : instead;
}

std::string MethodPages::Answer(const PageStep& step)
{
    // Noted before any key goes out: Enter may bring up the next page, which would then be taken
    // for the answered one.
    answered_ = methodwindow::ShownPage(window_);
    for (int down = 0; down < step.downs; ++down) Press(window_, VK_DOWN);
    if (step.asks == Asks::Value) {
        // Taken before typing, so the same field is read back even if a key moves the focus.
        const HWND field = GetFocus();
        Type(window_, step.typed);
        if (controldriving::WindowText(field) != step.shown)
            return "typed " + WideToUtf8(step.typed) + ", the field shows " +
                   WideToUtf8(controldriving::WindowText(field));
        // Only the last typed key's notice is checked, so the refused key has to come last: typed
        // "12x" and shown "12" expects the notice for x.
        if (step.shown != step.typed && FieldNotice(field) != RefusedNotice(step.typed.back()))
            return "the refused key is not said on the field: " + WideToUtf8(FieldNotice(field));
    }
    Press(window_, VK_RETURN);
    return "";
}

std::string MethodPages::Follow(const std::vector<PageStep>& steps)
{
    for (std::size_t k = 0; k < steps.size(); ++k) {
        std::string failure = AwaitAsking(steps[k].asks);
        if (failure.empty()) failure = Answer(steps[k]);
        if (!failure.empty()) return "step " + std::to_string(k) + ": " + failure;
    }
    return "";
}

std::string MethodPages::AnswerMessagesToTheEnd()
{
    const HWND tree = methodwindow::ControlTree(window_);
    std::string failure;
    const bool ended = Wait([&] {
        // An enabled tree counts as the end before any page is looked at, so call this while the
        // method still runs.
        if (IsWindowEnabled(tree)) return true;
        const HWND page = Waiting();
        if (!page || !methodwindow::PageButton(window_, L"METHOD_LABEL_OK")) return false;
        if (AsksOn(page) != Asks::Message) {
            failure = "a page that asks more than the steps answered:" + Described(page);
            return true;
        }
        answered_ = page;
        Press(window_, VK_RETURN);
        return false;
    });
    return !ended ? "the method did not end" : failure;
}

HWND MethodPages::Waiting() const
{
    const HWND page = methodwindow::ShownPage(window_);
    return page && page != answered_ && methodwindow::PageWaits(window_) ? page : nullptr;
}

std::vector<std::string> ValuesIn(const std::vector<frame::ChannelGate::Transaction>& record)
{
    std::vector<std::string> lines;
    for (const frame::ChannelGate::Transaction& sent : record) {
        // Command 174 carries one byte before its float, so the value is in bytes 1 to 4 and the
        // request needs 5 bytes; the others start at byte 0 and need 4.
        const std::size_t at = sent.command == 174 ? 1 : 0;
        if (sent.command == 72) lines.push_back("72");
        if ((sent.command != 40 && sent.command != 45 && sent.command != 46 && sent.command != 174) ||
            sent.request.size() < at + 4)
            continue;
        char value[16] = {};
        std::snprintf(value, sizeof value, "%.3f",
                      static_cast<double>(sim::DecodeFloat(sim::ByteView(sent.request).subspan(at, 4))));
        lines.push_back(std::to_string(sent.command) + " " + value);
    }
    return lines;
}

StartedMethod::StartedMethod(frame::GuiFrame& window, frame::FrameHost& host, const wchar_t* viewKey,
                             const wchar_t* buttonKey)
    : gate_(host.Channel().Gate())
{
    // The zeros are unused here: StartFromItsButton reads the two keys only.
    const methodwindow::Method method{"", viewKey, buttonKey, 0, 0};
    started_ = methodwindow::OpenOnline(window) && methodwindow::StartFromItsButton(window, *gate_, method, from_);
}

}  // namespace methodpages
