// scripts/setup.sh installing its Debian packages, run against stand-ins for dpkg-query, apt-get,
// sudo and the build tools: what it asks apt-get, as root and through sudo, on a fresh machine and
// on a second run.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/frame/TempFolder.h"

namespace {
using frametest::TempFolder;

const std::vector<std::string> kPackages{"g++",          "cmake",           "ninja-build",     "pkg-config",
                                         "libxml2-dev",  "libgtest-dev",    "libgmock-dev",    "libbenchmark-dev",
                                         "qt6-base-dev", "qt6-qpa-plugins", "fonts-dejavu-core"};

// The stand-ins keep the package database and their log beside themselves. sudo resets the
// environment as Debian's sudo does (env_reset).
const std::pair<const char*, const char*> kStandIns[] = {
    {"dpkg-query",
     "here=$(dirname \"$0\"); p=${!#}\n"
     "if grep -qxF \"$p\" \"$here/installed\"; then printf 'install ok installed'; else\n"
     "  echo \"dpkg-query: no packages found matching $p\" >&2; exit 1; fi\n"},
    {"apt-get",
     "here=$(dirname \"$0\")\n"
     "if [ \"${FAKE_UID:-0}\" != 0 ] && [ -z \"${SUDO_USER:-}\" ]; then echo 'apt-get: are you root?' >&2; exit 100; fi\n"
     "echo \"$1 frontend=${DEBIAN_FRONTEND:-} sudo=${SUDO_USER:+yes}\" >>\"$here/log\"\n"
     "if [ \"$1\" = install ]; then for a in \"$@\"; do case $a in install|-*) ;; *) echo \"$a\" >>\"$here/installed\"; "
     "echo \"  $a\" >>\"$here/log\";; esac; done; fi\n"},
    {"sudo", "exec env -i PATH=\"$PATH\" HOME=/root SUDO_USER=tester \"$@\"\n"},
    {"id", "if [ \"$1\" = -u ]; then echo \"${FAKE_UID:-0}\"; else exec /usr/bin/id \"$@\"; fi\n"},
    {"cmake", "exit 0\n"},
    {"ctest", "exit 0\n"},
};

class SetupScript : public ::testing::Test {
protected:
    SetupScript()
    {
        for (const auto& [name, body] : kStandIns) {
            std::ofstream(folder.File(name)) << "#!/bin/bash\n" << body;
            std::filesystem::permissions(folder.File(name), std::filesystem::perms::owner_all);
        }
        std::ofstream(folder.File("installed")).flush();
        std::ofstream(folder.File("log")).flush();
    }
    void Install(const std::vector<std::string>& packages)
    {
        std::ofstream out(folder.File("installed"), std::ios::app);
        for (const std::string& p : packages) out << p << "\n";
    }
    int Run(int uid)
    {
        const std::string command = "env -u DEBIAN_FRONTEND -u SUDO_USER PATH=" + folder.Path() + ":$PATH FAKE_UID=" + std::to_string(uid) + " bash " +
                                    QUILLON_SOURCE_DIR + "/scripts/setup.sh >" + folder.File("out.txt") + " 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Text(const char* name)
    {
        std::ifstream in(folder.File(name));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    TempFolder folder;
};

struct InstallCase {
    const char* what;
    int uid;
    std::vector<std::string> before;  // installed already
    const char* log;                  // what apt-get was asked, with its environment
};

const InstallCase kInstalls[] = {
    {"a fresh machine, as root", 0, {},
     "update frontend= sudo=\ninstall frontend=noninteractive sudo=\n  g++\n  cmake\n  ninja-build\n  pkg-config\n"
     "  libxml2-dev\n  libgtest-dev\n  libgmock-dev\n  libbenchmark-dev\n  qt6-base-dev\n  qt6-qpa-plugins\n"
     "  fonts-dejavu-core\n"},
    {"a fresh machine, as a user with sudo", 1000, {},
     "update frontend= sudo=yes\ninstall frontend=noninteractive sudo=yes\n  g++\n  cmake\n  ninja-build\n"
     "  pkg-config\n  libxml2-dev\n  libgtest-dev\n  libgmock-dev\n  libbenchmark-dev\n  qt6-base-dev\n"
     "  qt6-qpa-plugins\n  fonts-dejavu-core\n"},
    {"one package missing, through sudo", 1000,
     {"g++", "cmake", "ninja-build", "pkg-config", "libxml2-dev", "libgtest-dev", "libbenchmark-dev", "qt6-base-dev",
      "qt6-qpa-plugins", "fonts-dejavu-core"},
     "update frontend= sudo=yes\ninstall frontend=noninteractive sudo=yes\n  libgmock-dev\n"},
    {"everything there", 0, kPackages, ""},
};

TEST_F(SetupScript, InstallsWhatIsMissingOnceAndNothingOnASecondRun)
{
    for (const InstallCase& c : kInstalls) {
        SCOPED_TRACE(c.what);
        std::ofstream(folder.File("installed"), std::ios::trunc).flush();
        std::ofstream(folder.File("log"), std::ios::trunc).flush();
        Install(c.before);
        ASSERT_EQ(Run(c.uid), 0) << Text("out.txt");
        EXPECT_EQ(Text("log"), c.log);
        ASSERT_EQ(Run(c.uid), 0) << Text("out.txt");
        EXPECT_EQ(Text("log"), c.log) << "the second run installs nothing and updates nothing";
    }
}

}  // namespace
