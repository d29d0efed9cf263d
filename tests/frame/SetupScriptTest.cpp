// scripts/setup.sh installing its Debian packages, run against stand-ins for dpkg-query, apt-get,
// debconf, sudo and the build tools: what it asks apt-get, as root and through sudo, on a fresh
// machine and on a second run, and that no package's question waits for a person.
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

const std::vector<std::string> kPackages{"g++",          "cmake",           "ninja-build",       "pkg-config",
                                         "libxml2-dev",  "libgtest-dev",    "libgmock-dev",      "libbenchmark-dev",
                                         "qt6-base-dev", "qt6-qpa-plugins", "qt6-translations-l10n",
                                         "fonts-dejavu-core", "tshark",     "ccache",            "xvfb",
                                         "xauth",        "xdotool",         "valgrind",          "gdb",
                                         "locales"};

// Every package the script installs but the one named: a machine missing only that one.
std::vector<std::string> AllBut(const std::string& missing)
{
    std::vector<std::string> installed;
    for (const std::string& p : kPackages)
        if (p != missing) installed.push_back(p);
    return installed;
}

// The stand-ins keep the package database, the debconf answers and their log beside themselves.
// sudo resets the environment as Debian's sudo does (env_reset). Installing tshark asks
// wireshark-common's question on the terminal unless the frontend is non-interactive or the
// question was answered beforehand; with no one there to answer, the installation fails.
const std::pair<const char*, const char*> kStandIns[] = {
    {"dpkg-query",
     "here=$(dirname \"$0\"); p=${!#}\n"
     "if grep -qxF \"$p\" \"$here/installed\"; then printf 'install ok installed'; else\n"
     "  echo \"dpkg-query: no packages found matching $p\" >&2; exit 1; fi\n"},
    {"apt-get",
     "here=$(dirname \"$0\")\n"
     "if [ \"${FAKE_UID:-0}\" != 0 ] && [ -z \"${SUDO_USER:-}\" ]; then echo 'apt-get: are you root?' >&2; exit 100; fi\n"
     "echo \"$1 frontend=${DEBIAN_FRONTEND:-} sudo=${SUDO_USER:+yes}\" >>\"$here/log\"\n"
     "if [ \"$1\" = install ] && [[ \" $* \" == *\" tshark \"* ]] && [ \"${DEBIAN_FRONTEND:-}\" != noninteractive ] &&\n"
     "   ! grep -q 'wireshark-common/install-setuid boolean' \"$here/debconf\"; then\n"
     "  echo 'Should non-superusers be able to capture packets? [yes/no]' >&2\n"
     "  read -r answer || { echo '  asked and got no answer' >>\"$here/log\"; exit 1; }\n"
     "fi\n"
     "if [ \"$1\" = install ]; then for a in \"$@\"; do case $a in install|-*) ;; *) echo \"$a\" >>\"$here/installed\"; "
     "echo \"  $a\" >>\"$here/log\";; esac; done; fi\n"},
    {"debconf-set-selections",
     "here=$(dirname \"$0\")\n"
     "if [ \"${FAKE_UID:-0}\" != 0 ] && [ -z \"${SUDO_USER:-}\" ]; then echo 'debconf: not root' >&2; exit 1; fi\n"
     "while read -r line; do echo \"$line\" >>\"$here/debconf\"; echo \"debconf $line sudo=${SUDO_USER:+yes}\" "
     ">>\"$here/log\"; done\n"},
    {"sudo", "exec env -i PATH=\"$PATH\" HOME=/root SUDO_USER=tester \"$@\"\n"},
    {"id", "if [ \"$1\" = -u ]; then echo \"${FAKE_UID:-0}\"; else exec /usr/bin/id \"$@\"; fi\n"},
    {"cmake",
     "echo \"$*\" >>\"$(dirname \"$0\")/cmake-calls\"\n"
     "case \" $* \" in *\" --build \"*) echo '[1/2] Building CXX object frame/Frame.cpp.o';; esac\n"},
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
        std::ofstream(folder.File("debconf")).flush();
    }
    void Install(const std::vector<std::string>& packages)
    {
        std::ofstream out(folder.File("installed"), std::ios::app);
        for (const std::string& p : packages) out << p << "\n";
    }
    // `environment` (as "CI=true") is set for the script; CI is unset otherwise.
    int Run(int uid, const std::string& arguments = "", const std::string& environment = "")
    {
        const std::string command = "env -u DEBIAN_FRONTEND -u SUDO_USER -u CI " + environment +
                                    " PATH=" + folder.Path() + ":$PATH FAKE_UID=" + std::to_string(uid) + " bash " +
                                    QUILLON_SOURCE_DIR + "/scripts/setup.sh " + arguments + " </dev/null >" +
                                    folder.File("out.txt") + " 2>&1";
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
     "update frontend= sudo=\ndebconf wireshark-common wireshark-common/install-setuid boolean false sudo=\n"
     "install frontend=noninteractive sudo=\n  g++\n  cmake\n  ninja-build\n  pkg-config\n"
     "  libxml2-dev\n  libgtest-dev\n  libgmock-dev\n  libbenchmark-dev\n  qt6-base-dev\n"
     "  qt6-qpa-plugins\n  qt6-translations-l10n\n  fonts-dejavu-core\n  tshark\n  ccache\n  xvfb\n  xauth\n"
     "  xdotool\n  valgrind\n  gdb\n  locales\n"},
    {"a fresh machine, as a user with sudo", 1000, {},
     "update frontend= sudo=yes\ndebconf wireshark-common wireshark-common/install-setuid boolean false sudo=yes\n"
     "install frontend=noninteractive sudo=yes\n  g++\n  cmake\n  ninja-build\n"
     "  pkg-config\n  libxml2-dev\n  libgtest-dev\n  libgmock-dev\n  libbenchmark-dev\n  qt6-base-dev\n"
     "  qt6-qpa-plugins\n  qt6-translations-l10n\n  fonts-dejavu-core\n  tshark\n  ccache\n  xvfb\n  xauth\n"
     "  xdotool\n  valgrind\n  gdb\n  locales\n"},
    {"one package missing, through sudo", 1000, AllBut("libgmock-dev"),
     "update frontend= sudo=yes\ninstall frontend=noninteractive sudo=yes\n  libgmock-dev\n"},
    {"only tshark missing, as root", 0, AllBut("tshark"),
     "update frontend= sudo=\ndebconf wireshark-common wireshark-common/install-setuid boolean false sudo=\n"
     "install frontend=noninteractive sudo=\n  tshark\n"},
    {"everything there", 0, kPackages, ""},
};

TEST_F(SetupScript, InstallsWhatIsMissingOnceAndNothingOnASecondRun)
{
    for (const InstallCase& c : kInstalls) {
        SCOPED_TRACE(c.what);
        std::ofstream(folder.File("installed"), std::ios::trunc).flush();
        std::ofstream(folder.File("log"), std::ios::trunc).flush();
        std::ofstream(folder.File("debconf"), std::ios::trunc).flush();
        Install(c.before);
        ASSERT_EQ(Run(c.uid), 0) << Text("out.txt");
        EXPECT_EQ(Text("log"), c.log);
        ASSERT_EQ(Run(c.uid), 0) << Text("out.txt");
        EXPECT_EQ(Text("log"), c.log) << "the second run installs nothing and updates nothing";
    }
}

// A copy of the scripts in a repository of their own, whose build holds the frame program and the
// tests' DTM library in place of the Quillon one; the main job run from `caller` with `options`.
class SetupScriptRun : public SetupScript {
protected:
    SetupScriptRun()
    {
        namespace fs = std::filesystem;
        fs::create_directories(repository + "/scripts");
        fs::create_directories(repository + "/build/frame");
        fs::create_directories(folder.File("caller"));
        for (const char* script : {"setup.sh", "run-main.sh"})
            fs::copy(std::string(QUILLON_SOURCE_DIR) + "/scripts/" + script, repository + "/scripts/" + script);
        fs::create_symlink(QUILLON_FRAME_PATH, repository + "/build/frame/quillon-frame");
        fs::copy(TEST_DTM_PATH, repository + "/build/libQuillon.so");
        Install(kPackages);
    }
    int RunMainJob(const std::string& options = "")
    {
        const std::string command = "cd " + folder.File("caller") + " && PATH=" + folder.Path() + ":$PATH bash " +
                                    repository + "/scripts/setup.sh --run --progid QuillonFrame.TestDtm --project "
                                    "mine.qfp --answer buttonYes " + options + " >" + folder.File("out.txt") +
                                    " 2>&1 </dev/null";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    const std::string repository = folder.File("repository");
};

// The main job builds its own target only, configures a build folder once, and keeps the build's
// lines out of its output.
TEST_F(SetupScriptRun, TheMainJobBuildsOnlyItsTargetQuietlyAndConfiguresOnce)
{
    const std::string build = repository + "/build";
    const std::string buildCall = "--build " + build + " -j ";
    ASSERT_EQ(RunMainJob(), 0) << Text("out.txt");
    std::string calls = Text("cmake-calls");
    EXPECT_EQ(calls.rfind("-S " + repository + " -B " + build + " -G Ninja", 0), 0u) << calls;
    EXPECT_NE(calls.find(buildCall), std::string::npos) << calls;
    EXPECT_NE(calls.find("--target quillon_main_job\n"), std::string::npos) << calls;
    EXPECT_EQ(Text("out.txt").find("Building CXX"), std::string::npos) << Text("out.txt");
    EXPECT_NE(Text("out.txt").find("setup: building the frame"), std::string::npos) << Text("out.txt");
    EXPECT_NE(Text("out.txt").find("done"), std::string::npos) << Text("out.txt");

    // A configured folder: the build only.
    std::ofstream(build + "/build.ninja").flush();
    std::ofstream(folder.File("cmake-calls"), std::ios::trunc).flush();
    ASSERT_EQ(RunMainJob("--quiet"), 0) << Text("out.txt");
    calls = Text("cmake-calls");
    EXPECT_EQ(calls.rfind(buildCall, 0), 0u) << calls;
    EXPECT_EQ(calls.find("-S "), std::string::npos) << calls;
    EXPECT_EQ(Text("out.txt").find("setup:"), std::string::npos) << "--quiet: " << Text("out.txt");
    EXPECT_EQ(Text("out.txt").find("Building CXX"), std::string::npos) << Text("out.txt");
}

TEST_F(SetupScriptRun, TheMainJobTakesRelativePathsFromTheCallersFolder)
{
    namespace fs = std::filesystem;
    ASSERT_EQ(RunMainJob(), 0) << Text("out.txt");
    EXPECT_TRUE(fs::exists(folder.File("caller/mine.qfp"))) << Text("out.txt");
    EXPECT_FALSE(fs::exists(repository + "/mine.qfp"));
    EXPECT_NE(Text("out.txt").find("project saved: " + folder.File("caller/mine.qfp")), std::string::npos)
        << Text("out.txt");
}

// The build's main-job folder holds the registry and the project only where the command line names
// none: given both, the job writes nothing into the build, so a read-only build runs it too.
TEST_F(SetupScriptRun, TheMainJobWritesIntoTheBuildOnlyWhatTheCommandLineLeavesToIt)
{
    namespace fs = std::filesystem;
    struct Case {
        const char* options;
        bool buildRegistry;
    };
    for (const Case& c : {Case{"--registry mine.reg --project=mine.qfp", false}, Case{"--project mine.qfp", true}}) {
        fs::remove_all(repository + "/build/main-job");
        const std::string command = "cd " + folder.File("caller") + " && bash " + repository + "/scripts/run-main.sh " +
                                    repository + "/build --progid QuillonFrame.TestDtm --answer buttonYes " +
                                    c.options + " >" + folder.File("out.txt") + " 2>&1 </dev/null";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.options << "\n" << Text("out.txt");
        EXPECT_TRUE(fs::exists(folder.File("caller/mine.qfp"))) << c.options;
        EXPECT_EQ(fs::exists(repository + "/build/main-job"), c.buildRegistry) << c.options;
        EXPECT_EQ(fs::exists(repository + "/build/main-job/classes.reg"), c.buildRegistry) << c.options;
        EXPECT_FALSE(fs::exists(repository + "/build/main-job/quillon.qfp")) << c.options;
    }
    EXPECT_TRUE(fs::exists(folder.File("caller/mine.reg")));
}

// Only the fuzz build needs clang and its runtime (libFuzzer). The run names a target that is not
// built, so it ends before any fuzzing.
TEST_F(SetupScript, OnlyTheFuzzModeInstallsClang)
{
    Install(kPackages);
    Run(0, "--fuzz 1 no-such-target");
    EXPECT_EQ(Text("log"),
              "update frontend= sudo=\ninstall frontend=noninteractive sudo=\n  clang\n  libclang-rt-14-dev\n");
    std::ofstream(folder.File("log"), std::ios::trunc).flush();
    Run(0, "--fuzz 1 no-such-target");
    EXPECT_EQ(Text("log"), "") << "a second run installs nothing";
    EXPECT_NE(Text("out.txt").find("no target no-such-target"), std::string::npos) << Text("out.txt");
}

TEST_F(SetupScript, OnlyCIsBuildTreatsWarningsAsErrors)
{
    Install(kPackages);
    const struct {
        const char* environment;
        const char* option;
    } cases[] = {
        {"", "-DQUILLON_WERROR=OFF"}, {"CI=true", "-DQUILLON_WERROR=ON"}, {"CI=false", "-DQUILLON_WERROR=OFF"}};
    for (const auto& c : cases) {
        std::ofstream(folder.File("cmake-calls"), std::ios::trunc).flush();
        ASSERT_EQ(Run(0, "", c.environment), 0) << Text("out.txt");
        const std::string calls = Text("cmake-calls");
        EXPECT_NE(calls.find(c.option), std::string::npos) << c.environment << ": " << calls;
    }
}

TEST_F(SetupScript, HelpPrintsTheUsageAndNothingElse)
{
    ASSERT_EQ(Run(0, "--help"), 0) << Text("out.txt");
    const std::string help = Text("out.txt");
    EXPECT_EQ(help.rfind("One command for a fresh Debian 12 machine", 0), 0u) << help;
    EXPECT_NE(help.find("scripts/setup.sh --release"), std::string::npos) << help;
    EXPECT_EQ(help.find('#'), std::string::npos) << help;
    EXPECT_EQ(help.find("set -"), std::string::npos) << help;
    EXPECT_EQ(Text("log"), "") << "help installs nothing";
}

// The check above has teeth: an installation of tshark that nothing answers for waits for a
// person, who is not there.
TEST_F(SetupScript, TheStandInAsksWhenNothingAnswersForAPerson)
{
    const std::string command = "env -u DEBIAN_FRONTEND PATH=" + folder.Path() + ":$PATH FAKE_UID=0 " +
                                folder.File("apt-get") + " install -y tshark </dev/null >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    EXPECT_NE(Text("log").find("asked and got no answer"), std::string::npos) << Text("log");
    EXPECT_EQ(Text("installed"), "");
}

}  // namespace
