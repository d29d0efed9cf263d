#include "frame/MainJob.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <set>

#include "dtm/interfaces/NotificationIds.h"
#include "frame/ConsoleReport.h"
#include "frame/DeviceReport.h"
#include "frame/DtmControl.h"
#include "frame/FdtDocuments.h"
#include "frame/FrameError.h"
#include "frame/FrameHost.h"
#include "frame/HartDocuments.h"
#include "frame/HexText.h"
#include "frame/MessagePump.h"
#include "frame/ParameterChanges.h"
#include "frame/ProjectFile.h"
#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Module.h"
#include "platform/win32/Library.h"
#include "platform/win32/Threads.h"
#include "platform/win32/Win32.h"
#include "platform/xml/XmlDocument.h"
#include "sim/DeviceCommands.h"
#include "sim/DeviceParameters.h"
#include "sim/DeviceState.h"
#include "sim/Fault.h"
#include "sim/HartCoding.h"

namespace frame {

namespace {

std::wstring Wide(const std::string& text) { return Utf8ToWide(text); }

std::string Count(std::size_t n, const std::string& what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); }

// How a job names itself to the jobs that find its project taken.
std::string Holder(const FrameOptions& options)
{
    return "quillon-frame process " + std::to_string(GetCurrentProcessId()) + " (tag " + options.tag + ")";
}

std::string DescribeProject(ProjectFile& file)
{
    if (file.IsNew()) return " (new)";
    std::string tags;
    for (const ProjectEntry& entry : file.Contents().Entries()) tags += (tags.empty() ? "" : ", ") + WideToUtf8(entry.tag);
    return " (" + Count(file.Contents().Entries().size(), "DTM") + (tags.empty() ? "" : ": " + tags) + ")";
}

// The text with the next part after it as a sentence of its own: the DTM's messages are
// sentences, some without their full stop.
std::string JoinedText(const std::string& text, std::string next)
{
    if (text.empty() || next.empty()) return text + next;
    next.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(next.front())));
    return text + (text.back() == '.' ? " " : ". ") + next;
}

// The texts of the error messages of the DTM after the first `skipped` of them, joined.
std::string ErrorsSince(const FrameEvents& events, const std::wstring& tag, std::size_t skipped)
{
    std::string said;
    std::size_t seen = 0;
    for (const FrameEvent& event : events.All())
        if (event.kind == EventKind::ErrorMessage && event.subject == tag && seen++ >= skipped)
            said = JoinedText(said, WideToUtf8(event.text));
    return said;
}

// The DTM's own words for a device it did not confirm: the stop message it shows the user with
// its refusal, which may reach the frame just after the refusal itself.
std::string StopMessageOf(const FrameEvents& events, const std::wstring& tag, std::chrono::milliseconds timeout)
{
    std::string said;
    const auto shown = [&] {
        for (auto event = events.All().rbegin(); event != events.All().rend(); ++event) {
            if (event->kind != EventKind::UserDialog || event->subject != tag) continue;
            const UserMessage message = ReadUserMessage(event->text);
            if (message.type != L"messageStop") continue;
            for (const std::wstring& line : message.lines) said += (said.empty() ? "" : " ") + WideToUtf8(line);
            return true;
        }
        return false;
    };
    PumpUntil(shown, timeout);
    return said;
}

// Why a device method did not do its work: the values --method does not give, when a page asked
// for one, and how the DTM says the method ended, with the method's own word for it.
std::string MethodNotDone(const std::string& name, const MethodEnd& end, const std::vector<std::string>& unanswered)
{
    std::string text = "method " + name + " did not do its work: ";
    if (!unanswered.empty()) {
        text += "--method gives no values, and";
        for (std::size_t i = 0; i < unanswered.size(); ++i) text += (i ? ", " : " ") + unanswered[i];
        text += "; ";
    }
    if (end.outcome == WideToUtf8(MethodEndText::kFailed))
        text += "it failed";
    else if (end.outcome == WideToUtf8(MethodEndText::kCancelled))
        text += "it was cancelled";
    else if (end.outcome == WideToUtf8(MethodEndText::kAborted))
        text += "it gave up through its abort path";
    else
        text += "the DTM does not say how it ended";
    return text + (end.message.empty() ? "" : ": " + end.message);
}

bool IsFolder(const std::filesystem::path& path)
{
    std::error_code ignored;
    return std::filesystem::is_directory(path, ignored);
}

// The calling thread as a single-threaded apartment for the job's life.
class Apartment {
public:
    Apartment()
    {
        if (FAILED(CoInitialize(nullptr))) throw FrameError("cannot make the frame thread an apartment");
    }
    ~Apartment() { CoUninitialize(); }
    Apartment(const Apartment&) = delete;
    Apartment& operator=(const Apartment&) = delete;
};

// Ends the process when the job outlives its time: a DTM that never returns from a call cannot
// be waited out on its own thread.
class Watchdog {
public:
    Watchdog(std::chrono::milliseconds limit, std::ostream& errors) : limit_(limit), errors_(errors)
    {
        done_ = CreateEvent(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, &Watchdog::Watch, this, 0, nullptr);
    }
    ~Watchdog()
    {
        SetEvent(done_);
        if (thread_) {
            WaitForSingleObject(thread_, INFINITE);
            CloseHandle(thread_);
        }
        CloseHandle(done_);
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    static DWORD Watch(void* parameter)
    {
        auto* self = static_cast<Watchdog*>(parameter);
        if (WaitForSingleObject(self->done_, static_cast<DWORD>(self->limit_.count())) == WAIT_TIMEOUT) {
            self->errors_ << "quillon-frame: the job did not finish within " << self->limit_.count()
                          << " ms; stopping" << std::endl;
            std::_Exit(1);
        }
        return 0;
    }

    std::chrono::milliseconds limit_;
    std::ostream& errors_;
    HANDLE done_ = nullptr;
    HANDLE thread_ = nullptr;
};

// The frame reaches the device's parameters as the DTM's own offline control would.
constexpr wchar_t kOfflineControl[] = L"QuillonOffline.UICtrl";
constexpr wchar_t kOnlineControl[] = L"QuillonOnline.UICtrl";

bool IsTagChange(const std::pair<std::string, std::string>& change) { return change.first == "tag"; }

using KnownValues = std::optional<std::set<std::int32_t>>;
// In the record of the known values: every value of the data set (after an upload or a download).
constexpr std::int32_t kEveryValue = -1;

// A value as the download writes it: "name = value unit", on one line.
std::string ValueText(const ViewParameter& value)
{
    return PrintableText(value.name + L" = " + value.value) + (value.unit.empty() ? "" : " " + WideToUtf8(value.unit));
}

std::optional<std::vector<std::int32_t>> Listed(const KnownValues& known)
{
    if (!known) return std::nullopt;
    return std::vector<std::int32_t>(known->begin(), known->end());
}

constexpr char kDeliveringStep[] = "writing the device parameters the download does not carry";

class Job {
public:
    Job(const FrameOptions& options, std::ostream& out, std::ostream& errors, std::istream& in)
        : options_(options), out_(out), in_(in), report_(out, errors, options.quiet, options.terminal)
    {
    }
    void Run();
    ConsoleReport& Report() { return report_; }
    const std::string& Step() const { return step_; }

private:
    void Lines(const std::string& heading, const std::vector<std::string>& lines);
    // False when the job stops before the project (--until).
    // The project's DTM of the tag, loaded from its stored data, else a new one of the class.
    bool WorkOnDtm(FrameHost& host, const CLSID& classId, Project& project);
    bool Stop(JobStage reached, DtmSession& session);
    void StoredDtm(FrameHost& host, const Project& project);
    // Serves the frame thread until the DTM reports that it went online, up to the timeout; a DTM
    // that does not go online is only noted.
    void WaitUntilOnline(FrameHost& host, DtmSession& session);
    // The upload and the download asked for, each first cancelled once when asked.
    void Transfers(FrameHost& host, DtmSession& session);
    // The documentation of each function asked for (on a day, else of the first function),
    // checked against the FDT schemas.
    void Documentation(DtmSession& session, const std::wstring& functions);
    // The DTM's parameter document, line by line.
    void ShowParameters(DtmSession& session, const std::string& heading);
    // The --set changes of the DTM's tag through the DTM's parameter document.
    void Change(DtmSession& session);
    // The --set changes of device parameters, set offline through the DTM's parameter access.
    void ChangeDevice(DtmSession& session);
    // The changes a download does not carry written on their own, or refused; after the
    // download, whether it carried the others.
    void DeliverChanges(FrameHost& host, DtmSession& session, bool downloaded);
    // A FrameError naming every step of the job the user level does not allow; nothing is done.
    void RefuseBeyondUserLevel();
    // The offline views' parameters: the values a download writes.
    std::vector<ViewParameter> DownloadedValues(DtmSession& session);
    // Every value of the data set now agrees with the device (read from it, or written to it).
    void AllValuesKnown() { knownValues_ = std::set<std::int32_t>{kEveryValue}; }
    // A FrameError naming every change the DTM could not bring to the device.
    void ThrowRefusals();
    // The parameters the offline control's views show, with values, units and states.
    void ShowViewParameters(DtmSession& session);
    // The offline views' parameters with their values, as the DTM's view data gives them; empty
    // for a DTM that offers its controls no parameter access.
    std::vector<std::string> ViewParameters(DtmSession& session, const std::string& controlName);
    // The simulated device's own state after the download, compared with the changes asked for.
    void ReadBack(FrameHost& host, DtmSession& session);
    // The live gas reading as the DTM reads it from the device, beside the simulator's own.
    void ShowDtmReading(DtmSession& session);
    // Each device parameter changed (the last change of each) as the device holds it beside the
    // DTM's value; a device that holds another value than the DTM shows fails the day.
    void CompareDeviceParameters(sim::QuillonDevice& device);
    // The DTM's parameters and the methods its online control offers (--list).
    void ListParameters(DtmSession& session);
    // A job that only lists: nothing of it goes to the device or the project.
    bool ListsOnly() const
    {
        return options_.list && options_.changes.empty() && !options_.upload && !options_.download &&
               options_.methods.empty() && options_.documentation.empty();
    }
    // The --method device methods, run as the DTM's online control.
    void RunMethods(FrameHost& host, DtmSession& session);
    // For a failure after this job's download: what the download left on the device, which the
    // unsaved project does not keep; empty when the job made no download.
    std::string DownloadedBefore(DtmSession& session);
    // For a failed job: the values the device now holds from it (by: "this job", "this job's
    // download") and the project it leaves unsaved; empty when no value reached the device.
    std::string LeftOnTheDevice(const std::vector<std::string>& values, const std::string& by) const;
    // The values of a download that failed which the DTM, as it told the watching online control,
    // now takes the device to hold: those whose write the device confirmed.
    std::vector<std::string> ConfirmedBeforeTheFailure(DtmControl& watch, DtmSession& session);
    // Whether the DTM offers the interface a step of the day needs; says so when it does not.
    bool Offered(DtmSession& session, const IID& iid, const char* name, const char* steps);
    void Transfer(FrameHost& host, DtmSession& session, bool upload);
    // Before a download of values never read from the device nor given by the user: says which
    // it would write and asks; FrameError when the user does not agree (the default).
    void ConfirmDownload(DtmSession& session);
    void CancelledTransfer(FrameHost& host, DtmSession& session, bool upload);
    FrameHost::Settings HostSettings(const std::string& schemas) const;
    void SayUnused(const HartChannel::Statistics& channel, const DialogResponder& responder);

    const FrameOptions& options_;
    std::ostream& out_;
    std::istream& in_;
    ConsoleReport report_;
    std::string step_ = "starting";
    // The reloaded DTM is compared with the parameter document saved.
    std::wstring savedParameters_;
    std::vector<std::string> savedViews_;
    std::wstring functions_;  // the DTM's function list in the engineering phase
    ParameterChanges changes_{nullptr, "", "", {}};
    DialogResponder* responder_ = nullptr;
    bool newDtm_ = false;    // created in this job, not opened from the project
    bool uploaded_ = false;  // the data set was read from the device in this job
    bool online_ = false;    // the DTM went online in this job
    // The offline data set's values that came from the device or from the user, kept with the
    // project; none where no record of them was kept (the data set's state then tells).
    KnownValues knownValues_;
    bool downloaded_ = false;  // the data set was written to the device in this job
    // The frame's events and the DTM's error messages before the changes were written.
    const FrameEvents* deliveryEvents_ = nullptr;
    std::size_t deliveryErrors_ = 0;
};

void Job::Lines(const std::string& heading, const std::vector<std::string>& lines)
{
    report_.Note(heading);
    for (const std::string& line : lines) report_.Note("  " + line);
}

FrameHost::Settings Job::HostSettings(const std::string& schemas) const { return HostSettingsOf(options_, schemas); }

void Job::Run()
{
    step_ = "class registry";
    const std::string registry = RegistryFile(options_);
    SetEnvironmentVariableW(L"QUILLON_CLASS_REGISTRY", Wide(registry).c_str());
    report_.Note("class registry: " + registry);
    for (const std::string& library : options_.registerLibraries) {
        step_ = "registering " + library;
        report_.Note("registered the DTM library " + RegisterLibrary(library));
    }
    step_ = "registering the installed libraries";
    for (const std::string& library : RegisterInstalledLibraries())
        report_.Note("registered the installed library " + library);
    step_ = "schema folder";
    const std::string schemas = SchemaFolder(options_);
    report_.Note("FDT schemas: " + schemas);

    Apartment apartment;
    auto device = std::make_shared<sim::QuillonDevice>();
    device->SetNumber(sim::id::polling_address, options_.shortAddress);
    if (options_.deviceType >= 0) device->SetNumber(sim::id::device_type, options_.deviceType);
    std::vector<std::string> deviceLines = DescribeDevice(*device, options_.shortAddress);
    for (const auto& [command, code] : options_.deviceFaults) {
        device->InjectFault(sim::Fault::WithResponseCode(static_cast<std::uint8_t>(code))
                                .ForCommand(static_cast<std::uint8_t>(command))
                                .Always());
        deviceLines.push_back(
            (sim::rc::IsWarning(static_cast<std::uint8_t>(code))
                 ? "it carries out every request of command " + std::to_string(command) +
                       " and answers it with the warning "
                 : "it refuses every request of command " + std::to_string(command) + " with response code ") +
            std::to_string(code) + " (--device-fault)");
    }
    // What a job writes to it is gone in the next: a second day uploads the device's own values.
    deviceLines.push_back("the frame's stand-in: it starts from its own values in every job and keeps nothing "
                          "between jobs");
    Lines("simulated device on the HART channel:", deviceLines);
    // The responder outlives the host: a DTM the frame could not release may still ask while the
    // host closes its channel and serves the thread's messages.
    std::deque<std::wstring> script;
    for (const std::string& answer : options_.dialogAnswers) script.push_back(Wide(answer));
    // A question the user is asked is shown, quiet or not.
    DialogResponder responder(script, options_.askDialogs ? &in_ : nullptr,
                              options_.quiet && !options_.askDialogs ? nullptr : &out_);
    responder_ = &responder;
    FrameHost host(HostSettings(schemas), device);
    host.Container().Events().SetObserver([this](const FrameEvent& e) { report_.Show(e); });
    host.Container().SetDialogHandler([this, &responder](const std::wstring& tag, const std::wstring& request) {
        report_.EndBar();
        return AnswerUserMessage(request, responder.Answer(tag, ReadUserMessage(request)));
    });

    step_ = "finding the DTM class";
    const CLSID classId = ClassOf(Wide(options_.progId));
    ComPtr<IClassFactory> factory;
    ThrowIfFailed(CoGetClassObject(classId, CLSCTX_INPROC_SERVER, nullptr, IClassFactory::iid,
                                   reinterpret_cast<void**>(&factory)),
                  "the library of " + options_.progId + " gives no class factory");
    report_.Note("the class registry finds " + options_.progId + " in " + WideToUtf8(LibraryOf(classId)));
    factory = nullptr;
    if (options_.until == JobStage::Class) {
        report_.Note("stopped as asked; no DTM was created");
        return;
    }
    // The project is taken before the DTM is made: a file the job cannot keep costs no DTM's work.
    std::optional<ProjectFile> file;
    Project scratch;
    if (options_.until == JobStage::Project) {
        step_ = "opening the project";
        file.emplace(options_.projectFile, Holder(options_), options_.projectWait, [this](const std::string& holder) {
            report_.Note("the project is in use by " + (holder.empty() ? std::string("another job") : holder) +
                         "; waiting up to " + std::to_string(options_.projectWait.count()) + " ms");
        });
        report_.Note("project: " + file->Path() + DescribeProject(*file));
    }
    bool worked = false;
    try {
        worked = WorkOnDtm(host, classId, file ? file->Contents() : scratch);
    } catch (const DeviceNotConfirmed& refusal) {
        const std::string reason = StopMessageOf(host.Container().Events(), Wide(options_.tag), options_.timeout);
        throw FrameError(refusal.what() + (reason.empty() ? std::string() : ": " + reason));
    }
    if (worked) {
        step_ = "saving the project";
        file->Save();
        report_.Note("project saved: " + file->Path() + " (" + Count(file->Contents().Entries().size(), "DTM") + ")");
        step_ = "reloading the project";
        StoredDtm(host, Project::LoadFrom(Wide(file->Path())));
    }

    step_ = "closing the channel";
    const HartChannel::Statistics channel = host.Channel().GetStatistics();
    if (!host.Channel().Close()) throw FrameError("the HART channel's thread did not end");
    report_.Note("HART channel: " + std::to_string(channel.requests) + " requests, " +
                 std::to_string(channel.transactions) + " transactions, " + std::to_string(channel.errorAnswers) +
                 " communication errors");
    SayUnused(channel, responder);
}

// Options that had nothing to act on are said, so that no one takes them for having worked.
void Job::SayUnused(const HartChannel::Statistics& channel, const DialogResponder& responder)
{
    if (channel.transactions == 0) {
        if (options_.wireTime) report_.Note("--wire-time had no effect: the HART channel carried no transaction");
        if (options_.noAnswerTimeout != FrameOptions{}.noAnswerTimeout)
            report_.Note("--no-answer-timeout had no effect: the HART channel carried no transaction");
    }
    if (const std::size_t left = responder.ScriptLeft(); left > 0)
        report_.Note(Count(left, "--answer button") + " left unused: no dialog asked for " + (left == 1 ? "it" : "them"));
}

bool Job::Stop(JobStage reached, DtmSession& session)
{
    if (options_.until != reached) return false;
    step_ = "releasing the DTM";
    const DtmSession::Stage stage = session.GetStage();
    if (stage == DtmSession::Stage::NewEnabled || stage == DtmSession::Stage::Configured) {
        session.Release();
        report_.Note("stopped as asked; the DTM is released");
    } else {
        report_.Note(std::string("stopped as asked; a DTM in state ") + StageName(stage) +
                     " cannot be released, so the frame lets go of it");
    }
    return true;
}

namespace {
// While it lives, the DTM's save requests are carried out into the project at once.
class SaveRequestsInto {
public:
    SaveRequestsInto(FrameContainer& container, Project& project, DtmSession& session, const KnownValues& known)
        : container_(container)
    {
        container.SetSaveHandler([&project, &session, &known](const std::wstring& tag) {
            if (tag != session.SystemTag() || !session.CanSave()) return false;
            project.Put({tag, session.ClassId(), session.Save(), Listed(known)});
            return true;
        });
    }
    ~SaveRequestsInto() { container_.SetSaveHandler(nullptr); }
    SaveRequestsInto(const SaveRequestsInto&) = delete;
    SaveRequestsInto& operator=(const SaveRequestsInto&) = delete;

private:
    FrameContainer& container_;
};
}  // namespace

bool Job::WorkOnDtm(FrameHost& host, const CLSID& classId, Project& project)
{
    const std::wstring tag = Wide(options_.tag);
    // A copy: the DTM's save requests replace the project's entry while the job works.
    std::optional<ProjectEntry> stored;
    if (const ProjectEntry* entry = project.Find(tag)) stored = *entry;
    newDtm_ = !stored;
    if (stored && stored->knownValues)
        knownValues_.emplace(stored->knownValues->begin(), stored->knownValues->end());
    else if (!stored)
        knownValues_.emplace();
    step_ = stored ? "opening the project's DTM" : "creating the DTM";
    auto session = host.Create(stored ? stored->classId : classId, tag);
    const SaveRequestsInto saving(host.Container(), project, *session, knownValues_);
    if (stored) {
        report_.Note("opened the project's DTM " + options_.tag + " (" + ClassName(stored->classId) + ", " +
                     std::to_string(stored->stream.size()) + " bytes)");
        step_ = "IPersistStreamInit::Load";
        try {
            session->Load(stored->stream);
        } catch (const FrameError& e) {
            throw FrameError("the DTM " + options_.tag + " refuses its stored data (" +
                             std::to_string(stored->stream.size()) + " bytes) as damaged or not its own: " +
                             OneLine(e.what()) + "; the project keeps the DTM's stored data as it was");
        }
    } else {
        report_.Note("created a " + options_.progId + " DTM as " + options_.tag);
        step_ = "IPersistStreamInit::InitNew";
        session->InitNew();
        if (Stop(JobStage::Create, *session)) return false;
    }
    step_ = "IDtm::Environment";
    const FrameEvents& events = host.Container().Events();
    const std::size_t errorsBefore = events.Count(EventKind::ErrorMessage, tag);
    // What the DTM says as it meets its frame is a file of its installation it cannot read: it
    // would show keys for texts and defaults for settings as if all were well. Its own line said
    // which file and why; the job's failure only points to it.
    const auto refuseIncomplete = [&] {
        if (!ErrorsSince(events, tag, errorsBefore).empty())
            throw FrameError("the DTM's installation is incomplete (" + options_.tag + " said so above)");
    };
    session->Environment();
    refuseIncomplete();
    step_ = "IDtm::SetLanguage";
    const std::string language = ChosenLanguage(options_);
    try {
        session->SetLanguage(LanguageId(language));
    } catch (const FrameError&) {
        refuseIncomplete();
        throw;
    }
    report_.Note("language: " + language + " (" + std::to_string(LanguageId(language)) + ")");
    refuseIncomplete();
    const std::wstring information = session->Information();
    Lines("DTM information:", DescribeInformation(information));
    if (!stored) {
        if (Stop(JobStage::Environment, *session)) return false;
        step_ = "IDtm::InitNew";
        session->InitNew(FirstDeviceType(information));
        if (Stop(JobStage::DeviceType, *session)) return false;
    }
    step_ = "IDtm::Config";
    session->Config(UserInformationDocument(Wide(options_.userLevel)));
    RefuseBeyondUserLevel();
    functions_ = session->Functions(OperationPhaseDocument(L"engineering"));
    Lines("functions:", DescribeFunctions(functions_));
    // A job that stops here documents the configured DTM; any other asks once the DTM is online,
    // which an online function's documentation needs (a day, once the device has been read and
    // written).
    if (!options_.day && options_.until == JobStage::Config) Documentation(*session, functions_);
    if (Stop(JobStage::Config, *session)) return false;
    step_ = "communication";
    session->SetCommunication(host.Communication());
    if (options_.waitOnline || options_.upload || options_.download || options_.list || !options_.documentation.empty())
        WaitUntilOnline(host, *session);
    Transfers(host, *session);
    if (!options_.day) Documentation(*session, functions_);
    if (options_.list) ListParameters(*session);
    session->ReleaseCommunication();
    if (Stop(JobStage::Communication, *session)) return false;
    if (ListsOnly()) {
        // A listing changes nothing the project keeps: the file stays as it was, or unmade.
        step_ = "releasing the DTM";
        session->Release();
        report_.Note("the listing leaves the project as it was: not saved");
        return false;
    }
    step_ = "saving the DTM";
    if (options_.day && session->Offers(IDtmParameter::iid)) savedParameters_ = session->Parameters();
    if (options_.day) savedViews_ = ViewParameters(*session, "frame-saved-");
    project.Put({tag, session->ClassId(), session->Save(), Listed(knownValues_)});
    report_.Note("DTM saved: " + std::to_string(project.Find(tag)->stream.size()) + " bytes");
    step_ = "releasing the DTM";
    session->Release();
    return true;
}

void Job::WaitUntilOnline(FrameHost& host, DtmSession& session)
{
    step_ = "waiting for the DTM to go online";
    const std::wstring tag = Wide(options_.tag);
    const auto online = [&] {
        for (const FrameEvent& event : host.Container().Events().All()) {
            if (event.subject != tag) continue;
            if (event.kind == EventKind::OnlineStateChanged && event.flag) return true;
            if (event.kind == EventKind::StateChanged &&
                event.text.find(L"CurrentState fdt:dtmStateMachine=\"online\"") != std::wstring::npos)
                return true;
        }
        return false;
    };
    // The DTM connects at its first online access: the frame asks for it as the DTM's online
    // control does when it opens.
    bool refused = false;
    if (OffersControlAccess(session.Dtm())) {
        DtmControl control(session.Dtm(), kOnlineControl, Wide("frame-online-" + options_.tag));
        refused = control.OpenOnline(options_.timeout) == DtmControl::DeviceCheck::Refused;
    }
    // A DTM that does not reach for the channel soon is not waited for: not every DTM connects
    // by itself.
    constexpr std::chrono::milliseconds kFirstRequest{2000};
    const auto asked = [&] { return online() || host.Channel().GetStatistics().requests > 0; };
    if (!PumpUntil(asked, std::min(options_.timeout, kFirstRequest))) {
        report_.Note(options_.tag + " did not go online: it sent the HART channel nothing");
        return;
    }
    // A DTM that tried the channel and is still offline found no device to serve: the step failed.
    // One that refused the device has closed its connection and is not waited for.
    if (!(refused ? online() : PumpUntil(online, options_.timeout)))
        throw FrameError(options_.tag + " did not go online: it found no device it serves on the HART channel " +
                         "(the simulated device is at short address " + std::to_string(options_.shortAddress) +
                         ", which --address changes)");
    // A device answered, but not as one the DTM serves.
    if (refused) throw DeviceNotConfirmed();
    online_ = true;
}

bool Job::Offered(DtmSession& session, const IID& iid, const char* name, const char* steps)
{
    if (session.Offers(iid)) return true;
    report_.Note(std::string("the DTM offers no ") + name + ": no " + steps);
    return false;
}

void Job::Documentation(DtmSession& session, const std::wstring& functions)
{
    std::vector<long> ids = options_.documentation;
    if (ids.empty() && options_.day && Offered(session, IDtmDocumentation::iid, "IDtmDocumentation", "documentation")) {
        const std::vector<long> offered = FunctionIds(functions);
        if (offered.empty())
            report_.Note("the DTM lists no function to document");
        else
            ids.push_back(offered.front());
    }
    if (ids.empty()) return;
    const auto schemas = LoadSchemaFolder(SchemaFolder(options_));
    for (const long functionId : ids) {
        step_ = "documentation of function " + std::to_string(functionId);
        const std::wstring text = session.Documentation(functionId);
        if (text.empty()) throw FrameError("the DTM gives no documentation");
        XmlDocument document = XmlDocument::Create();
        document.setSchemas(schemas);
        document.setValidateOnParse(true);
        if (!document.loadXML(text.c_str()))
            throw FrameError("the documentation does not match the FDT schemas: " +
                             WideToUtf8(document.parseError().reason));
        const XmlNode title = document.selectSingleNode(L"/FDT/@title");
        report_.Note("documentation of function " + std::to_string(functionId) + " (" +
                     (title ? WideToUtf8(title.text()) : std::string("untitled")) + "): " +
                     std::to_string(text.size()) + " characters, valid");
        if (!options_.documentationOutput.empty()) {
            step_ = "writing the documentation to " + options_.documentationOutput;
            const std::string utf8 = WideToUtf8(text);
            ReplaceFile(Wide(options_.documentationOutput),
                        std::span(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size()));
            report_.Note("documentation of function " + std::to_string(functionId) + " written to " +
                         options_.documentationOutput);
        }
    }
}

void Job::Transfers(FrameHost& host, DtmSession& session)
{
    const bool transfers =
        (options_.upload || options_.download) &&
        (!options_.day || Offered(session, IDtmOnlineParameter::iid, "IDtmOnlineParameter", "upload or download"));
    if (transfers && options_.upload) Transfer(host, session, true);
    const bool parameters =
        (options_.day || !options_.changes.empty()) &&
        (!options_.day || Offered(session, IDtmParameter::iid, "IDtmParameter", "parameter document"));
    if (parameters) {
        ShowParameters(session, "parameters of " + options_.tag + " (the DTM's parameter document):");
        if (std::any_of(options_.changes.begin(), options_.changes.end(), IsTagChange)) {
            Change(session);
            ShowParameters(session, "parameters of " + options_.tag + " after the change:");
        }
    }
    ChangeDevice(session);
    if (options_.day) ShowViewParameters(session);
    const bool download = transfers && options_.download;
    if (download) {
        ConfirmDownload(session);
        Transfer(host, session, false);
    }
    DeliverChanges(host, session, download);
    if (options_.day) ReadBack(host, session);
    RunMethods(host, session);
    if (options_.day) Documentation(session, functions_);
}

void Job::ListParameters(DtmSession& session)
{
    step_ = "listing the DTM's parameters and methods";
    if (!OffersControlAccess(session.Dtm())) {
        report_.Note("the DTM offers its controls no parameter access: no parameters or methods to list");
        return;
    }
    Lines("parameters of " + options_.tag + " at user level " + options_.userLevel +
              " (name (label) = value in the offline data set; what --set does with it):",
          ListDtmParameters(session.Dtm(), options_.tag, options_.userLevel, options_.timeout));
    // The online control offers its methods to every user, and locks their buttons for one who
    // may change nothing.
    Lines("device methods of " + options_.tag +
              (LevelMayEdit(options_.userLevel)
                   ? std::string(" (--method NAME):")
                   : " (--method refuses them at the user level " + options_.userLevel + "):"),
          OfferedMethods(session.Dtm(), options_.tag));
}

void Job::RunMethods(FrameHost& host, DtmSession& session)
{
    if (options_.methods.empty()) return;
    step_ = "device methods";
    if (!OffersControlAccess(session.Dtm()))
        throw FrameError("the DTM offers its controls no access: no device method can run");
    const std::vector<std::string> offered = OfferedMethods(session.Dtm(), options_.tag);
    for (const std::string& name : options_.methods)
        if (std::find(offered.begin(), offered.end(), name) == offered.end())
            throw FrameError("the DTM's online control offers no method " + name +
                             " (--list lists the methods it offers)");
    const std::wstring tag = Wide(options_.tag);
    const FrameEvents& events = host.Container().Events();
    DtmControl control(session.Dtm(), kOnlineControl, Wide("frame-methods-" + options_.tag));
    for (const std::string& name : options_.methods) {
        step_ = "method " + name + " (IMethodInteraction)";
        const auto flag = [&] {
            return (host.Device().DeviceStatus() & sim::status::kConfigurationChanged) ? "set" : "clear";
        };
        const std::string before = flag();
        const std::size_t errorsBefore = events.Count(EventKind::ErrorMessage, tag);
        const DtmControl::MethodRun run = control.RunMethod(Wide(name), options_.timeout);
        // Each page as shown, then the answer the frame gave it; the pages that asked for a value
        // the frame did not give.
        std::vector<std::string> texts;
        std::vector<std::string> unanswered;
        for (std::size_t i = 0; i < run.pages.size(); ++i) {
            const std::string page = "page " + std::to_string(i + 1);
            texts.push_back(page + ":");
            for (const std::string& line : DescribeMethodPage(run.pages[i])) texts.push_back("  " + line);
            texts.push_back("  " + DescribeMethodAnswer(run.pages[i]));
            if (const std::string asked = MethodPageAsks(run.pages[i]); !asked.empty())
                unanswered.push_back(page + " asked for " + asked);
        }
        Lines("method " + name + " (" + Count(run.pages.size(), "page") + "):", texts);
        if (run.timedOut) {
            const std::string silent = "method " + name +
                                       " neither showed a page nor ended within the time-out (--timeout " +
                                       std::to_string(options_.timeout.count()) + " ms); the frame cancelled it";
            // Its end says what the cancel left; a method that did not end is still the DTM's.
            if (run.end.empty())
                throw FrameError(silent + ", and it did not end within the time-out after that either" +
                                 DownloadedBefore(session));
            report_.Note(silent);
        }
        const MethodEnd end = ReadMethodEnd(run.end);
        report_.Note("method " + name + " " + (end.Completed() ? "completed" : "ended without doing its work") +
                     "; the device's configuration-changed flag was " + before + ", is " + flag());
        if (!end.Completed()) throw FrameError(MethodNotDone(name, end, unanswered) + DownloadedBefore(session));
        // A method that fails a step says so to the frame and ends through its failure exit.
        if (events.Count(EventKind::ErrorMessage, tag) != errorsBefore)
            throw FrameError("method " + name + " ended through its failure exit: the DTM reported an error" +
                             DownloadedBefore(session));
    }
}

std::string Job::DownloadedBefore(DtmSession& session)
{
    if (!downloaded_) return "";
    // The offline data set is what the download wrote: no method changes it.
    std::vector<std::string> written;
    for (const ViewParameter& value : DownloadedValues(session)) written.push_back(ValueText(value));
    const std::string left = LeftOnTheDevice(written, "this job's download");
    return left.empty() ? "" : " (" + left + ")";
}

std::string Job::LeftOnTheDevice(const std::vector<std::string>& values, const std::string& by) const
{
    if (values.empty()) return "";
    std::string held;
    for (const std::string& value : values) held += (held.empty() ? "" : ", ") + value;
    return "the device now holds " + held + " from " + by + "; the project " + options_.projectFile +
           " was not saved and keeps what it held before";
}

std::vector<std::string> Job::ConfirmedBeforeTheFailure(DtmControl& watch, DtmSession& session)
{
    // The DTM takes into its image the values of the writes the device confirmed and marks the
    // others it sent unknown, telling the control of each; its end notice follows them.
    const std::optional<std::set<long>> noticed =
        watch.ParametersNoticedUntil(NotificationId::DownloadEnded, options_.timeout);
    if (!noticed) return {};
    std::vector<std::string> held;
    for (const ViewParameter& value : DownloadedValues(session)) {
        if (!noticed->count(value.id)) continue;
        const std::wstring image = watch.Description(DtmControl::kOnlineKind, value.id);
        const std::wstring sent = DescriptionValue(watch.Description(DtmControl::kOfflineKind, value.id), L"value");
        if (DescriptionValue(image, L"available") != L"0" && DescriptionValue(image, L"value") == sent)
            held.push_back(ValueText(value));
    }
    return held;
}

void Job::ShowParameters(DtmSession& session, const std::string& heading)
{
    step_ = "IDtmParameter::GetParameters";
    Lines(heading, DescribeParameters(session.Parameters()));
}

void Job::Change(DtmSession& session)
{
    step_ = "IDtmParameter::SetParameters";
    std::wstring document = session.Parameters();
    for (const auto& [name, value] : options_.changes)
        if (name == "tag") document = WithTag(document, Wide(value));
    session.SetParameters(document);
    // Of several changes of one parameter the last one holds.
    const std::wstring wanted = TagOf(document);
    const std::wstring tag = TagOf(session.Parameters());
    if (tag != wanted)
        throw FrameError("the DTM took the parameter document but its tag is " + WideToUtf8(tag) + ", not " +
                         WideToUtf8(wanted));
    for (const auto& [name, value] : options_.changes)
        if (name == "tag") report_.Note("changed " + name + " to " + value);
}

void Job::ChangeDevice(DtmSession& session)
{
    changes_ = ParameterChanges(session.Dtm(), options_.tag, options_.userLevel, options_.changes);
    if (changes_.Empty()) return;
    step_ = "checking the --set changes against the DTM's views";
    changes_.Check();
    step_ = "setting device parameters (IParameterAccess::SetEngineeringValue)";
    for (const std::string& line : changes_.SetOffline()) report_.Note(line);
    // The user gave these values: a download writes them unasked.
    if (knownValues_)
        for (const long id : changes_.Ids()) knownValues_->insert(static_cast<std::int32_t>(id));
}

void Job::RefuseBeyondUserLevel()
{
    if (LevelMayEdit(options_.userLevel)) return;
    // The DTM's controls lock every edit, the apply of the offline data set and the method buttons
    // for such a user: the frame does what they would let the user do, and nothing else.
    step_ = "checking what the user level " + options_.userLevel + " may do";
    const std::string level = "the user level " + options_.userLevel;
    std::string refused;
    const auto refuse = [&](const std::string& why) { refused += (refused.empty() ? "" : "; ") + why; };
    std::vector<std::string> names;
    for (const auto& change : options_.changes)
        if (std::find(names.begin(), names.end(), change.first) == names.end()) names.push_back(change.first);
    if (!names.empty())
        refuse("--set refused, nothing changed: " + JoinedNames(names) + ": " + level +
               " may change no parameter in the DTM's views");
    if (options_.download)
        refuse(std::string(options_.day ? "--day's download" : "--download") + " refused: " + level +
               " may not write the data set to the device");
    if (!options_.methods.empty())
        refuse("--method " + JoinedNames(options_.methods) + " refused: " + level +
               " may run no device method (the DTM's online control locks its method buttons)");
    if (!refused.empty()) throw FrameError(refused + " (--user-level names another)");
}

void Job::DeliverChanges(FrameHost& host, DtmSession& session, bool downloaded)
{
    if (changes_.Empty()) return;
    // A value of the offline views waits for a download; every other is written now.
    if (!downloaded && !changes_.WritesOnItsOwn()) {
        for (const std::string& line : changes_.Deliver(options_.timeout, false)) report_.Note(line);
        return;
    }
    if (!online_) WaitUntilOnline(host, session);
    step_ = kDeliveringStep;
    deliveryEvents_ = &host.Container().Events();
    deliveryErrors_ = deliveryEvents_->Count(EventKind::ErrorMessage, Wide(options_.tag));
    const bool parameters = session.Offers(IDtmParameter::iid);
    const std::wstring address = parameters ? SlaveAddressOf(session.Parameters()) : L"";
    for (const std::string& line : changes_.Deliver(options_.timeout, downloaded)) report_.Note(line);
    // A device whose address changed is found by the next job only where the DTM looks for it.
    const std::wstring followed = parameters ? SlaveAddressOf(session.Parameters()) : L"";
    if (followed != address)
        report_.Note("the DTM's own address (its parameter document's SlaveAddress) follows the device: " +
                     WideToUtf8(address) + " to " + WideToUtf8(followed));
    // A day says what the device holds once it has read it back.
    if (options_.day) return;
    CompareDeviceParameters(host.Device());
    ThrowRefusals();
}

void Job::ThrowRefusals()
{
    std::string refused;
    for (const std::string& refusal : changes_.Refusals()) refused += (refused.empty() ? "" : "; ") + refusal;
    if (refused.empty()) return;
    // The DTM's messages since the writes say why, a refusing device's reason among them.
    if (deliveryEvents_)
        if (const std::string said = ErrorsSince(*deliveryEvents_, Wide(options_.tag), deliveryErrors_); !said.empty())
            refused += " (the DTM: " + said + ")";
    // The refusal belongs to the writes, whatever step the day has reached since.
    step_ = kDeliveringStep;
    // What did reach the device stays there; the project is not saved, so it keeps what it held
    // before the job and says nothing of a value the device refused.
    if (const std::string left = LeftOnTheDevice(changes_.Delivered(), "this job"); !left.empty())
        refused += "; " + left;
    throw FrameError(refused);
}

void Job::ShowViewParameters(DtmSession& session)
{
    step_ = "the offline views' data (IParameterAccess::GetViewDataEx)";
    if (!OffersControlAccess(session.Dtm())) {
        report_.Note("the DTM offers its controls no parameter access: no parameter values from its views");
        return;
    }
    Lines("parameters of " + options_.tag + " in the offline views (the DTM's view data):",
          ViewParameters(session, "frame-views-"));
}

std::vector<std::string> Job::ViewParameters(DtmSession& session, const std::string& controlName)
{
    if (!OffersControlAccess(session.Dtm())) return {};
    DtmControl control(session.Dtm(), kOfflineControl, Wide(controlName + options_.tag));
    return DescribeViewParameters(control.ViewData(DtmControl::kOfflineKind));
}

void Job::ReadBack(FrameHost& host, DtmSession& session)
{
    step_ = "reading the device back";
    // The device's own address: a change of it moves the device during the day.
    Lines("the device after the day's transfers:",
          DescribeDevice(host.Device(), static_cast<int>(host.Device().Number(sim::id::polling_address))));
    ShowDtmReading(session);
    CompareDeviceParameters(host.Device());
    const auto last = std::find_if(options_.changes.rbegin(), options_.changes.rend(), IsTagChange);
    if (last != options_.changes.rend()) {
        const std::string& value = last->second;
        const std::string deviceTag = DeviceValueText(host.Device(), *sim::FindParameter(sim::id::tag));
        const std::string dtmTag = session.Offers(IDtmParameter::iid) ? WideToUtf8(TagOf(session.Parameters())) : "";
        report_.Note(deviceTag == value ? "the device holds the new tag " + value
                                        : "the device holds the tag " + deviceTag + "; the DTM's tag " + dtmTag +
                                              " is the DTM's own and no download writes it");
    }
    ThrowRefusals();
}

void Job::ShowDtmReading(DtmSession& session)
{
    if (!OffersControlAccess(session.Dtm())) return;
    step_ = "the gas reading through the DTM (IParameterAccess::RequestParameterRead)";
    DtmControl online(session.Dtm(), kOnlineControl, Wide("frame-reading-" + options_.tag));
    if (!online.ReadValue(sim::id::snsrValue, options_.timeout)) {
        report_.Note("  the DTM did not read the gas reading within the time-out");
        return;
    }
    const std::wstring description = online.Description(DtmControl::kOnlineKind, sim::id::snsrValue);
    // A read the device refused ends with the value marked not read, which is no reading of it.
    if (DescriptionValue(description, L"available") == L"0") {
        report_.Note("  the DTM could not read the gas reading from the device");
        return;
    }
    const std::string unit = WideToUtf8(DescriptionValue(description, L"unit"));
    report_.Note("  the DTM reads the gas reading as " + WideToUtf8(DescriptionValue(description, L"value")) +
                 (unit.empty() ? "" : " " + unit));
}

void Job::CompareDeviceParameters(sim::QuillonDevice& device)
{
    if (changes_.Empty()) return;
    step_ = "comparing the changed parameters with the device";
    std::string differ;
    for (const ParameterChanges::Held& held : changes_.HeldByDtm()) {
        const sim::ParameterDefinition* definition = sim::FindParameter(static_cast<sim::ParameterId>(held.id));
        const std::string onDevice = definition ? DeviceValueText(device, *definition) : "(no such value)";
        const std::string unit = held.unit.empty() ? "" : " " + held.unit;
        report_.Note(held.name + ": the device holds " + onDevice + unit + ", the DTM shows " + held.value + unit +
                     (held.refused ? " (not changed)" : ""));
        if (!held.refused && !SameValue(held.value, onDevice))
            differ += (differ.empty() ? "" : "; ") + held.name + " = " + onDevice + ", not the DTM's " + held.value;
    }
    if (!differ.empty()) throw FrameError("the device holds " + differ);
}

void Job::Transfer(FrameHost& host, DtmSession& session, bool upload)
{
    const std::string name = upload ? "upload" : "download";
    if (options_.cancelTransfers) CancelledTransfer(host, session, upload);
    step_ = name + " of the data set";
    const std::wstring invokeId = Wide(name + "-" + options_.tag);
    const std::wstring tag = Wide(options_.tag);
    const FrameEvents& events = host.Container().Events();
    const std::size_t errorsBefore = events.Count(EventKind::ErrorMessage, tag);
    // A download that breaks off has written part of the data set: the DTM tells its online
    // control of each value of its image of the device that the failure changed.
    std::optional<DtmControl> watch;
    if (!upload && OffersControlAccess(session.Dtm()))
        watch.emplace(session.Dtm(), kOnlineControl, Wide("frame-download-watch-" + options_.tag));
    // The DTM's messages say which parameter failed and, for a refusal, the device's reason.
    if (!(upload ? session.Upload(invokeId) : session.Download(invokeId))) {
        const std::string said = ErrorsSince(events, tag, errorsBefore);
        const std::string left =
            watch ? LeftOnTheDevice(ConfirmedBeforeTheFailure(*watch, session), "this job's download") : "";
        const std::string detail = JoinedText(said, left);
        throw FrameError("the DTM reports the " + name + " failed" + (detail.empty() ? "" : ": " + detail));
    }
    (upload ? uploaded_ : downloaded_) = true;
    // The data set now agrees with the device: read from it, or written to it.
    AllValuesKnown();
    report_.Note(name + (upload ? " from the device finished" : " to the device finished"));
    // The DTM checks the device's identity before its first transfer and stops with a message
    // for a device of another type, so a finished upload has passed the check.
    if (upload && options_.day) report_.Note("identity check passed: the device is of the DTM's device type");
}

std::vector<ViewParameter> Job::DownloadedValues(DtmSession& session)
{
    if (!OffersControlAccess(session.Dtm())) return {};
    DtmControl control(session.Dtm(), kOfflineControl, Wide("frame-download-" + options_.tag));
    return frame::ViewParameters(control.ViewData(DtmControl::kOfflineKind));
}

void Job::ConfirmDownload(DtmSession& session)
{
    if (uploaded_) return;
    step_ = "checking the data set before the download";
    const bool parameters = session.Offers(IDtmParameter::iid);
    // Without a record of the values, a data set is taken as read unless the DTM says it holds its
    // defaults.
    const bool defaults = newDtm_ || (parameters && DataSetStateOf(session.Parameters()) == L"default");
    std::vector<std::string> values;
    bool ask = false;
    if (OffersControlAccess(session.Dtm())) {
        // Each value the download writes that neither came from the device nor was given by the user
        // is the DTM's initial one.
        for (const ViewParameter& value : DownloadedValues(session)) {
            const bool known = knownValues_ ? knownValues_->count(kEveryValue) > 0 ||
                                                  knownValues_->count(static_cast<std::int32_t>(value.id)) > 0
                                            : !defaults;
            if (known) continue;
            values.push_back(PrintableText(value.name + L" = " + value.value +
                                           (value.unit.empty() ? L"" : L" " + value.unit) +
                                           (value.label.empty() ? L"" : L" (" + value.label + L")")));
        }
        ask = !values.empty();
    } else {
        ask = defaults;
    }
    if (!ask) return;
    const std::string what = "the data set of " + options_.tag + " was never read from the device";
    Lines(what + "; the download would write the DTM's initial values" +
              (values.empty() ? std::string(" over the device's own") : ":"),
          values);
    UserMessage question{L"messageQuestion", L"buttonsOkCancel", L"buttonCancel", L"Download to the device", {}};
    question.lines.push_back(Wide(what + "."));
    question.lines.push_back(L"The download writes the DTM's initial values over the device's own:");
    for (const std::string& value : values) question.lines.push_back(Wide("  " + value));
    question.lines.push_back(L"Write them to the device?");
    if (responder_->Confirm(Wide(options_.tag), question)) return;
    throw FrameError(what + "; the download was not made and the device keeps its values (--answer buttonOk "
                     "writes the DTM's initial values, --upload reads the device first)");
}

void Job::CancelledTransfer(FrameHost& host, DtmSession& session, bool upload)
{
    const std::string name = upload ? "upload" : "download";
    step_ = "cancelling the " + name;
    const std::wstring tag = Wide(options_.tag);
    const FrameEvents& events = host.Container().Events();
    const std::size_t before = events.All().size();
    // A transfer's progress carries its title; the DTM's own reads after going online show an
    // untitled progress of their own, which must not take the cancel meant for the transfer.
    std::size_t started = 0;
    const auto progressSince = [&](bool ended) {
        for (std::size_t i = ended ? started + 1 : before; i < events.All().size(); ++i) {
            const FrameEvent& event = events.All()[i];
            if (event.kind != EventKind::Progress || event.subject != tag) continue;
            if (!ended && !event.text.empty()) {
                started = i;
                return true;
            }
            if (ended && event.number == 100 && !event.flag) return true;
        }
        return false;
    };
    const std::wstring invokeId = Wide("cancelled-" + name + "-" + options_.tag);
    session.RequestTransfer(upload, invokeId);
    if (!PumpUntil([&] { return progressSince(false); }, options_.timeout))
        throw FrameError("the " + name + " showed no progress within the time-out");
    report_.Cancelling(tag);
    session.CancelTransfer(invokeId);
    if (!PumpUntil([&] { return progressSince(true); }, options_.timeout))
        throw FrameError("the cancelled " + name + " did not end within the time-out");
    // A transfer that ended before the cancel reached it says so with its finished event.
    const EventKind finished = upload ? EventKind::UploadFinished : EventKind::DownloadFinished;
    report_.Note(events.Count(finished, invokeId) ? name + " ended before the cancel reached it" : name + " cancelled");
}

void Job::StoredDtm(FrameHost& host, const Project& project)
{
    const std::wstring tag = Wide(options_.tag);
    step_ = "reloading the DTM";
    const ProjectEntry* entry = project.Find(tag);
    if (!entry) throw FrameError("the project holds no DTM " + options_.tag);
    auto session = host.Create(entry->classId, tag);
    session->Load(entry->stream);
    session->Environment();
    session->SetLanguage(LanguageId(ChosenLanguage(options_)));
    session->Config(UserInformationDocument(Wide(options_.userLevel)));
    const ByteVector again = session->Save();
    report_.Note("DTM reloaded from the project" +
                 std::string(again == entry->stream ? " and saved again unchanged" : "; it saves a changed stream"));
    if (!savedParameters_.empty()) {
        const std::wstring reloaded = session->Parameters();
        if (reloaded != savedParameters_)
            throw FrameError("the reloaded DTM's parameter document differs from the one saved");
        report_.Note("the reloaded DTM's parameter document is the one saved (tag " + WideToUtf8(TagOf(reloaded)) +
                     ")");
    }
    if (!savedViews_.empty()) {
        step_ = "the reloaded DTM's offline views";
        if (ViewParameters(*session, "frame-reloaded-") != savedViews_)
            throw FrameError("the reloaded DTM's offline views show other values than the DTM saved");
        report_.Note("the reloaded DTM's offline views show the " + std::to_string(savedViews_.size()) +
                     " parameter lines the DTM saved");
    }
    step_ = "releasing the reloaded DTM";
    session->Release();
}

}  // namespace

FrameHost::Settings HostSettingsOf(const FrameOptions& options, const std::string& schemas)
{
    FrameHost::Settings settings;
    settings.schemaFolder = Wide(schemas);
    settings.timeout = options.timeout;
    settings.channel.wireTime = options.wireTime;
    settings.channel.noAnswerTimeout = options.noAnswerTimeout;
    settings.channel.closeTimeout = options.timeout;
    settings.channel.fdt121 = options.fdtVersion == "1.2.1";
    settings.channel.schemas = LoadSchemaFolder(schemas);
    return settings;
}

std::string RegistryFile(const FrameOptions& options)
{
    std::error_code ignored;
    if (!options.registryFile.empty())
        return std::filesystem::absolute(options.registryFile, ignored).lexically_normal().string();
    return quillon::com::registry::Location();
}

namespace {
// The FDT schemas a frame offers its DTMs (the same names in both versions): a DTM validates the
// frame's documents and its own against them and cannot tell the frame which one it missed.
constexpr const char* kFdtSchemas[] = {
    "DTMAuditTrailSchema.xml",     "DTMDeviceListSchema.xml",        "DTMDocumentationSchema.xml",
    "DTMFunctionCallSchema.xml",   "DTMFunctionsSchema.xml",         "DTMInformationSchema.xml",
    "DTMParameterSchema.xml",      "DTMProtocolsSchema.xml",         "DTMStateSchema.xml",
    "DTMTopologyScanSchema.xml",   "FDTApplicationIdSchema.xml",     "FDTBasicChannelParameterSchema.xml",
    "FDTConnectResponseSchema.xml", "FDTDataTypesSchema.xml",        "FDTFailSafeDataSchema.xml",
    "FDTHARTCommunicationSchema.xml", "FDTOperationPhaseSchema.xml", "FDTUserInformationSchema.xml",
    "FDTUserMessageSchema.xml"};

std::string Complete(const std::string& folder)
{
    std::string missing;
    std::error_code ignored;
    for (const char* schema : kFdtSchemas)
        if (!std::filesystem::is_regular_file(std::filesystem::path(folder) / schema, ignored))
            missing += (missing.empty() ? "" : ", ") + std::string(schema);
    if (!missing.empty()) throw FrameError("the schema folder " + folder + " lacks " + missing);
    return folder;
}
}  // namespace

namespace {
#ifndef QUILLON_FRAME_DATA_FROM_PROGRAM
#define QUILLON_FRAME_DATA_FROM_PROGRAM "../share/quillon-frame"
#endif
// The frame's data folder of an installation, found from the program's own folder.
std::filesystem::path InstalledDataFolder()
{
    const std::filesystem::path program = WideToUtf8(ModulePathOf(nullptr));
    return (program.parent_path() / QUILLON_FRAME_DATA_FROM_PROGRAM).lexically_normal();
}

// Whether a class of the registry is served by the library at `path`.
bool Registered(const std::filesystem::path& path)
{
    namespace registry = quillon::com::registry;
    for (const std::wstring& clsid : registry::SubKeys(L"CLSID")) {
        std::wstring module;
        if (SUCCEEDED(registry::GetValue(L"CLSID\\" + clsid + L"\\InprocServer32", L"", module)) &&
            std::filesystem::path(WideToUtf8(module)).lexically_normal() == path)
            return true;
    }
    return false;
}
}  // namespace

std::vector<std::string> RegisterInstalledLibraries()
{
    const std::filesystem::path data = InstalledDataFolder();
    std::ifstream list(data / "registered-libraries");
    std::vector<std::string> registered;
    std::string line;
    while (std::getline(list, line)) {
        if (line.empty()) continue;
        const std::filesystem::path library = (data / line).lexically_normal();
        std::error_code ignored;
        if (!std::filesystem::is_regular_file(library, ignored))
            throw FrameError("the installation lacks " + library.string() + ", which " +
                             (data / "registered-libraries").string() + " names");
        if (Registered(library)) continue;
        registered.push_back(RegisterLibrary(library.string()));
    }
    return registered;
}

std::string SchemaFolder(const FrameOptions& options)
{
    if (!options.schemaFolder.empty()) {
        if (!IsFolder(options.schemaFolder)) throw FrameError("no schema folder " + options.schemaFolder);
        return Complete(std::filesystem::absolute(options.schemaFolder).lexically_normal().string() + "/");
    }
    const std::filesystem::path program = WideToUtf8(ModulePathOf(nullptr));
    const std::string version = "FDT" + options.fdtVersion;
    for (const std::filesystem::path& candidate :
         {program.parent_path() / "schemas" / version, InstalledDataFolder() / "schemas" / version}) {
        if (IsFolder(candidate)) return Complete(candidate.lexically_normal().string() + "/");
    }
    throw FrameError("no " + version + " schema folder beside " + program.string() + " (--schemas FOLDER names one)");
}

std::string RegisterLibrary(const std::string& path)
{
    // The library registers the path it was loaded from: an absolute one serves every folder.
    std::error_code ignored;
    const std::string absolute = std::filesystem::absolute(path, ignored).lexically_normal().string();
    HMODULE library = LoadLibraryW(Wide(absolute).c_str());
    if (!library) throw FrameError("cannot load the library " + absolute + ": " + WideToUtf8(LibraryLoadError()));
    using Register = HRESULT (*)();
    auto registerServer = reinterpret_cast<Register>(GetProcAddress(library, "DllRegisterServer"));
    if (!registerServer) throw FrameError(absolute + " has no DllRegisterServer");
    // The library stays loaded: the frame creates its objects next.
    ThrowIfFailed(registerServer(), "DllRegisterServer of " + absolute);
    return absolute;
}

int RunMainJob(const FrameOptions& options, std::ostream& out, std::ostream& errors, std::istream& in)
{
    Watchdog watchdog(options.jobTimeout, errors);
    Job job(options, out, errors, in);
    try {
        job.Run();
        job.Report().Note("done");
        return 0;
    } catch (const FrameError& e) {
        job.Report().Error(job.Step() + ": " + e.what());
    } catch (const std::exception& e) {
        job.Report().Error(job.Step() + ": " + e.what());
    }
    return 1;
}

}  // namespace frame
