#include "frame/MainJob.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <filesystem>
#include <optional>
#include <set>

#include "frame/ConsoleReport.h"
#include "frame/ControlWrites.h"
#include "frame/DayViews.h"
#include "frame/DeviceReport.h"
#include "frame/DocumentationStep.h"
#include "frame/DtmControl.h"
#include "frame/FdtDocuments.h"
#include "frame/FrameError.h"
#include "frame/FrameHost.h"
#include "frame/HartDocuments.h"
#include "frame/Installation.h"
#include "frame/JobContext.h"
#include "frame/ListStep.h"
#include "frame/MethodStep.h"
#include "frame/OnlineStep.h"
#include "frame/OwnFiles.h"
#include "frame/ProjectFile.h"
#include "frame/SetRules.h"
#include "frame/SetStep.h"
#include "frame/Text.h"
#include "frame/TransferStep.h"
#include "frame/UserLevelCheck.h"
#include "frame/Watchdog.h"
#include "frame/SimulatedDevice.h"
#include "platform/com/Apartment.h"
#include "platform/com/Bstr.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Module.h"
#include "platform/win32/Library.h"
#include "platform/win32/Threads.h"
#include "platform/win32/Win32.h"
#include "sim/DeviceState.h"
#include "sim/Fault.h"

namespace frame {

namespace {

std::wstring Wide(const std::string& text) { return Utf8ToWide(text); }

// How a job names itself to the jobs that find its project taken.
std::string Holder(const FrameOptions& options)
{
    return "quillon-frame process " + std::to_string(GetCurrentProcessId()) + " (tag " + options.tag + ")";
}

std::string DescribeProject(ProjectFile& file)
{
    if (file.IsNew()) return " (new)";
    std::string tags;
    for (const ProjectEntry& entry : file.Contents().Entries())
        tags += (tags.empty() ? "" : ", ") + PrintableText(entry.tag);
    return " (" + Count(file.Contents().Entries().size(), "DTM") + (tags.empty() ? "" : ": " + tags) + ")";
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

// The job's sequence: the frame and its simulated device set up, the DTM opened from the project
// or created, taken online, its steps run in the day's order, saved into the project and loaded
// back from it. The steps themselves are the step files'.
class Job {
public:
    Job(const FrameOptions& options, std::ostream& out, std::ostream& errors, std::istream& in, JobAccount& account,
        const JobProbes& probes)
        : options_(options),
          out_(out),
          errors_(errors),
          in_(in),
          probes_(probes),
          report_(out, errors, options.quiet, options.terminal),
          job_(options, report_, account)
    {
        if (probes.holdMethodStart)
            job_.methodStarting = [hold = probes.holdMethodStart, &account] { hold(*account.Gate()); };
    }
    void Run();
    ConsoleReport& Report() { return report_; }
    const std::string& Step() const { return job_.step; }
    // The job's account, under its heading, once per job: after a failure, or an interrupt the
    // account tells, in the error output, else with the job's other lines. Whether the job stands
    // as done.
    bool Account(bool failed);

private:
    // False when the job stops before the project (--until).
    // The project's DTM of the tag, loaded from its stored data, else a new one of the class.
    bool WorkOnDtm(FrameHost& host, const CLSID& classId, Project& project);
    // The steps of a configured DTM, from online to its save into the project; false when the job
    // keeps nothing (--until, a listing, an observer).
    bool Steps(FrameHost& host, DtmSession& session, Project& project);
    // After a failed step: a DTM whose writes the device confirmed goes into the project, which
    // keeps what the device now holds from the job; whether it went.
    bool KeepConfirmedWrites(DtmSession& session, Project& project);
    // The project saved after a failed step that kept the DTM, when the DTM loads back from it.
    void SaveAfterFailure(FrameHost& host, ProjectFile& file);
    // Every file the job writes, opened or checked before anything is sent to the device: the
    // project (unless the job stops before it) and --output, each refused when its save could not
    // put it in place.
    void OpenFiles(std::optional<ProjectFile>& file);
    // The project's DTM of the tag created from the stream the project keeps, as the next job
    // creates it, and configured; a FrameError when it does not load.
    std::unique_ptr<DtmSession> Reloaded(FrameHost& host, const Project& project);
    // The project file put in place and the account's record of it, one step.
    Replacement RecordedSave()
    {
        return [this](const PutInPlace& put) {
            return job_.account.SaveProject([&] {
                if (probes_.holdSave) probes_.holdSave();
                return put();
            });
        };
    }
    bool Stop(JobStage reached, DtmSession& session);
    void StoredDtm(FrameHost& host, const Project& project);
    // The day's steps between online and the save, as the options ask for them.
    void Transfers(DtmSession& session);
    // A job that only lists: nothing of it goes to the device or the project.
    bool ListsOnly() const
    {
        return options_.list && options_.changes.empty() && !options_.upload && !options_.download &&
               options_.methods.empty() && options_.documentation.empty();
    }
    void SayUnused(const HartChannel::Statistics& channel, const DialogResponder& responder);

    const FrameOptions& options_;
    std::ostream& out_;
    std::ostream& errors_;
    std::istream& in_;
    const JobProbes& probes_;
    ConsoleReport report_;
    JobContext job_;
    // The reloaded DTM is compared with the parameter document saved.
    std::wstring savedParameters_;
    std::vector<std::string> savedViews_;
    std::wstring functions_;  // the DTM's function list in the engineering phase
    OwnFiles own_;            // the job's registry and project, never its output
    bool keptAfterFailure_ = false;  // the project holds the DTM of a failed step, to be saved
};

void Job::Run()
{
    job_.step = "class registry";
    const std::string registry = RegistryFile(options_);
    // The registry's own place is walked and judged again at each use, never taken by its name.
    if (!options_.registryFile.empty()) SetEnvironmentVariableW(L"QUILLON_CLASS_REGISTRY", Wide(registry).c_str());
    report_.Note("class registry: " + PrintableText(registry));
    // Every file the job is named is judged before the first save, the registry's, sweeps its folder.
    if (const std::string refusal = own_.RoleRefusal("the class registry", registry); !refusal.empty())
        throw FrameError(refusal);
    own_.Add("the job's class registry", registry);
    // The project is never the registry nor a lock of either, by any name.
    if (options_.until == JobStage::Project) {
        if (const std::string refusal = own_.RoleRefusal("--project", options_.projectFile); !refusal.empty())
            throw FrameError(refusal);
    }
    if (!options_.documentationOutput.empty()) {
        job_.step = "checking --output";
        if (const std::string refusal = OwnFiles::NameRefusal("--output", options_.documentationOutput);
            !refusal.empty())
            throw FrameError(refusal);
        job_.step = "class registry";
    }
    const RegistryWait registryWait(options_, Holder(options_),
                                    [this](const std::string& line) { report_.Note(line); });
    for (const std::string& library : options_.registerLibraries) {
        job_.step = "registering " + PrintableText(library);
        report_.Note("registered the DTM library " + PrintableText(RegisterLibrary(library)));
    }
    job_.step = "registering the installed libraries";
    for (const std::string& library : RegisterInstalledLibraries())
        report_.Note("registered the installed library " + PrintableText(library));
    job_.step = "schema folder";
    const SchemaPlace schemas = SchemaFolder(options_);
    report_.Note("FDT schemas: " + PrintableText(schemas.shown));

    Apartment apartment;
    auto device = MakeSimulatedDevice(options_);
    if (probes_.device) probes_.device(*device);
    std::vector<std::string> deviceLines = DescribeDevice(*device, options_.shortAddress);
    for (const std::string& line : DeviceFaultLines(options_)) deviceLines.push_back(line);
    // What a job writes to it is gone in the next: a second day uploads the device's own values.
    deviceLines.push_back(
        "the frame's stand-in: it starts from its own values in every job and keeps nothing "
        "between jobs");
    job_.Lines("simulated device on the HART channel:", deviceLines);
    // The responder outlives the host: a DTM the frame could not release may still ask while the
    // host closes its channel and serves the thread's messages.
    std::deque<std::wstring> script;
    for (const std::string& answer : options_.dialogAnswers) script.push_back(Wide(answer));
    // A question the user is asked is shown, quiet or not.
    DialogResponder responder(script, options_.askDialogs ? &in_ : nullptr,
                              options_.quiet && !options_.askDialogs ? nullptr : &out_);
    job_.responder = &responder;
    FrameHost::Settings settings = HostSettingsOf(options_, schemas);
    // Every transaction passes the job's gate, which a stop closes from any thread.
    settings.channel.gate = job_.account.Gate();
    settings.channel.holdAnswer = probes_.holdAnswer;
    settings.channel.transacting = probes_.transacting;
    FrameHost host(std::move(settings), device);
    job_.host = &host;
    // A job stopped from outside says the faults its device never met; the channel is asked
    // only while the frame lives.
    job_.account.UnusedFrom(
        [this, &host] { return UnsentFaultLines(options_, host.Channel().GetStatistics().commands); });
    // The steps reach the frame through the job's context only while the frame lives.
    struct HostGone {
        JobContext& job;
        ~HostGone()
        {
            job.account.UnusedFrom(nullptr);
            job.host = nullptr;
        }
    } const hostGone{job_};
    host.Container().Events().SetObserver([this](const FrameEvent& e) { report_.Show(e); });
    host.Container().SetDialogHandler([this, &responder](const std::wstring& tag, const std::wstring& request) {
        report_.EndBar();
        return AnswerUserMessage(request, responder.Answer(tag, ReadUserMessage(request)));
    });

    job_.step = "finding the DTM class";
    const CLSID classId = ClassOf(Wide(options_.progId));
    ComPtr<IClassFactory> factory;
    ThrowIfFailed(CoGetClassObject(classId, CLSCTX_INPROC_SERVER, nullptr, IClassFactory::iid,
                                   reinterpret_cast<void**>(&factory)),
                  "the library of " + PrintableText(options_.progId) + " gives no class factory");
    // Asked again after the load: another job may have removed the class meanwhile.
    const std::wstring library = LibraryOf(classId);
    report_.Note("the class registry finds " + PrintableText(options_.progId) +
                 (library.empty() ? ", whose library was loaded; its entry was removed from the registry since"
                                  : " in " + PrintableText(library)));
    factory = nullptr;
    if (options_.until == JobStage::Class) {
        report_.Note("stopped as asked; no DTM was created");
        return;
    }
    // The project is taken before the DTM is made: a file the job cannot keep costs no DTM's work.
    std::optional<ProjectFile> file;
    Project scratch;
    bool worked = false;
    try {
        OpenFiles(file);
        worked = WorkOnDtm(host, classId, file ? file->Contents() : scratch);
    } catch (const DeviceNotConfirmed& refusal) {
        job_.account.Unused(UnsentFaultLines(options_, host.Channel().GetStatistics().commands));
        if (file) SaveAfterFailure(host, *file);
        const std::string reason = StopMessageOf(host.Container().Events(), Wide(options_.tag), options_.timeout);
        throw FrameError(refusal.what() + (reason.empty() ? std::string() : ": " + reason));
    } catch (...) {
        // A fault the device never met is said however the job ends.
        job_.account.Unused(UnsentFaultLines(options_, host.Channel().GetStatistics().commands));
        if (file) SaveAfterFailure(host, *file);
        throw;
    }
    if (worked) {
        try {
            // The file is replaced only by a project whose DTM loads back from what it keeps.
            StoredDtm(host, file->Contents());
            job_.step = "saving the project";
            file->Save(RecordedSave());
        } catch (...) {
            job_.account.Project(file->IsNew() ? JobAccount::ProjectState::Unmade : JobAccount::ProjectState::Unsaved);
            throw;
        }
        report_.Note("project saved: " + PrintableText(file->Path()) + " (" + Count(file->Contents().Entries().size(), "DTM") + ")");
        job_.step = "reloading the project";
        const Project reread = file->Reread();
        const ProjectEntry* kept = reread.Find(Wide(options_.tag));
        if (!kept || kept->stream != file->Contents().Find(Wide(options_.tag))->stream)
            throw FrameError("the project file does not hold the DTM's data as saved");
    }

    job_.step = "closing the channel";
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
    if (options_.cancelTransfers && !options_.upload && !options_.download && !options_.day)
        report_.Note("--cancel-transfers had no effect: the job asked for no upload or download");
    for (const std::string& line : UnsentFaultLines(options_, channel.commands)) report_.Note(line);
    if (const std::size_t left = responder.ScriptLeft(); left > 0)
        report_.Note(Count(left, "--answer button") + " left unused: no dialog asked for " +
                     (left == 1 ? "it" : "them"));
}

bool Job::Stop(JobStage reached, DtmSession& session)
{
    if (options_.until != reached) return false;
    job_.step = "releasing the DTM";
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
            project.Put({tag, session.ClassId(), session.Save(), known}, Project::Record::Given);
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
    job_.newDtm = !stored;
    // A new DTM's record starts empty: nothing of it came from the device or the user yet.
    job_.knownValues = stored ? stored->knownValues : KnownValues::These({});
    job_.step = stored ? "opening the project's DTM" : "creating the DTM";
    auto session = host.Create(stored ? stored->classId : classId, tag);
    const SaveRequestsInto saving(host.Container(), project, *session, job_.knownValues);
    if (stored) {
        report_.Note("opened the project's DTM " + PrintableText(options_.tag) + " (" + ClassName(stored->classId) +
                     ", " + std::to_string(stored->stream.size()) + " bytes)");
        job_.step = "IPersistStreamInit::Load";
        try {
            session->Load(stored->stream);
        } catch (const FrameError& e) {
            throw FrameError("the DTM " + PrintableText(options_.tag) + " refuses its stored data (" +
                             std::to_string(stored->stream.size()) + " bytes) as damaged or not its own: " +
                             OneLine(e.what()) + "; the project keeps the DTM's stored data as it was");
        }
    } else {
        report_.Note("created a " + PrintableText(options_.progId) + " DTM as " + PrintableText(options_.tag));
        job_.step = "IPersistStreamInit::InitNew";
        session->InitNew();
        if (Stop(JobStage::Create, *session)) return false;
    }
    job_.step = "IDtm::Environment";
    const FrameEvents& events = host.Container().Events();
    const std::size_t errorsBefore = events.Count(EventKind::ErrorMessage, tag);
    // What the DTM says as it meets its frame is a file of its installation it cannot read: it
    // would show keys for texts and defaults for settings as if all were well. Its own line said
    // which file and why; the job's failure only points to it.
    const auto refuseIncomplete = [&] {
        if (!ErrorsSince(events, tag, errorsBefore).empty())
            throw FrameError("the DTM's installation is incomplete (" + PrintableText(options_.tag) +
                             " said so above)");
    };
    session->Environment();
    refuseIncomplete();
    job_.step = "IDtm::SetLanguage";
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
    job_.Lines("DTM information:", DescribeInformation(information));
    if (!stored) {
        if (Stop(JobStage::Environment, *session)) return false;
        job_.step = "IDtm::InitNew";
        session->InitNew(FirstDeviceType(information));
        if (Stop(JobStage::DeviceType, *session)) return false;
    }
    job_.step = "IDtm::Config";
    session->Config(UserInformationDocument(Wide(options_.userLevel)));
    RefuseBeyondUserLevel(job_);
    functions_ = session->Functions(OperationPhaseDocument(L"engineering"));
    job_.Lines("functions:", DescribeFunctions(functions_));
    // A job that stops here documents the configured DTM; any other asks once the DTM is online,
    // which an online function's documentation needs (a day, once the device has been read and
    // written).
    if (!options_.day && options_.until == JobStage::Config) Documentation(job_, *session, functions_);
    if (Stop(JobStage::Config, *session)) return false;
    try {
        return Steps(host, *session, project);
    } catch (...) {
        // A failed step is the job's end on the wire: what the DTM still has queued (a retry, a
        // write, a method's next step) is answered by the channel, not by the device.
        job_.account.Gate()->Stop("the job's step failed");
        keptAfterFailure_ = KeepConfirmedWrites(*session, project);
        throw;
    }
}

bool Job::Steps(FrameHost& host, DtmSession& session, Project& project)
{
    const std::wstring tag = Wide(options_.tag);
    job_.step = "communication";
    session.SetCommunication(host.Communication());
    if (options_.waitOnline || options_.upload || options_.download || options_.list || !options_.documentation.empty())
        WaitUntilOnline(job_, session);
    Transfers(session);
    if (!options_.day) Documentation(job_, session, functions_);
    if (options_.list) ListParameters(job_, session);
    session.ReleaseCommunication();
    if (Stop(JobStage::Communication, session)) return false;
    // A listing changes nothing the project keeps, and an observer changes nothing at all: the
    // file stays as it was, or unmade.
    if (ListsOnly() || !LevelMayEdit(options_.userLevel)) {
        job_.step = "releasing the DTM";
        session.Release();
        job_.account.Project(ListsOnly() ? JobAccount::ProjectState::Listing : JobAccount::ProjectState::Observer);
        return false;
    }
    job_.step = "saving the DTM";
    if (options_.day && session.Offers(IDtmParameter::iid)) savedParameters_ = session.Parameters();
    if (options_.day) savedViews_ = ViewParameters(job_, session, "frame-saved-");
    project.Put({tag, session.ClassId(), session.Save(), job_.knownValues}, Project::Record::Given);
    report_.Note("DTM saved: " + std::to_string(project.Find(tag)->stream.size()) + " bytes");
    job_.step = "releasing the DTM";
    session.Release();
    return true;
}

bool Job::KeepConfirmedWrites(DtmSession& session, Project& project)
{
    if (!job_.account.DeviceChanged() || !session.CanSave()) return false;
    try {
        project.Put({session.SystemTag(), session.ClassId(), session.Save(), job_.knownValues}, Project::Record::Given);
        return true;
    } catch (const std::exception& e) {
        report_.Note("the DTM could not be saved after the failed step: " + std::string(e.what()));
        return false;
    }
}

void Job::SaveAfterFailure(FrameHost& host, ProjectFile& file)
{
    job_.account.Project(file.IsNew() ? JobAccount::ProjectState::Unmade : JobAccount::ProjectState::Unsaved);
    if (!keptAfterFailure_) return;
    // The failure is said with the step that failed, not with the save after it.
    const std::string failed = job_.step;
    try {
        // As after a whole job: the file is replaced only by a project whose DTM loads back.
        Reloaded(host, file.Contents())->Release();
        job_.step = "saving the project";
        file.Save(RecordedSave());
        report_.Note("project saved: " + PrintableText(file.Path()) + " (it keeps what the device confirmed before the failure)");
    } catch (const std::exception& e) {
        report_.Note("the project could not be saved after the failed step: " + job_.step + ": " + e.what());
    }
    job_.step = failed;
}

void Job::OpenFiles(std::optional<ProjectFile>& file)
{
    if (options_.until == JobStage::Project) {
        job_.step = "opening the project";
        file.emplace(options_.projectFile, Holder(options_), options_.projectWait, [this](const std::string& holder) {
            report_.Note(InUseNote("the project", holder, options_.projectWait));
        });
        if (!file->StaleLock().empty()) report_.Note(StaleLockNote("the project", file->StaleLock()));
        report_.Note("project: " + PrintableText(file->Path()) + DescribeProject(*file));
        job_.account.ProjectAt(file->Path());
        own_.Add("the job's project", file->Path());
    }
    if (!options_.documentationOutput.empty()) {
        job_.step = "checking --output";
        // One walk: the file judged here is the file the document is written through.
        std::string refusal;
        job_.output = own_.Output("--output", options_.documentationOutput, refusal);
        if (!refusal.empty()) throw FrameError(refusal);
        RefuseUnwritable(*job_.output, options_.documentationOutput);
    }
}

bool Job::Account(bool failed)
{
    const std::optional<JobAccount::Words> words = job_.account.Say();
    // The watchdog is saying it: the process ends with it.
    if (!words) return false;
    struct Said {
        JobAccount& account;
        ~Said() { account.Said(); }
    } const said{job_.account};
    // A job the account calls interrupted did not stand as done, whatever step the signal met.
    if (!failed && !words->interrupted.empty())
        report_.Error(job_.step + ": the job was interrupted (" + words->interrupted + ")");
    failed = failed || !words->interrupted.empty();
    if (words->lines.empty()) return !failed;
    if (!failed) {
        job_.Lines("the job's account:", words->lines);
        return true;
    }
    report_.EndBar();
    // In one piece: a signal's line may be written from another thread at the same time.
    std::string text = "the job's account:\n";
    for (const std::string& line : words->lines) text += "  " + line + "\n";
    errors_ << text << std::flush;
    return false;
}

void Job::Transfers(DtmSession& session)
{
    const bool transfers =
        (options_.upload || options_.download) &&
        (!options_.day || job_.Offered(session, IDtmOnlineParameter::iid, "IDtmOnlineParameter", "upload or download"));
    if (transfers && options_.upload) Transfer(job_, session, true);
    const bool parameters =
        (options_.day || !options_.changes.empty()) &&
        (!options_.day || job_.Offered(session, IDtmParameter::iid, "IDtmParameter", "parameter document"));
    if (parameters) {
        ShowParameters(job_, session,
                       "parameters of " + PrintableText(options_.tag) + " (the DTM's parameter document):");
        if (std::any_of(options_.changes.begin(), options_.changes.end(), IsTagChange)) {
            ChangeTag(job_, session);
            ShowParameters(job_, session, "parameters of " + PrintableText(options_.tag) + " after the change:");
        }
    }
    ChangeDevice(job_, session);
    if (options_.day) ShowViewParameters(job_, session);
    const bool download = transfers && options_.download;
    if (download) {
        ConfirmDownload(job_, session);
        Transfer(job_, session, false);
    }
    DeliverChanges(job_, session, download);
    if (options_.day) ReadBack(job_, session);
    RunMethods(job_, session);
    if (options_.day) Documentation(job_, session, functions_);
}

std::unique_ptr<DtmSession> Job::Reloaded(FrameHost& host, const Project& project)
{
    const std::wstring tag = Wide(options_.tag);
    job_.step = "reloading the DTM";
    const ProjectEntry* entry = project.Find(tag);
    if (!entry) throw FrameError("the project holds no DTM " + PrintableText(options_.tag));
    auto session = host.Create(entry->classId, tag);
    session->Load(entry->stream);
    session->Environment();
    session->SetLanguage(LanguageId(ChosenLanguage(options_)));
    session->Config(UserInformationDocument(Wide(options_.userLevel)));
    const ByteVector again = session->Save();
    report_.Note("DTM reloaded from the project" +
                 std::string(again == entry->stream ? " and saved again unchanged" : "; it saves a changed stream"));
    return session;
}

void Job::StoredDtm(FrameHost& host, const Project& project)
{
    auto session = Reloaded(host, project);
    if (!savedParameters_.empty()) {
        const std::wstring reloaded = session->Parameters();
        if (reloaded != savedParameters_)
            throw FrameError("the reloaded DTM's parameter document differs from the one saved");
        report_.Note("the reloaded DTM's parameter document is the one saved (tag " + PrintableText(TagOf(reloaded)) +
                     ")");
    }
    if (!savedViews_.empty()) {
        job_.step = "the reloaded DTM's offline views";
        if (ViewParameters(job_, *session, "frame-reloaded-") != savedViews_)
            throw FrameError("the reloaded DTM's offline views show other values than the DTM saved");
        report_.Note("the reloaded DTM's offline views show the " + std::to_string(savedViews_.size()) +
                     " parameter lines the DTM saved");
    }
    job_.step = "releasing the reloaded DTM";
    session->Release();
}

}  // namespace

int RunMainJob(const FrameOptions& options, std::ostream& out, std::ostream& errors, std::istream& in,
               const JobProbes& probes)
{
    // The gate and the record outlive the job: a job that is stopped from outside is accounted for
    // from them, and its channel is closed through the gate.
    JobAccount account({}, std::make_shared<ChannelGate>());
    // The commands each device method sent that changed the device, from the channel's record: the
    // DTM tells the frame nothing of them.
    account.RecordFrom([gate = account.Gate()](bool) { return MethodRunLines(*gate); });
    // The account knows what the user asked for, and the device's faults, before the watchdog can
    // end the job: until the device is on the channel it has met none of them. It shows what the
    // user gave as every text is shown: escaped.
    for (const auto& [name, value] : options.changes) account.Ask(name, PrintableText(value));
    account.UnusedFrom([&options] { return UnsentFaultLines(options, {}); });
    Watchdog watchdog(options.jobTimeout, errors, account);
    Job job(options, out, errors, in, account, probes);
    const int exitCode = [&] {
        try {
            job.Run();
            // A device method that left the device as it changed it leaves the job undone, however
            // its steps ended.
            if (const std::vector<std::string> left = account.Gate()->DeviceLeftChanged(); !left.empty()) {
                job.Report().Error(LeftChangedText(left));
                job.Account(true);
                return 1;
            }
            if (!job.Account(false)) return 1;
            job.Report().Note("done");
            return 0;
        } catch (const std::exception& e) {
            job.Report().Error(job.Step() + ": " + e.what());
        }
        job.Account(true);
        return 1;
    }();
    watchdog.JobEnds(exitCode);
    if (probes.holdEnd) probes.holdEnd();
    return exitCode;
}

}  // namespace frame
