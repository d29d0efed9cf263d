#include "frame/gui/GuiJob.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>

#include "frame/ConsoleReport.h"
#include "frame/ControlWrites.h"
#include "frame/DtmControl.h"
#include "frame/FdtDocuments.h"
#include "frame/FrameError.h"
#include "frame/FrameEvents.h"
#include "frame/HartChannel.h"
#include "frame/Installation.h"
#include "frame/JobAccount.h"
#include "frame/MessagePump.h"
#include "frame/MethodAbort.h"
#include "frame/OfflineEdits.h"
#include "frame/OwnFiles.h"
#include "frame/ProjectFile.h"
#include "frame/PutBackWatch.h"
#include "frame/SimulatedDevice.h"
#include "frame/Text.h"
#include "frame/Watchdog.h"
#include "frame/WindowRecord.h"
#include "frame/gui/GuiFrame.h"
#include "frame/gui/UserMessageBox.h"
#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/ui/UiLanguage.h"
#include "platform/ui/UserInterface.h"
#include "platform/win32/FileReplace.h"
#include "platform/win32/Library.h"
#include "platform/win32/PathWalk.h"
#include "platform/win32/Threads.h"
#include "platform/win32/Win32.h"
#include "platform/xml/XmlDocument.h"

namespace frame {

namespace {

// Why the pictures cannot go to the folder; empty when they can (it is a folder, or a missing one
// the user may make: its name fits the file system, its parent is there and the user may search
// and write it). The folder is asked as every file the frame writes is; a path that is something
// else (a pipe, a device, a file) is refused with what it is.
std::string ScreenshotFolderRefusal(const FileTarget& target)
{
    // The system makes no folder through a link: its end is named, not "File exists".
    if (target.kind == FileKind::Missing && target.linked)
        return "it is a symbolic link to " + PrintableText(target.path) +
               ", which is not there (no folder is made through a link)";
    if (target.kind == FileKind::Folder) return {};
    // What would refuse a new file there refuses the folder made in its place.
    if (target.kind == FileKind::Missing) return WhyNotReplaceable(target);
    const std::string why = WhyNotReplaceable(target);
    return why.empty() ? "it is a file" : why;
}

// The pictures' folder as the job's start found it: the folder opened where the walk reached one,
// else the folder it is to be made in and its name; `why` it cannot be either.
struct PictureFolder {
    SharedFolder opened;
    FileTarget missing;
    std::string why;
};

PictureFolder FindPictureFolder(const std::string& path)
{
    PictureFolder found;
    const FolderWalk walk = WalkToFolder(path);
    if ((found.opened = walk.folder)) return found;
    // What is there instead, or where the missing folder goes, judged as every file's place is.
    found.missing = FindFileTarget(path);
    found.why = ScreenshotFolderRefusal(found.missing);
    // A folder there now that the walk did not reach (a swap meanwhile): the walk's reason stands.
    if (found.why.empty() && (found.missing.kind != FileKind::Missing || !found.missing.handle)) found.why = walk.why;
    return found;
}

// The folder the pictures go to: the one opened at the job's start, or the missing one made then in
// the folder judged, never through its name again.
SharedFolder PictureFolderOf(const PictureFolder& found, std::string& why)
{
    if (found.opened) return found.opened;
    return MakeFolderIn(found.missing.handle, found.missing.name, why);
}

std::wstring Wide(const std::string& text) { return Utf8ToWide(text); }

bool IsSet(const wchar_t* variable)
{
    wchar_t value[8] = {};
    return GetEnvironmentVariableW(variable, value, 8) > 0;
}

// The toolkit ends the process when its platform cannot start; a missing display is said first.
void RequireDisplay()
{
    if (IsSet(L"QT_QPA_PLATFORM") || IsSet(L"DISPLAY") || IsSet(L"WAYLAND_DISPLAY")) return;
    throw FrameError(
        "there is no display (DISPLAY is not set): run under xvfb-run, or with "
        "QT_QPA_PLATFORM=offscreen for pictures without one");
}

// The DTM's own tag, from its parameter document; none from a DTM that gives none.
std::optional<std::wstring> OwnTag(DtmSession& session)
{
    try {
        return TagOf(session.Parameters());
    } catch (const FrameError&) {
        return std::nullopt;
    }
}

// A function's picture, named by the function's number: the DTM's label never becomes part of a path.
std::string PictureName(long id) { return "function-" + std::to_string(id) + ".png"; }
std::string PicturePath(const std::string& folder, long id)
{
    return (std::filesystem::path(folder) / PictureName(id)).string();
}

// A tag without the blanks that pad the device's field, as the online view's value is compared.
std::string TrimmedTag(const std::wstring& tag)
{
    const std::size_t first = tag.find_first_not_of(L' ');
    return first == std::wstring::npos ? "" : WideToUtf8(tag.substr(first, tag.find_last_not_of(L' ') - first + 1));
}

// The frame's thread as the user-interface thread and an apartment, for the window's life.
class UserInterfaceThread {
public:
    UserInterfaceThread()
    {
        RequireDisplay();
        if (!quillon::ui::StartUserInterface())
            throw FrameError("the user interface cannot start (is there a display? xvfb-run provides one)");
        if (FAILED(CoInitialize(nullptr))) {
            quillon::ui::StopUserInterface();
            throw FrameError("cannot make the frame thread an apartment");
        }
    }
    ~UserInterfaceThread()
    {
        CoUninitialize();
        quillon::ui::StopUserInterface();
    }
    UserInterfaceThread(const UserInterfaceThread&) = delete;
    UserInterfaceThread& operator=(const UserInterfaceThread&) = delete;
};

class GuiJob {
public:
    GuiJob(const FrameOptions& options, std::ostream& out, ConsoleReport& report, const WindowHand& hand,
           const JobProbes& probes, JobAccount& account, Watchdog& watchdog)
        : options_(options),
          out_(out),
          report_(report),
          hand_(hand),
          probes_(probes),
          account_(account),
          watchdog_(watchdog)
    {
    }
    void Run();
    const std::string& Step() const { return step_; }
    bool ProjectOpened() const { return projectOpened_; }

private:
    // How the window's job names itself to the jobs that find its project or registry taken.
    std::string Holder() const
    {
        return "quillon-frame window, process " + std::to_string(GetCurrentProcessId()) + " (tag " + options_.tag + ")";
    }
    // The class registry, with the libraries of the command line registered in it.
    void Register();
    void AnswerDialogs(FrameContainer& container, DialogResponder& responder);
    // The project's DTM of the tag, loaded, or a new one; configured either way.
    std::unique_ptr<DtmSession> OpenDtm(FrameHost& host, Project& project);
    // The project's DTM loaded from its stored data and configured.
    std::unique_ptr<DtmSession> LoadDtm(FrameHost& host, const ProjectEntry& entry);
    void Show(FrameHost& host, DtmSession& session, const std::wstring& functions, OfflineEdits* edits);
    void Screenshots(FrameHost& host, GuiFrame& window);
    // Serves the window until the control that was just opened is done with what its opening
    // started; false when the time-out came first.
    bool WaitUntilIdle(FrameHost& host);
    // The console names the printout the DTM gave as --documentation names a document, and what
    // became of it.
    void NotePrintout(const GuiFrame::Printout& printout);

    const FrameOptions& options_;
    std::ostream& out_;
    ConsoleReport& report_;
    const WindowHand& hand_;
    const JobProbes& probes_;
    // The record of an interrupt and of the save; its gate is the channel's.
    JobAccount& account_;
    // Ends the job at once when the person closes the window again while it ends a method.
    Watchdog& watchdog_;
    GuiFrame* window_ = nullptr;  // while it is shown
    std::string step_ = "starting";
    std::string notOpened_;  // the functions whose pictures show a control that did not open
    OwnFiles own_;           // the registry and the project: no picture and no print is one of them
    PictureFolder pictures_;  // as the job's start found it
    bool projectOpened_ = false;
};

void GuiJob::Register()
{
    step_ = "class registry";
    const std::string registry = RegistryFile(options_);
    // The registry's own place is walked and judged again at each use, never taken by its name.
    if (!options_.registryFile.empty()) SetEnvironmentVariableW(L"QUILLON_CLASS_REGISTRY", Wide(registry).c_str());
    report_.Note("class registry: " + PrintableText(registry));
    // Every file the job is named is judged before the first save, the registry's, sweeps its folder.
    if (const std::string refusal = own_.RoleRefusal("the class registry", registry); !refusal.empty())
        throw FrameError(refusal);
    own_.Add("the job's class registry", registry);
    // The project is never the registry nor a lock of either, by any name.
    if (const std::string refusal = own_.RoleRefusal("--project", options_.projectFile); !refusal.empty())
        throw FrameError(refusal);
    const RegistryWait registryWait(options_, Holder(), [this](const std::string& line) { report_.Note(line); });
    for (const std::string& library : options_.registerLibraries) {
        step_ = "registering " + PrintableText(library);
        report_.Note("registered the library " + PrintableText(RegisterLibrary(library)));
    }
    step_ = "registering the installed libraries";
    for (const std::string& library : RegisterInstalledLibraries())
        report_.Note("registered the installed library " + PrintableText(library));
}

void GuiJob::AnswerDialogs(FrameContainer& container, DialogResponder& responder)
{
    // A person answers the DTM's dialogs in message boxes; while pictures are taken, or a test's
    // hand is at the window, no one is there, and the command line's answers (--answer, else the
    // default button) are given.
    const bool pictures = !options_.screenshotFolder.empty() || hand_;
    container.SetDialogHandler([this, &responder, pictures](const std::wstring& tag, const std::wstring& request) {
        const UserMessage message = ReadUserMessage(request);
        // A control warns of what it did not apply of the user's typing as it is asked to close:
        // the account says it too.
        if (window_ && window_->Releasing() && message.type == L"messageExclamation") {
            std::string said;
            for (const std::wstring& line : message.lines) said += (said.empty() ? "" : " ") + WideToUtf8(line);
            // The account's line is one line, however the control broke its words.
            std::replace(said.begin(), said.end(), '\n', ' ');
            account_.NotApplied(said);
        }
        // A window closed by an interrupt asks no one: the person may be gone with the terminal.
        return AnswerUserMessage(request, pictures || AnyWaitsInterrupted() ? responder.Answer(tag, message)
                                          : window_                         ? window_->AskUser(tag, message)
                                                    : ShowUserMessageBox(nullptr, tag, message));
    });
}

void GuiJob::Run()
{
    // The pictures' folder is refused before anything is read, locked or sent.
    if (!options_.screenshotFolder.empty()) {
        step_ = "screenshot folder";
        pictures_ = FindPictureFolder(options_.screenshotFolder);
        if (!pictures_.why.empty())
            throw FrameError("cannot make the folder " + PrintableText(options_.screenshotFolder) + ": " +
                             pictures_.why);
    }
    Register();
    step_ = "schema folder";
    const SchemaPlace schemas = SchemaFolder(options_);
    step_ = "starting the user interface";
    UserInterfaceThread thread;
    // The boxes' buttons speak the language the DTM is told.
    quillon::ui::SetUserInterfaceLanguage(LanguageId(ChosenLanguage(options_)));
    // The window's device is the one the job would talk to: what refuses the job refuses the window's
    // controls too.
    auto device = MakeSimulatedDevice(options_);
    for (const std::string& line : DeviceFaultLines(options_)) report_.Note("the simulated device: " + line);
    // The responder outlives the host: a DTM may still ask while the host closes its channel.
    std::deque<std::wstring> script;
    for (const std::string& answer : options_.dialogAnswers) script.push_back(Wide(answer));
    DialogResponder responder(script, nullptr, options_.quiet ? nullptr : &out_);
    FrameHost::Settings settings = HostSettingsOf(options_, schemas);
    settings.channel.gate = account_.Gate();
    settings.channel.transacting = probes_.transacting;
    FrameHost host(std::move(settings), device);
    host.Container().Events().SetObserver([this](const FrameEvent& e) { report_.Show(e); });
    AnswerDialogs(host.Container(), responder);

    step_ = "opening the project";
    ProjectFile file(options_.projectFile, Holder(), options_.projectWait, [this](const std::string& holder) {
        report_.Note(InUseNote("the project", holder, options_.projectWait));
    });
    if (!file.StaleLock().empty()) report_.Note(StaleLockNote("the project", file.StaleLock()));
    report_.Note("project: " + PrintableText(file.Path()));
    account_.ProjectAt(file.Path());
    projectOpened_ = true;
    own_.Add("the job's project", file.Path());
    auto session = OpenDtm(host, file.Contents());
    const std::wstring functions = session->Functions(OperationPhaseDocument(L"engineering"));
    // The pictures' names are known from here on: none may be the job's own file. A refusal is
    // the pictures', not the DTM's.
    if (!options_.screenshotFolder.empty()) step_ = "pictures";
    for (const UiFunction& function : UserInterfaceFunctions(functions)) {
        const std::string path = PicturePath(options_.screenshotFolder, function.id);
        const std::string refusal = options_.screenshotFolder.empty() ? "" : own_.Refusal("the picture", path);
        if (!refusal.empty()) throw FrameError(refusal);
    }
    step_ = "communication";
    session->SetCommunication(host.Communication());
    // What the window's controls write goes to the device, not to the data set the project keeps:
    // the window's account says what it wrote and where the two now differ.
    // What the window did is kept as it happens too: a second signal ends the process at once, and
    // its account is said from that record, without the DTM.
    const auto record = std::make_shared<WindowRecord>(account_.Gate());
    std::optional<ControlWrites> writes;
    std::optional<OfflineEdits> edits;
    if (OffersControlAccess(session->Dtm())) {
        writes.emplace(session->Dtm(), options_.tag, account_.Gate(), record, ChosenLanguage(options_));
        edits.emplace(session->Dtm(), options_.tag, record);
        account_.RecordFrom([record](bool projectSaved) { return record->Lines(projectSaved); });
    }
    // The DTM takes the device's tag as its own by its rule when its online view reads it: the
    // account says so.
    const std::optional<std::wstring> tagBefore = OwnTag(*session);
    Show(host, *session, functions, edits ? &*edits : nullptr);
    edits.reset();
    // The window closed is the end on the wire: a write the DTM still has queued is answered by
    // the channel, not by the device.
    account_.Gate()->Stop("the window was closed");
    step_ = "saving the DTM";
    const std::size_t mark = writes ? writes->Mark() : 0;
    session->ReleaseCommunication();
    // A write the window asked for just before it closed ends on the DTM's worker, which the
    // release waits for; its end reaches the watch before the DTM's word of its new state.
    step_ = "the window's account";
    if (writes && !writes->AwaitRelease(mark, options_.timeout))
        report_.Note("the DTM did not say it let the device go within the time-out: the window's account may "
                     "miss a write that ended late");
    std::vector<std::string> account = account_.StopLines();
    std::set<std::string> deviceTags;
    if (writes) {
        const std::vector<std::string> written = writes->Lines(options_.userLevel);
        account.insert(account.end(), written.begin(), written.end());
        const std::vector<std::string> discarded = record->DiscardedLines();
        account.insert(account.end(), discarded.begin(), discarded.end());
        deviceTags = writes->DeviceTags();
    }
    const std::vector<std::string> notApplied = account_.NotAppliedLines();
    account.insert(account.end(), notApplied.begin(), notApplied.end());
    const std::vector<std::string> states = account_.StateLines();
    account.insert(account.end(), states.begin(), states.end());
    writes.reset();
    step_ = "saving the DTM";
    file.Contents().Put({session->SystemTag(), session->ClassId(), session->Save()});
    step_ = "releasing the DTM";
    session->Release();
    const auto say = [&](const std::string& project) {
        // One account: a watchdog that ends the window's job meanwhile says none of its own.
        if (!account_.Say()) return;
        report_.Note("the window's account:");
        for (const std::string& line : account) report_.Note("  " + line);
        report_.Note("  the project " + PrintableText(file.Path()) + project);
        account_.Said();
    };
    // The account says of the DTM's tag what the saved DTM holds as it loads back.
    std::optional<std::wstring> savedTag;
    try {
        // The file is replaced only by a project whose DTM loads back from what it keeps.
        step_ = "reloading the DTM";
        const auto reloaded = LoadDtm(host, *file.Contents().Find(Wide(options_.tag)));
        savedTag = OwnTag(*reloaded);
        reloaded->Release();
        step_ = "saving the project";
        file.Save([this](const PutInPlace& put) { return account_.SaveProject(put); });
    } catch (...) {
        say(" was not saved and keeps what it held before");
        throw;
    }
    report_.Note("project saved: " + PrintableText(file.Path()));
    const bool retagged = savedTag && tagBefore && *savedTag != *tagBefore;
    // Only a tag the online view read from the device is the device's: an offline edit of the tag
    // parameter gives the DTM a tag too.
    if (retagged && deviceTags.count(TrimmedTag(*savedTag)))
        account.push_back("the DTM took the device's tag as its own: tag = " + PrintableText(*savedTag) + " (it was " +
                          PrintableText(*tagBefore) + ")");
    say(" keeps the DTM's offline data set as the window left it" +
        (retagged ? ", its own tag = " + PrintableText(*savedTag) : ""));
    step_ = "closing the channel";
    if (!host.Channel().Close()) throw FrameError("the HART channel's thread did not end");
    for (const std::string& line : UnsentFaultLines(options_, host.Channel().GetStatistics().commands))
        report_.Note(line);
    step_ = "pictures";
    if (!notOpened_.empty()) throw FrameError(notOpened_);
}

std::unique_ptr<DtmSession> GuiJob::LoadDtm(FrameHost& host, const ProjectEntry& entry)
{
    auto session = host.Create(entry.classId, entry.tag);
    session->Load(entry.stream);
    session->Environment();
    session->SetLanguage(LanguageId(ChosenLanguage(options_)));
    session->Config(UserInformationDocument(Wide(options_.userLevel)));
    return session;
}

std::unique_ptr<DtmSession> GuiJob::OpenDtm(FrameHost& host, Project& project)
{
    const std::wstring tag = Wide(options_.tag);
    if (const ProjectEntry* entry = project.Find(tag)) {
        step_ = "loading " + PrintableText(options_.tag) + " from the project";
        auto session = LoadDtm(host, *entry);
        report_.Note("loaded " + PrintableText(options_.tag) + " from the project");
        return session;
    }
    step_ = "creating the DTM";
    auto session = host.Create(ClassOf(Wide(options_.progId)), tag);
    session->InitNew();
    session->Environment();
    session->SetLanguage(LanguageId(ChosenLanguage(options_)));
    session->InitNew(FirstDeviceType(session->Information()));
    session->Config(UserInformationDocument(Wide(options_.userLevel)));
    report_.Note("created a " + PrintableText(options_.progId) + " DTM as " + PrintableText(options_.tag));
    return session;
}

// While it lives, the DTM's requests to open and close controls go to the window.
class ControlRequests {
public:
    ControlRequests(FrameContainer& container, GuiFrame& window) : container_(container)
    {
        container.SetControlHandlers(
            [&window](const std::wstring& tag, const std::wstring& call) { return window.RequestOpen(tag, call); },
            [&window](const std::wstring& invokeId) { return window.RequestClose(invokeId); });
        container.SetPrintHandler(
            [&window](const std::wstring& tag, const std::wstring& call) { return window.RequestPrint(tag, call); });
    }
    ~ControlRequests()
    {
        container_.SetControlHandlers(nullptr, nullptr);
        container_.SetPrintHandler(nullptr);
    }
    ControlRequests(const ControlRequests&) = delete;
    ControlRequests& operator=(const ControlRequests&) = delete;

private:
    FrameContainer& container_;
};

void GuiJob::Show(FrameHost& host, DtmSession& session, const std::wstring& functions, OfflineEdits* edits)
{
    step_ = "the frame's window";
    GuiFrame window(session.Dtm(), session.SystemTag(), functions, ChosenLanguage(options_));
    window_ = &window;
    // The channel knows the method a control runs: a stop lets its abort, and nothing else, reach
    // the device, and the account says what the abort sent.
    // What the method left in the device is judged on the channel's record, whatever the DTM says
    // of its end.
    window.SetMethodObserver([gate = account_.Gate()](GuiFrame::MethodEvent event, const std::wstring& text) {
        switch (event) {
        case GuiFrame::MethodEvent::Started: gate->MethodRuns(MethodAbort::Of(WideToUtf8(text))); break;
        case GuiFrame::MethodEvent::Taken: gate->MethodStarted(); break;
        case GuiFrame::MethodEvent::NotTaken: gate->MethodNotStarted(); break;
        case GuiFrame::MethodEvent::Cancelled: break;
        case GuiFrame::MethodEvent::Ended: gate->MethodEnded(); break;
        }
    });
    // A second close while the window ends a method is the person's "now": the job ends as at a
    // second signal, its account said from its record, the project not saved; so does an abort
    // that hangs, which the DTM would not let go of the device under. The "now" closes the channel
    // to all but the abort at once, and still waits for the device's answers to the request that
    // puts it in its state (one on the wire too) and to the abort's request that puts it back, the
    // window serving the abort's pages meanwhile.
    window.SetGivingUp([this, &window](bool hung) {
        // The method may have ended a moment before the person's second close: it is named all
        // the same.
        const std::string method = WideToUtf8(window.EndingMethod());
        const std::string why = hung ? "method " + method + "'s abort did not end within " +
                                           std::to_string(MethodAbort::LongestServing().count()) +
                                           " ms of the window's close"
                                     : "the window was closed again while it ended method " + method;
        account_.CutShort(why);
        const std::shared_ptr<ChannelGate>& gate = account_.Gate();
        if (!hung && gate)
            gate->AwaitPutBack([&gate](std::chrono::milliseconds slice) {
                PumpUntil([&gate] { return !gate->PutBackDue(); }, slice);
                return true;
            });
        watchdog_.EndNow(why);
    });
    // A long wait on a device that does not take the abort's request that puts it back is said on
    // the console as it lasts, whoever ended the method (its page's own button, the window's close).
    window.SetWaitWatch([watch = std::make_shared<PutBackWatch>(account_.Gate(), [this](const std::string& line) {
                             report_.Note(line);
                         })] { watch->Look(); });
    const ControlRequests requests(host.Container(), window);
    window.SetPrintObserver([this](const GuiFrame::Printout& printout) { NotePrintout(printout); });
    window.SetPrintFileCheck([this](const FileTarget& target) { return Utf8ToWide(own_.WhyOwn(target)); });
    if (edits) {
        window.SetReleaseWatch([edits] { edits->Asking(); }, [edits] { edits->LetGo(); });
        // The DTM asks for the save of what it applied inside its own call: the data set is read
        // once that call has returned.
        host.Container().Events().SetObserver([this, edits, &window](const FrameEvent& e) {
            report_.Show(e);
            if (e.kind == EventKind::SaveRequest) window.Later([edits] { edits->Applied(); });
        });
    }
    // The window's calls go with the window.
    struct RestoredObserver {
        FrameEvents& events;
        ConsoleReport& report;
        ~RestoredObserver()
        {
            events.SetObserver([&shown = report](const FrameEvent& e) { shown.Show(e); });
        }
    } const restored{host.Container().Events(), report_};
    // An interrupt ends the modal loops open in the window (its dialogs', the toolkit's, the DTM's
    // boxes') as their cancel would, wherever the thread is: the window's loop below then closes
    // the window as its close box does.
    const InterruptListener interrupt([] { quillon::ui::CallFromEveryLoop(&quillon::ui::EndModalLoops); });
    try {
        if (hand_) {
            hand_(window, host);
        } else if (!options_.screenshotFolder.empty()) {
            Screenshots(host, window);
        } else {
            report_.Note("the frame's window is open; close it to end");
            const auto ended = [&] { return window.IsClosed() || AnyWaitsInterrupted(); };
            while (!ended()) PumpUntil(ended, std::chrono::hours(1));
        }
        // An interrupt closes the window as its close box does, once, as does the end of a test's
        // hand that left it open; a control that will not let go goes with the window all the
        // same.
        if (!window.IsClosed()) {
            if (AnyWaitsInterrupted()) report_.Note("the window closes on the interrupt");
            window.Close();
        }
        if (!window.IsClosed()) report_.Note("the window's control did not let go: it goes with the window");
    } catch (...) {
        window_ = nullptr;
        throw;
    }
    window_ = nullptr;
}

void GuiJob::NotePrintout(const GuiFrame::Printout& printout)
{
    std::string line = "print request of function " + std::to_string(printout.functionId) + ": ";
    if (!printout.document.empty()) {
        XmlDocument document = XmlDocument::Create();
        document.setValidateOnParse(false);
        const XmlNode title =
            document.loadXML(printout.document.c_str()) ? document.selectSingleNode(L"/FDT/@title") : XmlNode();
        line += "documentation (" + (title ? PrintableText(title.text()) : std::string("untitled")) +
                "): " + std::to_string(printout.document.size()) + " characters; ";
    }
    report_.Note(line + WideToUtf8(printout.status));
}

// What the DTM has done so far, as the frame sees it: its events and its device traffic.
struct Activity {
    std::size_t events = 0;
    unsigned requests = 0;
    unsigned answers = 0;
    bool progressShown = false;
    bool operator==(const Activity&) const = default;
};

Activity ActivityOf(FrameHost& host, const std::wstring& tag)
{
    const FrameEvents& events = host.Container().Events();
    const HartChannel::Statistics channel = host.Channel().GetStatistics();
    Activity activity{events.All().size(), channel.requests, channel.answers + channel.undelivered, false};
    for (auto it = events.All().rbegin(); it != events.All().rend(); ++it) {
        if (it->kind != EventKind::Progress || it->subject != tag) continue;
        activity.progressShown = it->flag;
        break;
    }
    return activity;
}

// A control opens busy: the online one has the DTM check the device's identity and read the
// device's data set, then reads the values of its view. None of that tells the frame when it
// ends; the DTM's progress does, and the quiet that follows: no progress shown, every request on
// the channel answered and nothing new from the DTM for a while. The quiet asked for is far
// longer than the pauses between the steps of that work, and far shorter than the control's
// cyclic reads. A time-out shorter than that quiet ends the wait before it: the control was busy
// then when the DTM showed progress or talked to the device while it was waited for (what else
// the DTM told the frame, that a control registered say, is no work of the control's).
bool GuiJob::WaitUntilIdle(FrameHost& host)
{
    using Clock = std::chrono::steady_clock;
    constexpr std::chrono::milliseconds kQuiet{1000};
    constexpr std::chrono::milliseconds kRound{50};
    const std::wstring tag = Wide(options_.tag);
    const Clock::time_point deadline = Clock::now() + options_.timeout;
    const Activity first = ActivityOf(host, tag);
    Activity last = first;
    Clock::time_point quietSince = Clock::now();
    while (Clock::now() < deadline && !AnyWaitsInterrupted()) {
        PumpUntil([] { return false; }, kRound);
        const Activity now = ActivityOf(host, tag);
        const bool busy = now.progressShown || now.requests != now.answers;
        if (busy || !(now == last)) {
            last = now;
            quietSince = Clock::now();
        } else if (Clock::now() - quietSince >= kQuiet) {
            return true;
        }
    }
    const Activity now = ActivityOf(host, tag);
    return !now.progressShown && now.requests == now.answers && now.requests == first.requests;
}

// A function whose control does not open gets its picture too (the window says why), and fails
// the job once the DTM is saved.
void GuiJob::Screenshots(FrameHost& host, GuiFrame& window)
{
    const std::filesystem::path folder = options_.screenshotFolder;
    std::string why;
    const SharedFolder pictures = PictureFolderOf(pictures_, why);
    if (!pictures) throw FrameError("cannot make the folder " + PrintableText(folder.string()) + ": " + why);
    std::string failed;
    for (const UiFunction& function : window.Functions()) {
        if (AnyWaitsInterrupted()) break;
        const std::string label = PrintableText(function.label);
        step_ = "opening " + label;
        const bool opened = window.Open(function.id);
        std::string waited;
        if (opened && !WaitUntilIdle(host))
            waited = " (the control was still busy when the time-out of " +
                     std::to_string(options_.timeout.count()) + " ms ran out)";
        const std::string path = PicturePath(folder.string(), function.id);
        step_ = "writing the picture of " + label;
        if (const std::string why = window.SaveImage(FileIn(pictures, PictureName(function.id))); !why.empty())
            throw FrameError("cannot write " + PrintableText(path) + ": " + why);
        const std::wstring controlStatus = window.ControlStatusText();
        report_.Note("wrote " + PrintableText(path) + ": " + PrintableText(window.Status()) + waited +
                     (controlStatus.empty() ? "" : " The control's status bar: " + PrintableText(controlStatus)));
        if (!opened) {
            failed += (failed.empty() ? "" : ", ") + label;
            continue;
        }
        step_ = "closing " + label;
        if (!window.CloseControl()) throw FrameError("the control of " + label + " refused to close");
    }
    window.Close();
    if (!failed.empty()) notOpened_ = "the control did not open for " + failed + " (its picture shows why)";
}

// The account of a window's job that failed before it said its own: one account, unless the
// watchdog says it. It is said from the job's record, without the DTM: the job's end may have been
// the DTM's (a release it never confirmed). A project the job opened and did not save keeps what it
// held before.
void SayFailedAccount(JobAccount& account, std::ostream& errors, bool projectOpened)
{
    if (projectOpened) account.Unsaved();
    const std::optional<JobAccount::Words> words = account.Say();
    if (!words) return;
    // A job that failed before it did anything has nothing to account for.
    if (words->lines.empty()) {
        account.Said();
        return;
    }
    errors << "the window's account:\n";
    for (const std::string& line : words->lines) errors << "  " << line << "\n";
    errors.flush();
    account.Said();
}

}  // namespace

int RunGuiJob(const FrameOptions& options, std::ostream& out, std::ostream& errors)
{
    return RunGuiJob(options, out, errors, WindowHand());
}

int RunGuiJob(const FrameOptions& options, std::ostream& out, std::ostream& errors, const WindowHand& hand,
              const JobProbes& probes)
{
    ConsoleReport report(out, errors, options.quiet, options.terminal);
    // The window runs until the user closes it: no job's time limit is kept. An interrupt closes it
    // as the user would; one that does not end the job in its grace time is ended as a job is.
    // The account names the project once the job has opened it, as the main job's does.
    JobAccount account({}, std::make_shared<ChannelGate>());
    Watchdog watchdog(Watchdog::kNoLimit, errors, account, "the window's account:");
    GuiJob job(options, out, report, hand, probes, account, watchdog);
    if (options.jobTimeout != FrameOptions{}.jobTimeout)
        report.Note("--job-timeout has no effect with --gui: the window keeps no time limit of a job");
    const int exitCode = [&] {
        try {
            // The window's waits end when the window does, never in the middle of a control's work.
            const UninterruptedWaits windowWaits;
            job.Run();
        } catch (const std::exception& e) {
            report.Error(job.Step() + ": " + e.what());
            // Every end says the account: one the job's own steps did not get to say (its DTM did
            // not let go, say) is said from the job's record, the window's writes and the state a
            // device method may have left the device in among it.
            SayFailedAccount(account, errors, job.ProjectOpened());
            return 1;
        }
        int code = 0;
        if (const std::string signal = account.InterruptedBy(); !signal.empty()) {
            report.Error("the window was closed by an interrupt (" + signal + ")");
            code = 1;
        }
        // A device method that left the device as it changed it leaves the job undone, however the
        // window was closed.
        if (const std::vector<std::string> left = account.Gate()->DeviceLeftChanged(); !left.empty()) {
            report.Error(LeftChangedText(left));
            code = 1;
        }
        if (code == 0) report.Note("done");
        return code;
    }();
    // The window and its DTM go after this: an end of theirs that hangs after a signal is ended
    // with this status.
    watchdog.JobEnds(exitCode);
    return exitCode;
}

}  // namespace frame
