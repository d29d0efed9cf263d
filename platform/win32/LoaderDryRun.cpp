#include "platform/win32/LoaderDryRun.h"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/base/PrintableText.h"
#include "platform/win32/Descriptor.h"
#include "platform/win32/HeldLibraries.h"
#include "platform/win32/PathWalk.h"

namespace {

// A dry run takes milliseconds; a pipe where the loader looks would hold its open for good.
constexpr int kMostSeconds = 20;
// The account of a library with many helpers, each looked for in many folders, is some kilobytes.
constexpr std::size_t kMostBytes = 16 << 20;
// The variables of a process's start its loader heeds where it looks and what it loads first.
constexpr const char* kLoaderVariables[] = {"LD_LIBRARY_PATH", "GLIBC_TUNABLES", "LD_HWCAP_MASK", "LD_AUDIT"};
// The loader takes the list of libraries to load first separated by these.
constexpr const char* kListSeparators = " :";

// The loader this process runs under: the file to start, and its name in the loader's list of
// what the process holds, to leave it out of the libraries the dry run loads first.
struct Loader {
    std::string path;
    std::string listedAs;
};

// The library of the loader's list at the base the system gave the program's loader; where the
// loader was started as the program itself, the program's file, and the entry of the list that is
// that file.
Loader TheLoader()
{
    struct Found {
        unsigned long base;
        dev_t device;
        ino_t inode;
        std::string name;
    } found{::getauxval(AT_BASE), 0, 0, {}};
    Loader loader;
    if (found.base == 0) {
        const Descriptor program(::open("/proc/self/exe", O_PATH | O_CLOEXEC));
        struct stat info {};
        if (program.Get() < 0 || ::fstat(program.Get(), &info) != 0) return loader;
        loader.path = KernelNameOf(program.Get());
        found.device = info.st_dev;
        found.inode = info.st_ino;
    }
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& wanted = *static_cast<Found*>(data);
            struct stat file {};
            if (!info->dlpi_name || !*info->dlpi_name) return 0;
            if (wanted.base != 0 ? info->dlpi_addr == wanted.base
                                 : ::stat(info->dlpi_name, &file) == 0 && file.st_dev == wanted.device &&
                                       file.st_ino == wanted.inode)
                wanted.name = info->dlpi_name;
            return 0;
        },
        &found);
    loader.listedAs = found.name;
    if (found.base != 0) loader.path = found.name;
    return loader;
}

// The working folder the process started in: its loader made a program named by a relative path
// absolute with it, and the folder may change since.
const std::string kStartFolder = [] {
    char folder[4096];
    return ::getcwd(folder, sizeof folder) ? std::string(folder) : std::string();
}();

// The start's words: what the process was started with (its environment, or its command line),
// each word; empty with `why` where the system does not say.
std::vector<std::string> StartWords(const char* file, std::string& why)
{
    const Descriptor start(::open(file, O_RDONLY | O_CLOEXEC));
    if (start.Get() < 0) {
        why = "the system does not say what the process was started with (" + std::string(file) + ": " +
              std::strerror(errno) + ")";
        return {};
    }
    std::string text;
    char buffer[16384];
    for (ssize_t n; (n = ::read(start.Get(), buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = "the system does not say what the process was started with";
            return {};
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    std::vector<std::string> words;
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = std::min(text.find('\0', from), text.size());
        words.push_back(text.substr(from, end - from));
        from = end + 1;
    }
    return words;
}

// Where the system started the loader as the program (ld.so --library-path DIR PROGRAM): the options
// it was given, each with its value, and the program's name as it was given.
struct LoaderStart {
    std::vector<std::string> options;
    std::string program;
    std::string why;  // the system does not say, or an option the dry run cannot be given
};
LoaderStart ExplicitStart()
{
    LoaderStart start;
    if (::getauxval(AT_BASE) != 0) return start;
    const std::vector<std::string> line = StartWords("/proc/self/cmdline", start.why);
    std::size_t i = 1;
    for (; start.why.empty() && i < line.size() && line[i].starts_with("--"); ++i) {
        const std::string& option = line[i];
        const bool valued = option == "--library-path" || option == "--inhibit-rpath" || option == "--audit" ||
                            option == "--glibc-hwcaps-prepend" || option == "--glibc-hwcaps-mask" ||
                            option == "--preload" || option == "--argv0";
        if (option == "--inhibit-cache")
            start.options.push_back(option);
        else if (valued && i + 1 < line.size())
            start.options.insert(start.options.end(), {option, line[++i]});
        else
            start.why = "the process was started through the loader with the option " + PrintableText(option) +
                        ", which its dry run cannot be given";
    }
    if (start.why.empty() && i < line.size()) start.program = line[i];
    return start;
}

// The folder this process's loader puts in for $ORIGIN in its library path: the program's own, as
// the system names it where the system started the program, else the folder of the name the loader
// was given for it, as it was given; empty where the system does not say.
std::string ProgramOrigin()
{
    std::string program;
    if (::getauxval(AT_BASE) != 0) {
        const Descriptor file(::open("/proc/self/exe", O_PATH | O_CLOEXEC));
        if (file.Get() >= 0) program = KernelNameOf(file.Get());
    } else {
        program = ExplicitStart().program;
        if (!program.empty() && program.front() != '/')
            program = kStartFolder.empty() ? std::string() : kStartFolder + "/" + program;
    }
    const std::size_t slash = program.rfind('/');
    return slash == std::string::npos ? std::string() : slash == 0 ? "/" : program.substr(0, slash);
}

// The list with $ORIGIN (or ${ORIGIN}) put in as this process's loader did; false where it names
// it and the system does not say what it is.
bool WithOrigin(std::string& list)
{
    static const std::string origin = ProgramOrigin();
    bool named = false;
    for (std::size_t at = 0; (at = list.find('$', at)) != std::string::npos;) {
        std::size_t length = 0;
        if (list.compare(at, 9, "${ORIGIN}") == 0)
            length = 9;
        else if (list.compare(at, 7, "$ORIGIN") == 0 &&
                 (at + 7 == list.size() ||
                  !(std::isalnum(static_cast<unsigned char>(list[at + 7])) || list[at + 7] == '_')))
            length = 7;
        if (length == 0) {
            ++at;
            continue;
        }
        named = true;
        list.replace(at, length, origin);
        at += origin.size();
    }
    return !named || !origin.empty();
}

// The loader's variables as the process was started with them (its loader read them then, not
// since): none for a process the system runs with more rights than its user's, whose loader
// heeds none of them.
std::vector<std::string> StartVariables(std::string& why)
{
    if (::getauxval(AT_SECURE)) return {};
    std::vector<std::string> variables;
    for (std::string& entry : StartWords("/proc/self/environ", why))
        for (const char* name : kLoaderVariables)
            if (entry.starts_with(std::string(name) + "=")) {
                if (entry.starts_with("LD_LIBRARY_PATH=") && !WithOrigin(entry)) {
                    why = "its LD_LIBRARY_PATH names $ORIGIN, and the system does not say where the program is";
                    return {};
                }
                variables.push_back(std::move(entry));
            }
    return why.empty() ? variables : std::vector<std::string>{};
}

// The options the loader was given where it was started as the program, those that change where
// it looks or what it loads first: what it loaded first the process holds, as every library it
// holds is loaded first.
std::vector<std::string> StartOptions(std::string& why)
{
    LoaderStart start = ExplicitStart();
    std::vector<std::string> options;
    for (std::size_t i = 0; start.why.empty() && i < start.options.size(); ++i) {
        const std::string& option = start.options[i];
        if (option == "--inhibit-cache") {
            options.push_back(option);
            continue;
        }
        std::string& value = start.options[++i];
        if (option == "--library-path" && !WithOrigin(value))
            start.why =
                "the loader was given a library path that names $ORIGIN, and the system does not say where "
                "the program is";
        if (option != "--preload" && option != "--argv0") options.insert(options.end(), {option, value});
    }
    if (start.why.empty()) return options;
    why = start.why;
    return {};
}

}  // namespace

std::vector<LoadedObject> LoadedObjects()
{
    std::vector<LoadedObject> objects;
    // dl_iterate_phdr holds the loader's lock while it calls: no library of the list is freed before
    // its names are read.
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            LoadedObject object{info->dlpi_name ? info->dlpi_name : "", {}, 0, info->dlpi_addr, {}};
            for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
                if (info->dlpi_phdr[i].p_type != PT_DYNAMIC) continue;
                object.dynamic = info->dlpi_addr + info->dlpi_phdr[i].p_vaddr;
                const auto* entry = reinterpret_cast<const ElfW(Dyn)*>(object.dynamic);
                ElfW(Addr) strings = 0;
                ElfW(Xword) soName = 0;
                bool named = false;
                std::vector<ElfW(Xword)> needs;
                for (; entry->d_tag != DT_NULL; ++entry) {
                    if (entry->d_tag == DT_STRTAB) strings = entry->d_un.d_ptr;
                    if (entry->d_tag == DT_SONAME) soName = entry->d_un.d_val, named = true;
                    if (entry->d_tag == DT_NEEDED || entry->d_tag == DT_AUXILIARY || entry->d_tag == DT_FILTER)
                        needs.push_back(entry->d_un.d_val);
                }
                // The loader moves the table's address by the library's own where it may write it.
                if (strings != 0 && strings < info->dlpi_addr) strings += info->dlpi_addr;
                if (named && strings != 0) object.soName = reinterpret_cast<const char*>(strings + soName);
                if (strings != 0)
                    for (const ElfW(Xword) need : needs)
                        object.needs.emplace_back(reinterpret_cast<const char*>(strings + need));
            }
            static_cast<std::vector<LoadedObject>*>(data)->push_back(std::move(object));
            return 0;
        },
        &objects);
    return objects;
}

namespace {

// What the loader wrote: its list (standard output), its own words and whatever else wrote to its
// standard error (an audit module may), and its search trace, which it writes to a file of its own
// (LD_DEBUG_OUTPUT), apart from both; and how it ended.
struct Said {
    std::string list;
    std::string errors;
    std::string trace;
    std::string why;       // it did not start, end or say it all
    bool stalled = false;  // it did not end in time
    int ended = -1;        // its exit status
};

// A descriptor of this process handed to the loader under another number.
struct Handed {
    int here;
    int there;
};

// A folder of this user's alone, made for one dry run's trace and removed with what it holds.
class TraceFolder {
public:
    TraceFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base == '/' ? base : "/tmp") + "/quillon-loader-XXXXXX";
        if (::mkdtemp(pattern.data())) path_ = pattern;
        if (!path_.empty()) folder_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    ~TraceFolder()
    {
        if (folder_ >= 0) {
            if (DIR* entries = ::fdopendir(folder_)) {
                while (const dirent* entry = ::readdir(entries))
                    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                        ::unlinkat(::dirfd(entries), entry->d_name, 0);
                ::closedir(entries);
            } else {
                ::close(folder_);
            }
        }
        if (!path_.empty()) ::rmdir(path_.c_str());
    }
    TraceFolder(const TraceFolder&) = delete;
    TraceFolder& operator=(const TraceFolder&) = delete;
    int Get() const { return folder_; }
    // The trace the loader of the process `child` wrote there (it names its file after its number).
    std::string Read(pid_t child) const
    {
        std::string text;
        const Descriptor file(::openat(folder_, ("trace." + std::to_string(child)).c_str(),
                                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        char buffer[65536];
        for (ssize_t n; file.Get() >= 0 && (n = ::read(file.Get(), buffer, sizeof buffer)) != 0;) {
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 || text.size() > kMostBytes) break;
            text.append(buffer, static_cast<std::size_t>(n));
        }
        return text;
    }

private:
    std::string path_;
    int folder_ = -1;
};

// Reads both outputs until both end, the time is up, or they grow too long.
void ReadOutputs(Said& said, int list, int errors)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kMostSeconds);
    char buffer[65536];
    pollfd waits[2] = {{list, POLLIN, 0}, {errors, POLLIN, 0}};
    std::string* texts[2] = {&said.list, &said.errors};
    while (waits[0].fd >= 0 || waits[1].fd >= 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        const int ready = left > 0 ? ::poll(waits, 2, static_cast<int>(left)) : 0;
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            said.stalled = true;
            said.why = "the loader's dry run did not end within " + std::to_string(kMostSeconds) + " seconds";
            return;
        }
        for (int i = 0; i < 2; ++i) {
            if (waits[i].fd < 0 || waits[i].revents == 0) continue;
            const ssize_t n = ::read(waits[i].fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                waits[i].fd = -1;
                continue;
            }
            texts[i]->append(buffer, static_cast<std::size_t>(n));
            if (texts[i]->size() > kMostBytes) {
                said.why =
                    "the loader's account of its search is longer than " + std::to_string(kMostBytes >> 20) + " MiB";
                return;
            }
        }
    }
}

Said RunLoader(const std::string& loader, std::vector<std::string> arguments, std::vector<std::string> variables,
               std::vector<Handed> handed)
{
    Said said;
    const TraceFolder trace;
    if (trace.Get() < 0) {
        said.why = "no folder of this user's for the loader's account of its search (" +
                   std::string(std::strerror(errno)) + ")";
        return said;
    }
    // The folder held here and handed under numbers above every other handed, so that no other
    // is written over it before it is handed.
    int above = 3;
    for (const Handed& each : handed) above = std::max({above, each.here + 1, each.there + 1});
    const Descriptor traceHere(::fcntl(trace.Get(), F_DUPFD_CLOEXEC, above));
    if (traceHere.Get() < 0) {
        said.why = "no descriptor for the loader's account of its search (" + std::string(std::strerror(errno)) + ")";
        return said;
    }
    handed.push_back({traceHere.Get(), traceHere.Get() + 1});
    variables.push_back("LD_DEBUG_OUTPUT=/proc/self/fd/" + std::to_string(traceHere.Get() + 1) + "/trace");
    int list[2];
    int errors[2];
    if (::pipe2(list, O_CLOEXEC) != 0) {
        said.why = "no pipe to the loader (" + std::string(std::strerror(errno)) + ")";
        return said;
    }
    const Descriptor listReading(list[0]);
    auto listWriting = std::make_unique<Descriptor>(list[1]);
    if (::pipe2(errors, O_CLOEXEC) != 0) {
        said.why = "no pipe to the loader (" + std::string(std::strerror(errno)) + ")";
        return said;
    }
    const Descriptor errorsReading(errors[0]);
    pid_t child = 0;
    {
        // The write ends are the child's alone once it runs: their ends are its outputs' ends.
        const std::unique_ptr<Descriptor> listWritten = std::move(listWriting);
        const Descriptor errorsWriting(errors[1]);
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        ::posix_spawn_file_actions_adddup2(&actions, listWritten->Get(), STDOUT_FILENO);
        ::posix_spawn_file_actions_adddup2(&actions, errorsWriting.Get(), STDERR_FILENO);
        for (const Handed& each : handed) ::posix_spawn_file_actions_adddup2(&actions, each.here, each.there);
        posix_spawnattr_t attributes;
        ::posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        ::posix_spawnattr_setsigmask(&attributes, &none);
        ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
        std::vector<char*> argv{const_cast<char*>(loader.c_str())};
        for (std::string& each : arguments) argv.push_back(each.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& each : variables) envp.push_back(each.data());
        envp.push_back(nullptr);
        const int failed = ::posix_spawn(&child, loader.c_str(), &actions, &attributes, argv.data(), envp.data());
        ::posix_spawnattr_destroy(&attributes);
        ::posix_spawn_file_actions_destroy(&actions);
        if (failed != 0) {
            said.why = "the loader " + PrintableText(loader) + " does not start (" + std::strerror(failed) + ")";
            return said;
        }
    }
    ReadOutputs(said, listReading.Get(), errorsReading.Get());
    if (!said.why.empty()) ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    said.trace = trace.Read(child);
    // An account cut short by a signal may lack what the loader would have gone on to map.
    if (said.why.empty() && WIFSIGNALED(status))
        said.why = "the loader's dry run ended by signal " + std::to_string(WTERMSIG(status));
    said.ended = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return said;
}

// The text of `line` between `from` and the last `to` after it; false when it has neither.
bool Between(const std::string& line, const std::string& from, const std::string& to, std::string& text)
{
    if (!line.starts_with(from)) return false;
    const std::size_t end = line.rfind(to);
    if (end == std::string::npos || end < from.size()) return false;
    text = line.substr(from.size(), end - from.size());
    return true;
}

// Reads the loader's trace and list into the run: each place tried with the name it looked for
// and the library that needs it, and each file mapped. Lines another library's names could add
// (a name may hold a line break) only add places to judge; none takes one away, and a line of the
// trace or the list not understood leaves what the loader maps unsure. Its standard error holds its
// words where it would not load the library, and whatever else wrote there (an audit module, a
// library it was told to load first and did not find), which is no part of its account. The
// libraries loaded first because this process holds them (`held`, as the loader was given them)
// are no file of the load, and what they need is theirs.
class Account {
public:
    Account(LoaderDryRun& run, const std::string& library, const std::string& loader, const std::set<std::string>& held)
        : run_(run), library_(library), loader_(loader), held_(held)
    {
    }
    void Read(const std::string& trace, const std::string& list, const std::string& errors)
    {
        ForEachLine(trace, [&](const std::string& line) { TraceLine(line); });
        ForEachLine(list, [&](const std::string& line) { ListLine(line); });
        ForEachLine(errors, [&](const std::string& line) { ErrorLine(line); });
        KeepTheLoads();
    }
    bool SawLibrary() const { return sawLibrary_; }
    // The first line of the trace the loader does not write as read here, as it is.
    const std::optional<std::string>& NotUnderstood() const { return notUnderstood_; }
    // The last place the loader tried: where a loader that does not end is held.
    const std::string& LastTried() const { return lastTried_; }

private:
    template <typename Each>
    static void ForEachLine(const std::string& text, const Each& each)
    {
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            each(text.substr(start, end - start));
            start = end + 1;
        }
    }
    void NotRead(const std::string& line)
    {
        if (!notUnderstood_) notUnderstood_ = line;
    }
    void TraceLine(const std::string& line)
    {
        // The process's number, a colon and a tab before what the loader says.
        const std::size_t colon = line.find(":\t");
        if (colon != std::string::npos && colon > 0 && line.find_first_not_of(" 0123456789") == colon)
            return Trace(line.substr(colon + 2));
        NotRead(line);
    }
    // Another's words on its standard output (an audit module's) are no line of its list, and add
    // nothing to it; a name the list breaks the trace breaks too.
    void ListLine(const std::string& line)
    {
        if (line.starts_with("\t")) Listed(line.substr(1));
    }
    void ErrorLine(const std::string& line)
    {
        const std::string refused = ": error while loading shared libraries: ";
        if (const std::size_t at = line.find(refused); at != std::string::npos) {
            if (run_.refusal.empty()) run_.refusal = line.substr(at + refused.size());
            return;
        }
        // Its check of the versions a library needs of another, which the process's loader makes
        // too (and a library without version information fails there): "PROGRAM: FILE: version
        // `V' not found (required by LIBRARY)". A weak version it does without.
        const std::string own = library_ + ": ";
        if (!line.starts_with(own)) return;
        const std::string words = line.substr(own.size());
        const bool missing = words.find(": version `") != std::string::npos &&
                             words.find("' not found (required by ") != std::string::npos;
        const bool unversioned = words.find(": no version information available (required by ") != std::string::npos;
        if ((missing || unversioned) && run_.refusal.empty()) run_.refusal = words;
    }
    void Trace(const std::string& said)
    {
        std::string name;
        std::string by;
        if (const std::size_t at = said.find("];  needed by "); at != std::string::npos &&
                                                                Between(said.substr(0, at), "file=", " [", name) &&
                                                                Between(said.substr(at + 14), "", " [", by)) {
            neededBy_[name] = by;
        } else if (Between(said, "load auxiliary object=", " requested by file=", name) ||
                   Between(said, "load filtered object=", " requested by file=", name)) {
            neededBy_[name] = said.substr(said.rfind(" requested by file=") + 19);
            // Named by its path, it is looked for nowhere else: its path is the one place tried.
            if (name.find('/') != std::string::npos) Tried({name, name, neededBy_[name]});
        } else if (Between(said, "find library=", " [", name)) {
            looking_ = {{}, name, neededBy_[name]};
        } else if (said.starts_with("  trying file=")) {
            LoaderLook look = looking_;
            look.path = said.substr(14);
            Tried(std::move(look));
        } else if (said == "file=" + library_ + " [0];  generating link map") {
            sawLibrary_ = true;
        } else if (Between(said, "file=", " [0];  generating link map", name) && name.find('/') != std::string::npos) {
            // A library needed by its path, or an auxiliary one, which the loader's list leaves out.
            Mapped({name, name, neededBy_[name]});
        }
    }
    void Tried(LoaderLook look)
    {
        lastTried_ = look.path;
        if (triedPaths_.insert(look.path).second) run_.looks.push_back(std::move(look));
    }
    void Mapped(LoaderLook look)
    {
        // The system's own page of code (no file), the loader itself and the libraries held.
        if (look.path.find('/') == std::string::npos || look.path == loader_ || look.path == library_ ||
            held_.contains(look.path) || !mappedPaths_.insert(look.path).second)
            return;
        run_.mapped.push_back(std::move(look));
    }
    void Listed(std::string entry)
    {
        const std::size_t address = entry.rfind(" (0x");
        if (address == std::string::npos || !entry.ends_with(")")) return;
        entry.erase(address);
        const std::size_t arrow = entry.find(" => ");
        const std::string name = arrow == std::string::npos ? entry : entry.substr(0, arrow);
        const std::string path = arrow == std::string::npos ? entry : entry.substr(arrow + 4);
        Mapped({path, name, neededBy_[name]});
    }
    // Only what the library brings in, and what that brings in: the loader of this process looks
    // for nothing more. (A name loaded first the loader says the program needs.)
    void KeepTheLoads()
    {
        std::set<std::string> loads{library_};
        for (bool grew = true; grew;) {
            grew = false;
            for (const LoaderLook& mapped : run_.mapped)
                if (loads.contains(mapped.neededBy) && loads.insert(mapped.path).second) grew = true;
        }
        const auto notOfTheLoad = [&](const LoaderLook& look) { return !loads.contains(look.neededBy); };
        std::erase_if(run_.looks, notOfTheLoad);
        std::erase_if(run_.mapped, notOfTheLoad);
    }

    LoaderDryRun& run_;
    const std::string& library_;
    const std::string& loader_;
    const std::set<std::string>& held_;
    std::map<std::string, std::string> neededBy_;
    LoaderLook looking_;
    std::set<std::string> triedPaths_;
    std::set<std::string> mappedPaths_;
    std::string lastTried_;
    bool sawLibrary_ = false;
    std::optional<std::string> notUnderstood_;
};

// The loader's names as the process knows them: a folder given to the loader by its descriptor's
// name put back where a name starts with it.
void PutBack(LoaderDryRun& run, const std::string& alias, const std::string& folder)
{
    if (alias.empty()) return;
    const auto back = [&](std::string& name) {
        if (name.starts_with(alias + "/")) name = folder + name.substr(alias.size());
    };
    for (std::vector<LoaderLook>* looks : {&run.looks, &run.mapped})
        for (LoaderLook& look : *looks) {
            back(look.path);
            back(look.neededBy);
        }
}

}  // namespace

namespace {

// The libraries this process holds, each as the dry run's loader is given it to load first: the
// descriptor of the file this process maps, handed to it, never the path (what lies there now may be
// another file, or a pipe). `program` (the dry run's own) is none.
struct Preloads {
    std::string list;
    std::set<std::string> names;
    std::vector<Handed> handed;
};
Preloads HeldPreloads(const HeldLibraries& held, const std::string& program)
{
    Preloads preloads;
    // Handed under numbers above every one handed, so that none is written over before it is handed.
    int next = 3;
    for (const HeldLibraries::Library& library : held.Libraries()) {
        if (library.name == program) continue;
        next = std::max(next, library.file + 1);
        preloads.handed.push_back({library.file, 0});
    }
    for (Handed& each : preloads.handed) {
        each.there = next++;
        const std::string given = "/proc/self/fd/" + std::to_string(each.there);
        preloads.list += (preloads.list.empty() ? "" : ":") + given;
        preloads.names.insert(given);
    }
    return preloads;
}

}  // namespace

LoaderDryRun AskLoader(const std::string& path, const HeldLibraries& held, int folder)
{
    LoaderDryRun run;
    const Loader loader = TheLoader();
    if (loader.path.empty() || loader.path.front() != '/') {
        run.why = "the system does not say which loader runs this process";
        return run;
    }
    // A library named without a folder is looked for as this library (the one that loads it) has
    // the loader look for it: the dry run's program is this library, and the name is loaded first.
    const bool byName = path.find('/') == std::string::npos;
    std::string program = path;
    if (byName) {
        Dl_info own{};
        const bool known = ::dladdr(reinterpret_cast<const void*>(&AskLoader), &own) && own.dli_fname;
        program = known ? own.dli_fname : "";
    }
    if (program.empty() || program.front() != '/') {
        run.why = byName ? "the system does not say where the library that loads it is" : "its path is not absolute";
        return run;
    }
    if (byName && (path.empty() || path.find_first_of(kListSeparators) != std::string::npos)) {
        run.why =
            "its name is empty or holds a blank or a colon, which the loader's list of libraries to "
            "load first cannot hold";
        return run;
    }
    // The loader writes its account a line at a time: a folder whose name holds a line break is
    // given to it through its descriptor's name, the same folder to the kernel ("$ORIGIN/.." too).
    std::string alias;
    const std::size_t slash = program.rfind('/');
    if (program.find('\n') != std::string::npos) {
        if (folder < 0 || program.find('\n', slash) != std::string::npos) {
            run.why = "its name holds a line break, which the loader's account of its search cannot carry";
            return run;
        }
        alias = "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(folder);
        program = alias + program.substr(slash);
    }
    std::vector<std::string> variables = StartVariables(run.why);
    std::vector<std::string> arguments = StartOptions(run.why);
    if (!run.why.empty()) return run;
    // Its search trace and, to tell it from its list, the names of the files it maps.
    variables.push_back("LD_DEBUG=libs,files");
    // The libraries held first, as this process's loader holds them before it looks for the name.
    Preloads preloads = HeldPreloads(held, program);
    if (byName) preloads.list += (preloads.list.empty() ? "" : ":") + path;
    if (!preloads.list.empty()) arguments.insert(arguments.end(), {"--preload", preloads.list});
    arguments.insert(arguments.end(), {"--list", program});
    const Said said = RunLoader(loader.path, arguments, variables, preloads.handed);
    Account account(run, program, loader.listedAs, preloads.names);
    account.Read(said.trace, said.list, said.errors);
    PutBack(run, alias, path.substr(0, slash));
    run.stalled = said.stalled;
    if (said.stalled)
        run.why =
            said.why + ": " +
            (account.LastTried().empty() ? std::string("a file where it looks holds its open")
                                         : PrintableText(account.LastTried()) + ", where it looks, holds its open") +
            " (a pipe no one writes to)";
    else if (!said.why.empty())
        run.why = said.why;
    else if (said.ended != 0 && run.refusal.empty())
        run.why = "the loader's dry run ended with status " + std::to_string(said.ended) + " and gave no reason" +
                  (said.errors.empty() ? std::string() : " (it wrote: \"" + PrintableText(said.errors) + "\")");
    else if (account.NotUnderstood())
        run.why =
            "the loader's account of its search holds a line not understood here, which leaves what it "
            "would map unsure: \"" +
            PrintableText(*account.NotUnderstood()) + "\"";
    else if (run.refusal.empty() && !account.SawLibrary())
        run.why = "the loader gave no account of its search (it heeds no LD_DEBUG here)";
    return run;
}
