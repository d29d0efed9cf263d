#include "tests/frame/JudgeFixtures.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "tests/frame/SystemRights.h"

namespace frametest {

namespace fs = std::filesystem;

void Place(const TempFolder& folder, const char* library, const std::string& to, const char* runPath)
{
    fs::create_directories(fs::path(to).parent_path());
    std::string bytes = FileText(library);
    if (runPath) {
        const std::string placeholder = QUILLON_RUN_PATH_PLACEHOLDER;
        const std::string path = InFolder(runPath, folder);
        const std::size_t at = bytes.find(placeholder);
        ASSERT_NE(at, std::string::npos) << library << " has no run path to set";
        ASSERT_LE(path.size(), placeholder.size()) << path;
        bytes.replace(at, placeholder.size(), path + std::string(placeholder.size() - path.size(), '\0'));
    }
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

}  // namespace frametest
