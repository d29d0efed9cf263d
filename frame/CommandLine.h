// The command line of quillon-frame: its options, their defaults and the help text.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "frame/FrameError.h"

namespace frame {

// A command line that cannot be run (exit code 2).
class UsageError : public FrameError {
public:
    using FrameError::FrameError;
};

// How far the main job takes the DTM, in this order; every stage includes the ones before it.
enum class JobStage { Class, Create, Environment, DeviceType, Config, Communication, Project };
// The stages by their command-line names: "class", "create", "environment", ... "project".
const std::vector<std::pair<std::string, JobStage>>& JobStages();

struct FrameOptions {
    bool help = false;
    std::vector<std::string> registerLibraries;  // libraries to register before the run, in order
    std::string registryFile;     // empty: $QUILLON_CLASS_REGISTRY, else the frame's own
    std::string progId = "Quillon.DTMCore";
    std::string tag = "QUILLON-1";
    std::string projectFile = "quillon.qfp";
    std::chrono::milliseconds projectWait{30000};  // for a project another job holds
    std::string schemaFolder;  // empty: the folder of the FDT version beside the program
    std::string fdtVersion = "1.2.1";
    std::vector<std::string> dialogAnswers;  // buttons for the user dialogs, in order
    bool askDialogs = false;
    int shortAddress = 0;
    int deviceType = -1;  // the simulated device's expanded device type; -1: its own
    // Commands the simulated device refuses, each with its response code: command, code.
    std::vector<std::pair<int, int>> deviceFaults;
    bool wireTime = false;
    std::chrono::milliseconds timeout{10000};
    std::chrono::milliseconds noAnswerTimeout{1000};
    std::chrono::milliseconds jobTimeout{300000};
    std::string userLevel = "planningEngineer";
    std::string language;  // "en" or "de" for the DTM's texts; empty: the environment's locale
    JobStage until = JobStage::Project;
    bool quiet = false;
    // After IDtm::SetCommunication, wait (up to the timeout) until the DTM has gone online.
    bool waitOnline = false;
    bool upload = false;            // the data set from the device once online
    bool download = false;          // the data set to the device after any upload
    bool cancelTransfers = false;   // each transfer cancelled once before it runs whole
    std::vector<long> documentation;  // functions whose documentation is asked for once configured
    // Parameters to change, by name, in the order given; "tag" goes through the DTM's parameter
    // document.
    std::vector<std::pair<std::string, std::string>> changes;
    // Device methods run once online (after the transfers), by name, each page answered with OK.
    std::vector<std::string> methods;
    // Write the --documentation document to this file (one function only).
    std::string documentationOutput;
    // List the DTM's parameters and device methods.
    bool list = false;
    // The user's day: online, upload, the parameters, the changes, download, the device read
    // back, a function's documentation and the reloaded data set compared; each step the DTM
    // offers no interface for is said and left out.
    bool day = false;
    // Instead of the job: a window that lists the DTM's user-interface functions and opens their
    // controls; with a screenshot folder, each control is opened in turn, written as PNG there,
    // and the program ends.
    bool gui = false;
    std::string screenshotFolder;
    // Not an option: whether the output is a terminal, where progress is a bar redrawn in place.
    bool terminal = false;
};

// The buttons a user dialog may be answered with.
const std::vector<std::string>& DialogButtons();
// The user levels of the frame's user information.
const std::vector<std::string>& UserLevels();

// The language the frame tells its DTMs (IDtm::SetLanguage): the option, else the environment's.
std::string ChosenLanguage(const FrameOptions& options);
// "de" when the locale asks for German, else "en": the first of LC_ALL, LC_MESSAGES and LANG that
// is set, with LANGUAGE's first entry before it unless that locale is C or POSIX, as gettext
// reads them. `variable` gives an environment variable's value, empty when unset.
std::string LanguageOfLocale(const std::function<std::string(const char*)>& variable);
// The Windows language identifier of "en" (1033) or "de" (1031).
long LanguageId(const std::string& language);

// A FrameError when the --set changes of `waiting` would wait in the offline data set for a later
// download while --until stops the job before the project that keeps them is saved.
void RefuseWaitingBeyondTheStage(const FrameOptions& options, const std::vector<std::string>& waiting);

// Options of "--name value" or "--name=value" form; UsageError for anything else. Options that
// cannot go together are refused: a job step --gui or --until would leave undone, two faults for
// one command.
FrameOptions ParseCommandLine(const std::vector<std::string>& arguments);
std::string UsageText();

}  // namespace frame
