// Where the frame finds what it works with: its class registry, the FDT schemas it offers its
// DTMs, and the DTM and control libraries it registers (those of the command line and, in an
// installation, those the installation lists).
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "frame/CommandLine.h"
#include "frame/FrameHost.h"

namespace frame {

// The class registry the frame uses: the option (absolute; a missing folder is a FrameError), else
// the platform's own ($QUILLON_CLASS_REGISTRY, else quillon/classes.reg in the user's
// configuration folder).
std::string RegistryFile(const FrameOptions& options);
// What a job notes of a lock on `what` ("the project", "the class registry"): that another job
// (`holder`, as its lock file names it) holds it and this job waits, or that this job took over a
// lock `holder` left when it ended without letting go.
std::string InUseNote(const std::string& what, const std::string& holder, std::chrono::milliseconds wait);
std::string StaleLockNote(const std::string& what, const std::string& holder);
// While it lives, a change of the class registry waits for another job's as for a held project: at
// most --project-wait, then it fails naming the holder; this job is named to the others as
// `holder`. `note` hears when a wait begins and when a stale lock is taken over.
class RegistryWait {
public:
    RegistryWait(const FrameOptions& options, const std::string& holder,
                 const std::function<void(const std::string&)>& note);
    ~RegistryWait();
    RegistryWait(const RegistryWait&) = delete;
    RegistryWait& operator=(const RegistryWait&) = delete;
};
// The FDT schema folder as the walk opened it: `path` leads through that descriptor, which stays
// open while the process lives, so that what the frame and its DTMs read is read in the folder
// judged, whatever is swapped under its name later; `shown` is the kernel's name of it. Both end
// with "/".
struct SchemaPlace {
    std::string path;
    std::string shown;
};
// The option, else schemas/FDT<version> beside the program, else in the share/quillon-frame folder
// of its installation, each walked once as every path the frame uses is (a link another user put
// in a sticky folder on the way is refused with the rule). FrameError when none is there.
SchemaPlace SchemaFolder(const FrameOptions& options);
// Loads the DTM library (walked and opened as LibraryFile does: refused before any of its code
// runs) and calls its DllRegisterServer; the library's absolute path.
std::string RegisterLibrary(const std::string& path);
// In an installation: registers each DTM and control library the installation lists that no
// class of the registry names yet (the frame's first use); the libraries registered. Nothing
// outside an installation. FrameError for a listed library that is missing.
std::vector<std::string> RegisterInstalledLibraries();

// The frame's settings from the options, with the schema folder found.
FrameHost::Settings HostSettingsOf(const FrameOptions& options, const SchemaPlace& schemas);

}  // namespace frame
