#include "platform/win32/LoaderDryRun.h"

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
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "platform/base/PrintableText.h"
#include "platform/win32/Descriptor.h"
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

// The loader's variables as the process was started with them (its loader read them then, not
// since): none for a process the system runs with more rights than its user's, whose loader
// heeds none of them.
std::vector<std::string> StartVariables(std::string& why)
{
    if (::getauxval(AT_SECURE)) return {};
    const Descriptor environ(::open("/proc/self/environ", O_RDONLY | O_CLOEXEC));
    if (environ.Get() < 0) {
        why = "the system does not say what the process was started with (/proc/self/environ: " +
              std::string(std::strerror(errno)) + ")";
        return {};
    }
    std::string text;
    char buffer[16384];
    for (ssize_t n; (n = ::read(environ.Get(), buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = "the system does not say what the process was started with";
            return {};
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    std::vector<std::string> variables;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\0', start), text.size());
        const std::string entry = text.substr(start, end - start);
        start = end + 1;
        for (const char* name : kLoaderVariables)
            if (entry.starts_with(std::string(name) + "=")) variables.push_back(entry);
    }
    return variables;
}

}  // namespace

std::set<std::string> HeldNames()
{
    std::set<std::string> names;
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& found = *static_cast<std::set<std::string>*>(data);
            if (info->dlpi_name && *info->dlpi_name) found.insert(info->dlpi_name);
            for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
                if (info->dlpi_phdr[i].p_type != PT_DYNAMIC) continue;
                const auto* entry = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);
                ElfW(Addr) strings = 0;
                ElfW(Xword) soName = 0;
                bool named = false;
                for (; entry->d_tag != DT_NULL; ++entry) {
                    if (entry->d_tag == DT_STRTAB) strings = entry->d_un.d_ptr;
                    if (entry->d_tag == DT_SONAME) soName = entry->d_un.d_val, named = true;
                }
                // The loader moves the table's address by the library's own where it may write it.
                if (strings != 0 && strings < info->dlpi_addr) strings += info->dlpi_addr;
                if (named && strings != 0) found.insert(reinterpret_cast<const char*>(strings + soName));
            }
            return 0;
        },
        &names);
    return names;
}

namespace {

// What the loader wrote (its list and its trace, in the order written), and how it ended.
struct Said {
    std::string text;
    std::string why;  // it did not start, end or say it all
    int ended = -1;   // its exit status
};

Said RunLoader(const std::string& loader, std::vector<std::string> arguments, std::vector<std::string> variables)
{
    Said said;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        said.why = "no pipe to the loader (" + std::string(std::strerror(errno)) + ")";
        return said;
    }
    Descriptor reading(ends[0]);
    pid_t child = 0;
    {
        const Descriptor writing(ends[1]);
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        ::posix_spawn_file_actions_adddup2(&actions, writing.Get(), STDOUT_FILENO);
        ::posix_spawn_file_actions_adddup2(&actions, writing.Get(), STDERR_FILENO);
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
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kMostSeconds);
    char buffer[65536];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd wait{reading.Get(), POLLIN, 0};
        const int ready = left > 0 ? ::poll(&wait, 1, static_cast<int>(left)) : 0;
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            said.why = "the loader's dry run did not end within " + std::to_string(kMostSeconds) +
                       " seconds: a file where it looks holds its open (a pipe no one writes to)";
            break;
        }
        const ssize_t n = ::read(reading.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        said.text.append(buffer, static_cast<std::size_t>(n));
        if (said.text.size() > kMostBytes) {
            said.why = "the loader's account of its search is longer than " + std::to_string(kMostBytes >> 20) + " MiB";
            break;
        }
    }
    if (!said.why.empty()) ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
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
// (a name may hold a line break) only add places to judge; none takes one away.
class Account {
public:
    Account(LoaderDryRun& run, const std::string& library, const std::string& loader)
        : run_(run), library_(library), loader_(loader)
    {
    }
    void Read(const std::string& text)
    {
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = std::min(text.find('\n', start), text.size());
            Line(text.substr(start, end - start));
            start = end + 1;
        }
    }
    bool SawLibrary() const { return sawLibrary_; }
    // The names the loader looked for, and those of the files it maps (a path, for one needed by it).
    const std::set<std::string>& Names() const { return names_; }
    // A line the loader does not write: the rest of a name that holds a line break, which leaves
    // the account's lines unsure.
    bool Broken() const { return broken_; }

private:
    void Line(const std::string& line)
    {
        // A trace line: the process's number, a colon and a tab before what the loader says.
        const std::size_t colon = line.find(":\t");
        if (colon != std::string::npos && colon > 0 && line.find_first_not_of(" 0123456789") == colon)
            return Trace(line.substr(colon + 2));
        if (line.starts_with("\t")) return Listed(line.substr(1));
        const std::string refused = ": error while loading shared libraries: ";
        if (const std::size_t at = line.find(refused); at != std::string::npos) {
            if (run_.refusal.empty()) run_.refusal = line.substr(at + refused.size());
            return;
        }
        // A name to load first that the loader does not find: the load by that name fails here in
        // the loader's own words.
        if (line.empty() || (line.starts_with("ERROR: ld.so: object '") && line.ends_with(": ignored."))) return;
        broken_ = true;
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
        } else if (Between(said, "find library=", " [", name)) {
            looking_ = {{}, name, neededBy_[name]};
            names_.insert(name);
        } else if (said.starts_with("  trying file=")) {
            LoaderLook look = looking_;
            look.path = said.substr(14);
            if (triedPaths_.insert(look.path).second) run_.looks.push_back(std::move(look));
        } else if (said == "file=" + library_ + " [0];  generating link map") {
            sawLibrary_ = true;
        }
    }
    void Listed(std::string entry)
    {
        const std::size_t address = entry.rfind(" (0x");
        if (address == std::string::npos || !entry.ends_with(")")) return;
        entry.erase(address);
        const std::size_t arrow = entry.find(" => ");
        const std::string name = arrow == std::string::npos ? entry : entry.substr(0, arrow);
        const std::string path = arrow == std::string::npos ? entry : entry.substr(arrow + 4);
        // The system's own page of code (no file) and the loader itself.
        if (path.find('/') == std::string::npos || path == loader_ || !mappedPaths_.insert(path).second) return;
        names_.insert(name);
        run_.mapped.push_back({path, name, neededBy_[name]});
    }

    LoaderDryRun& run_;
    const std::string& library_;
    const std::string& loader_;
    std::set<std::string> names_;
    std::map<std::string, std::string> neededBy_;
    LoaderLook looking_;
    std::set<std::string> triedPaths_;
    std::set<std::string> mappedPaths_;
    bool sawLibrary_ = false;
    bool broken_ = false;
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

LoaderDryRun AskLoader(const std::string& path, int folder)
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
    if (!run.why.empty()) return run;
    // Its search trace and, to tell it from its list, the names of the files it maps.
    variables.push_back("LD_DEBUG=libs,files");
    std::vector<std::string> arguments;
    if (byName) arguments.insert(arguments.end(), {"--preload", path});
    arguments.insert(arguments.end(), {"--list", program});
    const Said said = RunLoader(loader.path, arguments, variables);
    Account account(run, program, loader.listedAs);
    account.Read(said.text);
    PutBack(run, alias, path.substr(0, slash));
    if (!said.why.empty())
        run.why = said.why;
    else if (said.ended != 0 && run.refusal.empty())
        run.why = "the loader's dry run ended with status " + std::to_string(said.ended) + " and gave no reason";
    else if (account.Broken())
        run.why = "its account holds a line the loader does not write: a name on the way holds a line break";
    else if (run.refusal.empty() && !account.SawLibrary())
        run.why = "the loader gave no account of its search (it heeds no LD_DEBUG here)";
    // The process's loader takes a name it holds for that library without looking: where every name
    // the library needs, and theirs, is one, it looks nowhere and maps nothing but the library.
    const std::set<std::string> held = HeldNames();
    const auto heldByProcess = [&](const std::string& name) { return held.contains(name); };
    if (run.refusal.empty() && std::all_of(account.Names().begin(), account.Names().end(), heldByProcess)) {
        run.looks.clear();
        run.mapped.clear();
    }
    // A file the child maps for a name held here is none this process's loader maps; the places it
    // tried stay (a folder the child found missing there it does not look in again for a name that
    // is not held).
    for (LoaderLook& look : run.looks) look.held = heldByProcess(look.needed);
    std::erase_if(run.mapped, [&](const LoaderLook& mapped) { return heldByProcess(mapped.needed); });
    return run;
}
