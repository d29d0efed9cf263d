/*
 * Runs the frame's window job in a forked child, drives a device method there with messages and
 * simulated keys, and collects what the child leaves. RunApart opens the online control, lets the
 * drive bring the method to its stopping point, marks the record and calls stop. Meanwhile
 * SharedOutput and RecordFile put the printed text and the transactions into two files of the
 * folder, because parent and child share no memory after the fork; the parent reads them once the
 * child has ended. RunUntilItHolds is the drive for a Method, built on StartFromItsButton,
 * PageWaits and MoveLists.
 */
#include "tests/frame/gui/MethodWindow.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "frame/CommandWords.h"
#include "frame/MessagePump.h"
#include "frame/gui/GuiJob.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/UserInterface.h"
#include "platform/xml/XmlDocument.h"
#include "sim/DeviceCommands.h"
#include "sim/HartCoding.h"
#include "tests/ui/shell/ControlDriving.h"

namespace methodwindow {

using namespace std::chrono_literals;

// The last two numbers are downs and holds: the sensor trim moves each list down by one entry and
// is held once command 182 is carried out, while the other two leave their lists alone and stop at
// command 40.
const Method kDacTrim{"transmitter_dac_trim", L"analog_output", L"DAC_trim", 0, 40};
const Method kLoopTest{"transmitter_loop_test", L"test_device", L"loop_test", 0, 40};
const Method kSensorTrim{"device_variable_trim", L"sensor_trim", L"device_variable_trim_Label", 1, 182};

bool Wait(const std::function<bool()>& done) { return frame::PumpUntil(done, kBound); }

std::wstring DtmText(const std::wstring& key)
{
    // Loaded at the first call and kept, so later keys search the same document.
    static const XmlDocument texts = [] {
        XmlDocument document = XmlDocument::Create();
        document.setValidateOnParse(false);
        document.load(QUILLON_NLS_FILE);
        return document;
    }();
    // The key stands between single quotes in the query, so it must not contain one. A key without
    // an English text gives an empty string.
    const XmlNode text = texts.selectSingleNode(L"//Text[@key='" + key + L"']/locale[@code='en']");
    return text ? text.text() : L"";
}

HWND ControlWindow(frame::GuiFrame& window) { return window.Control() ? window.Control()->Window() : nullptr; }
HWND ControlTree(frame::GuiFrame& window) { return controldriving::FindFirst(ControlWindow(window), WC_TREEVIEWW); }
HWND ShownPage(frame::GuiFrame& window)
{
    const HWND tree = ControlTree(window);
    return tree ? controldriving::ShownView(tree) : nullptr;
}

HWND PageButton(frame::GuiFrame& window, const wchar_t* key)
{
    const HWND page = ShownPage(window);
    const HWND button = page ? controldriving::FindButton(page, DtmText(key)) : nullptr;
    // A greyed button counts as absent, which is how callers tell a page that cannot be answered
    // yet.
    return button && IsWindowEnabled(button) ? button : nullptr;
}

bool PageWaits(frame::GuiFrame& window)
{
    const HWND page = ShownPage(window);
    const HWND focus = GetFocus();
    // IsChild is false for the page itself, so the focus has to be on a window inside it.
    return page && focus && IsChild(page, focus) &&
           (PageButton(window, L"METHOD_LABEL_OK") || PageButton(window, L"METHOD_LABEL_CANCEL"));
}

bool OpenOnline(frame::GuiFrame& window)
{
    return window.Open(kOnlineFunction) && Wait([&] {
               return controldriving::StatusText(ControlWindow(window)) == DtmText(L"ONLINE_CONSISTENCY_SUCCESS");
           });
}

std::vector<std::string> RecordLines(const std::vector<frame::ChannelGate::Transaction>& record)
{
    std::vector<std::string> lines;
    for (const frame::ChannelGate::Transaction& sent : record) {
        std::string line = std::to_string(sent.command);
        // A command 40 with 12.5 in its first four bytes, answered with code 0, gives "40 12.500
        // 0"; without an answer the line ends in " -" instead of the code.
        if (sent.command == 40 && sent.request.size() >= 4) {
            char current[16] = {};
            std::snprintf(current, sizeof current, " %.3f",
                          static_cast<double>(sim::DecodeFloat(sim::ByteView(sent.request).first(4))));
            line += current;
        }
        line += sent.came == frame::ChannelGate::Came::Answer ? " " + std::to_string(sent.code) : " -";
        lines.push_back(line);
    }
    return lines;
}

// stoul reads the leading number and stops at the space, so "40 4.000 0" gives 40. A line that
// starts with no number, such as kStopLine, makes it throw.
bool Reads(const std::string& line) { return !frame::ChangesTheDevice(static_cast<unsigned>(std::stoul(line))); }

bool StartFromItsButton(frame::GuiFrame& window, frame::ChannelGate& gate, const Method& method, std::size_t& from)
{
    const HTREEITEM view = controldriving::FindItem(ControlTree(window), DtmText(method.viewKey));
    if (!view) return false;
    SendMessageW(ControlTree(window), TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(view));
    HWND button = nullptr;
    // The button is polled for, since selecting the view need not have its page on show, with the
    // button enabled, straight away.
    if (!Wait([&] { return (button = PageButton(window, method.buttonKey)) != nullptr; })) return false;
    // Marked before the click, so that the commands the click sets off fall behind the mark. When
    // the start fails earlier, `from` keeps its old value.
    from = gate.Mark();
    SendMessageW(button, BM_CLICK, 0, 0);
    return true;
}

void MoveLists(frame::GuiFrame& window, const Method& method, std::vector<HWND>& moved)
{
    for (const HWND list : controldriving::Find(ShownPage(window), L"ComboBox")) {
        // The caller comes by here on each pass, so a list already moved is skipped; otherwise a
        // page that stays on show would have its lists moved again.
        if (std::find(moved.begin(), moved.end(), list) != moved.end()) continue;
        moved.push_back(list);
        for (int step = 0; step < method.downs; ++step) quillon::ui::SimulateKey(list, VK_DOWN);
        // Messages still waiting are handled before the next list or the caller's OK.
        frame::PumpWaiting();
    }
}

bool RunUntilItHolds(frame::GuiFrame& window, frame::ChannelGate& gate, const Method& method, std::size_t& from)
{
    if (!StartFromItsButton(window, gate, method, from)) return false;
    // Only a transaction that was carried out counts; one merely sent does not hold the device.
    const auto held = [&] {
        for (const frame::ChannelGate::Transaction& sent : gate.Since(from))
            if (sent.command == method.holds && sent.CarriedOut()) return true;
        return false;
    };
    std::vector<HWND> moved;
    return Wait([&] {
        // The order matters: first a page must wait, then the holding command is looked for, and
        // only then is OK pressed. So the page that follows the holding command stays unanswered
        // and the method is left in the middle.
        if (!PageWaits(window)) return false;
        if (held()) return true;
        const HWND ok = PageButton(window, L"METHOD_LABEL_OK");
        if (!ok) return false;
        MoveLists(window, method, moved);
        SendMessageW(ok, BM_CLICK, 0, 0);
        return false;
    });
}

std::string Ended::Account() const
{
    // The window's account is preferred wherever it stands in the output; the job's is taken only
    // when there is none. The text returned starts with the heading itself.
    for (const char* heading : {"the window's account:\n", "the job's account:\n"})
        if (const std::size_t at = out.find(heading); at != std::string::npos) return out.substr(at);
    return "";
}

std::string FileText(const std::string& path)
{
    // A file that cannot be opened reads as empty text, and so as no lines in FileLines.
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> FileLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::istringstream in(FileText(path));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

namespace {

// The process's output, written by the job's threads at once (the window's, and the watchdog's as it
// says the account of a job it ends): each piece goes straight to the file under a lock, none
// written into the middle of another, and then what is to follow each piece runs.
class SharedOutput : public std::streambuf {
public:
    // If the open fails, fd_ is -1, each write puts out nothing and the stream above sees the
    // short count.
    SharedOutput(const std::string& path, std::function<void()> afterEachPiece)
        : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600)),
          afterEachPiece_(std::move(afterEachPiece))
    {
    }
    ~SharedOutput() override
    {
        if (fd_ >= 0) ::close(fd_);
    }
    SharedOutput(const SharedOutput&) = delete;
    SharedOutput& operator=(const SharedOutput&) = delete;

protected:
    std::streamsize xsputn(const char* text, std::streamsize size) override
    {
        const std::lock_guard<std::mutex> locked(lock_);
        std::streamsize done = 0;
        while (done < size) {
            // write may take less than it was given: if 6 of 10 bytes went out, the next turn
            // offers the remaining 4. An error or a zero ends the loop with the count so far.
            const ssize_t written = ::write(fd_, text + done, static_cast<std::size_t>(size - done));
            if (written <= 0) break;
            done += written;
        }
        // Runs with lock_ still held, so it must not print to this same stream, which would lock
        // the mutex a second time.
        afterEachPiece_();
        return done;
    }
    int_type overflow(int_type character) override
    {
        if (traits_type::eq_int_type(character, traits_type::eof())) return traits_type::not_eof(character);
        const char byte = traits_type::to_char_type(character);
        // The buffer has no put area, so single characters arrive here and go out as pieces of one
        // byte, under the same lock.
        return xsputn(&byte, 1) == 1 ? character : traits_type::eof();
    }

private:
    std::mutex lock_;
    int fd_;
    std::function<void()> afterEachPiece_;
};

// The record since the mark written to the file each time it changes, from a thread of its own,
// and whenever the process writes its output: the watchdog may end the process at once, even
// before that thread has looked once, but only after it has said its account, whose every
// answer is then in the file too.
class RecordFile {
public:
    explicit RecordFile(std::string path) : path_(std::move(path)) {}
    ~RecordFile() { Stop(); }
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    void Watch(std::shared_ptr<frame::ChannelGate> gate, std::size_t from)
    {
        {
            // Output from another thread may call WriteNow at this moment, so gate and mark are
            // set together under the lock.
            const std::lock_guard<std::mutex> locked(lock_);
            gate_ = gate;
            from_ = from;
        }
        WriteNow();
        thread_ = std::thread([this] {
            while (!stop_) {
                WriteNow();
                std::this_thread::sleep_for(5ms);
            }
            // One more look after the stop, for transactions that came during the last sleep.
            WriteNow();
        });
    }
    // The record as it stands, written unless the file holds it already.
    void WriteNow()
    {
        const std::lock_guard<std::mutex> locked(lock_);
        // Until Watch has set the gate, output triggers no record and the file does not exist.
        if (!gate_) return;
        std::vector<std::string> lines = Marked(RecordLines(gate_->Since(from_)), from_);
        // written_ starts without a value, which differs from an empty list, so even an empty
        // record is written once and creates the file.
        if (written_ == lines) return;
        written_ = std::move(lines);
        Write(*written_);
    }
    // The window is ended now: the record says where.
    void MarkStop(std::size_t mark) { stopAt_ = static_cast<long>(mark); }
    void Stop()
    {
        stop_ = true;
        // A thread still joinable when destroyed would terminate the process; after the join a
        // second Stop, as from the destructor, does nothing.
        if (thread_.joinable()) thread_.join();
    }

private:
    std::vector<std::string> Marked(std::vector<std::string> lines, std::size_t from) const
    {
        static const std::string stopLine(kStopLine);
        const long at = stopAt_;
        // Both marks count from the gate's beginning, so their difference is the index: from 10
        // and stop at 13 puts the line after the first three transactions. A mark equal to the end
        // appends it, and -1, no mark yet, fails the first test.
        if (at >= static_cast<long>(from) && at - static_cast<long>(from) <= static_cast<long>(lines.size()))
            lines.insert(lines.begin() + (at - static_cast<long>(from)), stopLine);
        return lines;
    }
    void Write(const std::vector<std::string>& lines) const
    {
        // Written beside the real file and renamed over it, so a process ended midway leaves the
        // previous record whole. The inner block closes the stream before the rename.
        const std::string temporary = path_ + ".new";
        {
            std::ofstream file(temporary, std::ios::trunc);
            for (const std::string& line : lines) file << line << "\n";
        }
        std::filesystem::rename(temporary, path_);
    }

    std::string path_;
    std::atomic<bool> stop_{false};
    std::atomic<long> stopAt_{-1};
    std::mutex lock_;
    std::shared_ptr<frame::ChannelGate> gate_;
    std::size_t from_ = 0;
    std::optional<std::vector<std::string>> written_;
    std::thread thread_;
};

}  // namespace

Ended RunApart(const frame::FrameOptions& options, const frametest::TempFolder& folder, const Method& method,
               const std::function<void(frame::GuiFrame&, frame::FrameHost&)>& stop)
{
    const Drive drive = [&method](frame::GuiFrame& window, frame::ChannelGate& gate, std::size_t& from) {
        return RunUntilItHolds(window, gate, method, from);
    };
    return RunApart(options, folder, drive, stop);
}

Ended RunApart(const frame::FrameOptions& options, const frametest::TempFolder& folder, const Drive& drive,
               const std::function<void(frame::GuiFrame&, frame::FrameHost&)>& stop,
               const std::function<void(frame::FrameHost&)>& prepare)
{
    const std::string wire = folder.File("wire");
    const pid_t child = fork();
    if (child == 0) {
        RecordFile record(wire);
        // Declared after the record, which its callback refers to.
        SharedOutput output(folder.File("out"), [&record] { record.WriteNow(); });
        std::ostream out(&output);
        const int code = frame::RunGuiJob(options, out, out, [&](frame::GuiFrame& window, frame::FrameHost& host) {
            std::size_t from = 0;
            const std::shared_ptr<frame::ChannelGate> gate = host.Channel().Gate();
            if (prepare) prepare(host);
            if (!OpenOnline(window) || !drive(window, *gate, from)) {
                // Here nothing is watched, so the record comes back empty and this line in the
                // output says why.
                out << "the test's hand: the method did not get to hold the device\n";
                return;
            }
            // Marked before Watch, whose first write then already holds the stop line even if stop
            // ends the process at once.
            record.MarkStop(gate->Mark());
            record.Watch(gate, from);
            stop(window, host);
        });
        // _Exit runs no destructors, so the writing thread is stopped and the last record written
        // by hand. It also keeps the child from running the exit handlers it inherited from the
        // parent.
        record.Stop();
        std::_Exit(code);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal has no exit code and gives -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, FileText(folder.File("out")), FileLines(wire)};
}

frame::FrameOptions WindowOptions(const frametest::TempFolder& folder)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    frame::FrameOptions options;
    options.gui = true;
    options.registryFile = folder.File("classes.reg");
    options.registerLibraries = {QUILLON_LIBRARY_PATH, QUILLON_ONLINE_PATH, QUILLON_OFFLINE_PATH};
    options.projectFile = folder.File("quillon.qfp");
    options.schemaFolder = FRAME_SCHEMAS "/FDT1.2.1";
    options.language = "en";
    return options;
}

LoopWatch::LoopWatch(std::function<bool()> shown, std::function<void()> then)
    : shown_(std::move(shown)), then_(std::move(then))
{
}

// Each look asks for the next one, until Stop makes the coming look return early and ends the
// chain. The captured pointer keeps the object alive between looks, so it must be owned by a
// shared_ptr before the first call.
void LoopWatch::Look()
{
    if (stopped_) return;
    if (shown_()) then_();
    quillon::ui::CallFromEveryLoop([self = shared_from_this()] { self->Look(); });
}

bool BoxShown()
{
    const HWND focus = GetFocus();
    // The focus may be on a button inside the box, so the class is checked on its topmost window;
    // without a focus there is no box.
    const HWND root = focus ? GetAncestor(focus, GA_ROOT) : nullptr;
    return root && controldriving::ClassOf(root) == WC_DIALOG;
}

}  // namespace methodwindow
