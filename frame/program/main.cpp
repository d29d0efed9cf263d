// quillon-frame: the frame application's command line.
#include <iostream>
#include <string>
#include <vector>

#include "frame/CommandLine.h"
#include "frame/MainJob.h"
#include "frame/ShownStream.h"
#include "frame/gui/GuiJob.h"
#include "platform/base/VersionResource.h"
#include "platform/win32/FileReplace.h"
#include "platform/win32/SystemInfo.h"

// What a DTM's log names as its frame application.
QUILLON_VERSION_RESOURCE("ProductName\0quillon-frame\0ProductVersion\0" QUILLON_VERSION
                         "\0FileVersion\0" QUILLON_VERSION "\0");

int main(int argc, char** argv)
{
    // A file-size limit fails the job with its reason and account, its own output included.
    IgnoreFileSizeSignal();
    // Every message reaches the terminal with its controls escaped, whoever made it.
    frame::ShownStream out(std::cout);
    frame::ShownStream errors(std::cerr);
    std::cin.tie(&out);
    frame::FrameOptions options;
    try {
        options = frame::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const frame::UsageError& e) {
        errors << "quillon-frame: " << e.what() << "\nTry 'quillon-frame --help'.\n";
        return 2;
    }
    if (options.help) {
        out << frame::UsageText();
        return 0;
    }
    options.terminal = IsStandardOutputTerminal();
    if (options.gui) return frame::RunGuiJob(options, out, errors);
    return frame::RunMainJob(options, out, errors, std::cin);
}
