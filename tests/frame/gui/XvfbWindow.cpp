#include "tests/frame/gui/XvfbWindow.h"

#include <cstdlib>

namespace frametest {

std::string WhyNoXvfbWindow()
{
#if defined(__SANITIZE_THREAD__)
    // The X libraries under the toolkit are not instrumented: their locks, taken and let go across
    // the toolkit's reader thread and the window's, make reports of their own under this runtime.
    return "the X libraries' own locks report under ThreadSanitizer";
#else
    if (std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xauth >/dev/null 2>&1 && "
                    "command -v xdotool >/dev/null 2>&1") != 0)
        return "xvfb-run, xauth or xdotool is missing (scripts/setup.sh installs xvfb, xauth and xdotool)";
    return {};
#endif
}

std::string XvfbOnlineStart(const TempFolder& folder, const std::string& program, const std::string& environment)
{
    // On a real display the toolkit talks to D-Bus, whose library keeps an allocation until the
    // process ends; the leak check of sanitizer builds leaves that library alone.
    WriteFile(folder.File("lsan.supp"), "leak:libdbus-1.so\n");
    const std::string frame = "env -u QT_QPA_PLATFORM " + environment + (environment.empty() ? "" : " ") +
                              "LSAN_OPTIONS=suppressions=" + folder.File("lsan.supp") + ":print_suppressions=0 " +
                              program + " --registry " + folder.File("classes.reg") + " --project " +
                              folder.File("plant.qfp") + " --register " + QUILLON_LIBRARY_PATH + " --register " +
                              QUILLON_ONLINE_PATH + " --register " + QUILLON_OFFLINE_PATH + " --gui --wire-time";
    return "out=" + folder.File("out.txt") + "\n" + frame +
           " >\"$out\" 2>&1 </dev/null &\n"
           "frame=$!\n"
           "said() {\n"
           "  tries=0\n"
           "  while ! tail -n +$((${2:-0} + 1)) \"$out\" | grep -q -F -- \"$1\"; do\n"
           "    kill -0 $frame 2>/dev/null || return 1\n"
           "    tries=$((tries + 1)); [ $tries -gt 1200 ] && return 1\n"
           "    sleep 0.05\n"
           "  done\n"
           "}\n"
           "said \"the frame's window is open\" &&\n"
           "xdotool key Down && said 'LockDataSet QUILLON-1 (granted)' &&\n"
           "xdotool key F6 Down && said 'OnApplicationClosed gui-QUILLON-1-2-'";
}

std::string RunOnXvfb(const TempFolder& folder, const std::string& script)
{
    WriteFile(folder.File("type.sh"), script);
    const std::string command = "xvfb-run -a -s '-screen 0 1600x1000x24' sh " + folder.File("type.sh") + " >" +
                                folder.File("xvfb.txt") + " 2>&1 </dev/null";
    std::system(command.c_str());
    return FileText(folder.File("out.txt"));
}

}  // namespace frametest
