#include "frame/ConsoleReport.h"

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "frame/ShownStream.h"
#include "frame/Text.h"
#include "platform/com/Bstr.h"

namespace frame {

std::string ProgressBar(long percent, int width)
{
    percent = std::clamp(percent, 0L, 100L);
    const int filled = static_cast<int>(percent * width / 100);
    char number[8];
    std::snprintf(number, sizeof number, "%3ld%%", percent);
    return "[" + std::string(filled, '#') + std::string(width - filled, '.') + "] " + number;
}

std::string OneLine(const std::string& message)
{
    const auto trimmed = [](std::string text) {
        const std::size_t first = text.find_first_not_of(" \t\r");
        const std::size_t last = text.find_last_not_of(" \t\r");
        return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    };
    std::string line = trimmed(message.substr(0, message.find('\n')));
    if (line.size() == trimmed(message).size()) return line;
    const std::size_t report = line.find(" (Error #:");
    if (report == std::string::npos) {
        // Any other message of several lines: its lines joined.
        std::string joined;
        std::size_t start = 0;
        while (start < message.size()) {
            const std::size_t end = std::min(message.find('\n', start), message.size());
            if (const std::string part = trimmed(message.substr(start, end - start)); !part.empty())
                joined += (joined.empty() ? "" : " ") + part;
            start = end + 1;
        }
        return joined;
    }
    line.erase(report);
    const std::string field = "Reason in File #:";
    if (const std::size_t at = message.find(field); at != std::string::npos) {
        const std::string reason = trimmed(message.substr(at + field.size(), message.find('\n', at) - at - field.size()));
        if (!reason.empty()) line += ": " + reason;
    }
    return line;
}

void ConsoleReport::Show(const FrameEvent& event)
{
    // The DTM's words and names (texts of its files) are shown as every such text is.
    const std::string subject = PrintableText(event.subject);
    const std::string text = WideToUtf8(event.text);
    switch (event.kind) {
    case EventKind::ErrorMessage:
        // The DTM says why what its progress shows fails before it ends that progress, often at
        // 100: the bar stays where the failure met it.
        if (running_.count(event.subject)) cancelled_.insert(event.subject);
        EndBar();
        errors_ << "error from " << subject << ": " << PrintableText(OneLine(text)) << std::endl;
        return;
    case EventKind::UserDialog: return;  // the dialog shows itself
    default: break;
    }
    if (quiet_) return;
    if (event.kind == EventKind::Progress) {
        ShowProgress(event);
        return;
    }
    EndBar();
    switch (event.kind) {
    case EventKind::UploadFinished:
    case EventKind::DownloadFinished:
    case EventKind::InvokedFunctionFinished:
        out_ << "  " << EventName(event.kind) << " " << subject << (event.flag ? " succeeded" : " failed") << "\n";
        break;
    case EventKind::OnlineStateChanged:
        out_ << "  " << subject << (event.flag ? " is online" : " is offline") << "\n";
        break;
    default:
        out_ << "  " << EventName(event.kind) << " " << subject;
        if (event.kind == EventKind::LockDataSet || event.kind == EventKind::UnlockDataSet ||
            event.kind == EventKind::SaveRequest)
            out_ << (event.flag ? " (granted)" : " (refused)");
        out_ << "\n";
        break;
    }
    out_ << std::flush;
}

void ConsoleReport::Cancelling(const std::wstring& subject) { cancelled_.insert(subject); }

void ConsoleReport::ShowProgress(const FrameEvent& event)
{
    const auto running = running_.find(event.subject);
    const bool cancelled = cancelled_.count(event.subject) != 0;
    if (event.flag) {
        if (cancelled && running != running_.end()) return;
        const std::string title = PrintableText(event.text);
        if (running != running_.end() && running->second.percent == event.number && running->second.title == title)
            return;
        running_[event.subject] = {event.number, title};
        DrawBar(event.number, title);
        return;
    }
    // The end of a progress no longer shown is said already.
    if (running == running_.end()) return;
    if (running->second.percent != 100 && !cancelled) DrawBar(100, running->second.title);
    running_.erase(running);
    cancelled_.erase(event.subject);
    EndBar();
    out_ << "  progress of " << PrintableText(event.subject) << " ended" << std::endl;
}

void ConsoleReport::DrawBar(long percent, const std::string& title)
{
    if (terminal_) {
        // Carriage return and erase to the end of the line: the bar is redrawn where it stands.
        WriteControl(out_, "\r");
        out_ << "  " << ProgressBar(percent) << " " << title;
        WriteControl(out_, "\x1b[K");
        out_ << std::flush;
        barOpen_ = true;
        return;
    }
    out_ << "  " << ProgressBar(percent) << " " << title << std::endl;
}

void ConsoleReport::EndBar()
{
    if (!barOpen_) return;
    out_ << "\n";
    barOpen_ = false;
}

void ConsoleReport::Note(const std::string& text)
{
    if (quiet_) return;
    EndBar();
    out_ << text << std::endl;
}

void ConsoleReport::Error(const std::string& text)
{
    EndBar();
    // In one piece: a job's end may be said from another thread at the same time.
    errors_ << "quillon-frame: " + text + "\n" << std::flush;
}

}  // namespace frame
