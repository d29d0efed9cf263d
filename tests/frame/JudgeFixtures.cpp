#include "tests/frame/JudgeFixtures.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <link.h>
#include <pwd.h>
#include <sys/auxv.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/frame/SystemRights.h"

namespace frametest {

namespace fs = std::filesystem;

namespace {

// The placeholder in the library's bytes written over with `value` ("{}" the folder).
void SetPlaceholder(std::string& bytes, const std::string& placeholder, const TempFolder& folder, const char* library,
                    const char* value)
{
    const std::string path = InFolder(value, folder);
    const std::size_t at = bytes.find(placeholder);
    ASSERT_NE(at, std::string::npos) << library << " has no " << placeholder << " to set";
    ASSERT_LE(path.size(), placeholder.size()) << path;
    bytes.replace(at, placeholder.size(), path + std::string(placeholder.size() - path.size(), '\0'));
}

}  // namespace

void Place(const TempFolder& folder, const char* library, const std::string& to, const char* runPath,
           const char* auxiliary)
{
    fs::create_directories(fs::path(to).parent_path());
    std::string bytes = FileText(library);
    if (runPath) SetPlaceholder(bytes, QUILLON_RUN_PATH_PLACEHOLDER, folder, library, runPath);
#ifdef QUILLON_AUXILIARY_PLACEHOLDER
    if (auxiliary) SetPlaceholder(bytes, QUILLON_AUXILIARY_PLACEHOLDER, folder, library, auxiliary);
#else
    EXPECT_EQ(auxiliary, nullptr) << "this program's libraries name no auxiliary library by its path";
#endif
    WriteFile(to, bytes);
    ::chmod(to.c_str(), 0755);
}

std::vector<std::string> Marks(const TempFolder& folder)
{
    std::vector<std::string> marks;
    for (const auto& entry : fs::directory_iterator(folder.File("marks"))) marks.push_back(entry.path().filename());
    std::sort(marks.begin(), marks.end());
    return marks;
}

Outcome Job(const TempFolder& folder, const std::string& library, const std::string& environment)
{
    fs::create_directories(folder.File("marks"));
    return Frame(folder, "--register " + library + " --upload",
                 "QUILLON_TEST_MARKS=" + folder.File("marks") + " " + environment + (environment.empty() ? "" : " "));
}

void ExpectLoaded(const Outcome& run, const TempFolder& folder, const std::string& carrier)
{
    EXPECT_EQ(run.exitCode, 0) << Said(run);
    EXPECT_NE(run.out.find("registered the DTM library " + carrier + "\n"), std::string::npos) << Said(run);
    EXPECT_EQ(Marks(folder), std::vector<std::string>{"helper"}) << "the user's own helper ran, no other";
}

gid_t MemberlessGroup(std::string& why)
{
    const group* staff = ::getgrnam("staff");
    if (!staff) {
        why = "the system has no group staff";
        return 0;
    }
    if (staff->gr_mem && *staff->gr_mem) why = "the group staff has members here";
    const gid_t gid = staff->gr_gid;
    ::setpwent();
    while (const passwd* user = ::getpwent())
        if (user->pw_gid == gid) why = "the group staff is a user's own group here";
    ::endpwent();
    return gid;
}

std::string WhyNoSharedGroup()
{
    int holders = 0;
    ::setpwent();
    while (const passwd* user = ::getpwent())
        if (user->pw_gid == kNobody) ++holders;
    ::endpwent();
    return holders > 1 ? "" : "the unprivileged user's group is no other user's here";
}

// The command's standard output (its errors too).
std::string Output(const std::string& command)
{
    std::string text;
    if (std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
        ::pclose(pipe);
    }
    return text;
}

int Shell(const std::string& command)
{
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The loader this test runs under: the library of its list at the base the system gave it.
std::string Interpreter()
{
    struct Found {
        unsigned long base;
        std::string name;
    } found{::getauxval(AT_BASE), {}};
    ::dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            auto& wanted = *static_cast<Found*>(data);
            if (info->dlpi_addr == wanted.base && info->dlpi_name) wanted.name = info->dlpi_name;
            return 0;
        },
        &found);
    return found.name;
}

// Where the system's loader looks for `needed` when it loads `library`, in its order, as its own
// search trace says (its dry run, in a child: nothing of the library runs): the places of its first
// search for that name.
std::vector<std::string> LoaderTries(const std::string& library, const std::string& needed,
                                     const std::string& environment)
{
    const std::string trace =
        Output("env -i " + environment + " LD_DEBUG=libs " + Interpreter() + " --list " + library);
    std::vector<std::string> tries;
    bool searching = false;
    for (std::size_t start = 0; start < trace.size();) {
        const std::size_t end = std::min(trace.find('\n', start), trace.size());
        const std::string line = trace.substr(start, end - start);
        start = end + 1;
        const std::size_t tab = line.find(":\t");
        const std::string said = tab == std::string::npos ? line : line.substr(tab + 2);
        if (said == "find library=" + needed + " [0]; searching") {
            searching = tries.empty();
            continue;
        }
        if (searching && said.starts_with("  trying file=")) tries.push_back(said.substr(14));
        if (searching && said.empty()) searching = false;
    }
    return tries;
}

// The job run as the user and group, from the folder (which they may write then), its marks where
// they may leave them; its exit code, output and errors.
Outcome JobAs(uid_t user, gid_t group, const TempFolder& folder, const std::function<Outcome()>& job)
{
    ::chmod(folder.Path().c_str(), 01777);
    fs::create_directories(folder.File("marks"));
    ::chmod(folder.File("marks").c_str(), 0777);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgroups(0, nullptr) == 0 && ::setgid(group) == 0 && ::setuid(user) == 0) ::_exit(job().exitCode);
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, FileText(folder.File("out.txt")),
            FileText(folder.File("errors.txt"))};
}

// The folders of `path` below `from` made, each given to `owner` where it is new.
void MakeFolders(const fs::path& from, const fs::path& path, uid_t owner, mode_t mode)
{
    fs::path way = from;
    for (const fs::path& part : path.lexically_relative(from)) {
        if (part == ".") continue;
        way /= part;
        if (fs::exists(way)) continue;
        fs::create_directory(way);
        ::chown(way.c_str(), owner, owner);
        ::chmod(way.c_str(), mode);
    }
}

}  // namespace frametest
