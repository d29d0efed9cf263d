// A device method's pages as a person answers them with the keyboard alone, and what the device
// received with a value: the helpers the window's keyboard tests share.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "frame/ChannelGate.h"
#include "frame/FrameHost.h"
#include "frame/gui/GuiFrame.h"
#include "platform/ui/WinUser.h"

namespace methodpages {

// What the page of a method on show asks of the person.
enum class Asks { List, Value, Message };

Asks AsksOn(HWND page);

// The person's answer to the next page that asks for it: a list moved down from its first entry,
// a value typed (the field then shows `shown`: a key the field refuses does not come), or a
// message read; then Enter.
struct PageStep {
    Asks asks = Asks::Message;
    int downs = 0;
    std::wstring typed;
    std::wstring shown;
};

PageStep Ok();
PageStep Pick(int downs);
PageStep Value(const std::wstring& typed, const std::wstring& shown);
PageStep Value(const std::wstring& typed);

// What the field's state icon says of the person's last key: the icon is the window before the
// field.
std::wstring FieldNotice(HWND field);
std::wstring RefusedNotice(wchar_t character);
// A page as a failure names it: its windows' texts.
std::string Described(HWND page);

// A method's pages as a person meets them with the keyboard alone: the page on show, once it waits
// for the person and is not the one answered last.
class MethodPages {
public:
    explicit MethodPages(frame::GuiFrame& window) : window_(window) {}

    // The next page that asks what the step answers (a wait page counts down meanwhile); empty when
    // it came, else what came instead.
    std::string AwaitAsking(Asks asks);
    // The step at the page on show, by keys typed at it as it opened.
    std::string Answer(const PageStep& step);
    // Each step at the next page that asks for it; empty when all went as planned.
    std::string Follow(const std::vector<PageStep>& steps);
    // Enter at each further message until the method has ended (its tree takes keys again).
    std::string AnswerMessagesToTheEnd();

private:
    HWND Waiting() const;

    frame::GuiFrame& window_;
    HWND answered_ = nullptr;
};

// The commands these methods send with a value, with the value: "40 12.500" (the loop current),
// "45 4.020" and "46 19.980" (the meter readings of the D/A trim), "174 5.000" (an alarm's set
// point, after the alarm's index), "72" (one squawk).
std::vector<std::string> ValuesIn(const std::vector<frame::ChannelGate::Transaction>& record);

// The online control opened and a method of it started from its button in its view; what the
// device received from the start on.
class StartedMethod {
public:
    StartedMethod(frame::GuiFrame& window, frame::FrameHost& host, const wchar_t* viewKey, const wchar_t* buttonKey);
    bool Started() const { return started_; }
    std::vector<std::string> ValuesSent() const { return ValuesIn(gate_->Since(from_)); }

private:
    std::shared_ptr<frame::ChannelGate> gate_;
    std::size_t from_ = 0;
    bool started_ = false;
};

}  // namespace methodpages
