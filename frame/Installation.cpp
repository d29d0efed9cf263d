#include "frame/Installation.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "frame/FrameError.h"
#include "frame/HartDocuments.h"
#include "frame/MessagePump.h"
#include "frame/PathText.h"
#include "frame/Text.h"
#include "platform/com/Bstr.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Module.h"
#include "platform/win32/FileReplace.h"
#include "platform/win32/Library.h"
#include "platform/win32/LibraryFile.h"
#include "platform/win32/PathWalk.h"
#include "platform/win32/Win32.h"

namespace frame {

namespace {

std::wstring Wide(const std::string& text) { return Utf8ToWide(text); }

// A path the platform is given as wide text must come back as the same bytes.
const std::string& RequireText(const std::string& what, const std::string& path)
{
    if (const std::string refusal = PathTextRefusal(what, path); !refusal.empty()) throw FrameError(refusal);
    return path;
}

}  // namespace

FrameHost::Settings HostSettingsOf(const FrameOptions& options, const SchemaPlace& schemas)
{
    FrameHost::Settings settings;
    settings.schemaFolder = Wide(schemas.path);
    settings.timeout = options.timeout;
    settings.channel.wireTime = options.wireTime;
    settings.channel.noAnswerTimeout = options.noAnswerTimeout;
    settings.channel.closeTimeout = options.timeout;
    settings.channel.fdt121 = options.fdtVersion == "1.2.1";
    settings.channel.schemas = LoadSchemaFolder(schemas.path, schemas.shown);
    return settings;
}

std::string RegistryFile(const FrameOptions& options)
{
    if (options.registryFile.empty()) {
        // The place and the reason come from one judgement: a place swapped meanwhile never leaves
        // a refusal without its reason.
        std::string why;
        const std::string location = quillon::com::registry::Location(why);
        if (location.empty()) throw FrameError(why + " (--registry FILE names one)");
        return RequireText("the class registry", location);
    }
    // The kernel says which file the path names; the registry reads and writes that one. A missing
    // folder is refused as for every file the frame writes.
    const FileTarget target = FindFileTarget(options.registryFile);
    if (target.folderMissing && target.folderError == ENOENT)
        throw FrameError("cannot create " + PrintableText(target.path) + ": the folder " +
                         PrintableText(target.folder) + " does not exist");
    if (target.folderMissing)
        throw FrameError("cannot use " + PrintableText(target.path) + ": " + WhyNotReplaceable(target));
    std::error_code ignored;
    // The job hands the registry on in its environment, as wide text.
    return RequireText("--registry", std::filesystem::absolute(options.registryFile, ignored).string());
}

std::string InUseNote(const std::string& what, const std::string& holder, std::chrono::milliseconds wait)
{
    return what + " is in use by " + (holder.empty() ? std::string("another job") : ControlsEscaped(holder)) +
           "; waiting up to " + std::to_string(wait.count()) + " ms";
}

std::string StaleLockNote(const std::string& what, const std::string& holder)
{
    // The lock's note is read escaped (FileLock): escaped again, a backslash would show twice.
    return what + "'s lock was left by " + ControlsEscaped(holder) +
           ", which ended without letting go: a stale lock, taken over";
}

RegistryWait::RegistryWait(const FrameOptions& options, const std::string& holder,
                           const std::function<void(const std::string&)>& note)
{
    quillon::com::registry::LockWait lockWait;
    lockWait.wait = options.projectWait;
    lockWait.holder = holder;
    lockWait.waiting = [note, wait = options.projectWait](const std::string& other) {
        note(InUseNote("the class registry", other, wait));
    };
    // A stale lock another user's folder keeps is met at every change of the job: said once.
    lockWait.stale = [note, told = std::make_shared<std::string>()](const std::string& other) {
        if (*told == other) return;
        *told = other;
        note(StaleLockNote("the class registry", other));
    };
    lockWait.stopped = [] { return AnyWaitsInterrupted(); };
    quillon::com::registry::SetLockWait(std::move(lockWait));
}

// The notes go with the job that hears them.
RegistryWait::~RegistryWait() { quillon::com::registry::SetLockWait({}); }

namespace {
// The FDT schemas a frame offers its DTMs (the same names in both versions): a DTM validates the
// frame's documents and its own against them and cannot tell the frame which one it missed.
constexpr const char* kFdtSchemas[] = {
    "DTMAuditTrailSchema.xml",        "DTMDeviceListSchema.xml",     "DTMDocumentationSchema.xml",
    "DTMFunctionCallSchema.xml",      "DTMFunctionsSchema.xml",      "DTMInformationSchema.xml",
    "DTMParameterSchema.xml",         "DTMProtocolsSchema.xml",      "DTMStateSchema.xml",
    "DTMTopologyScanSchema.xml",      "FDTApplicationIdSchema.xml",  "FDTBasicChannelParameterSchema.xml",
    "FDTConnectResponseSchema.xml",   "FDTDataTypesSchema.xml",      "FDTFailSafeDataSchema.xml",
    "FDTHARTCommunicationSchema.xml", "FDTOperationPhaseSchema.xml", "FDTUserInformationSchema.xml",
    "FDTUserMessageSchema.xml"};

// The folder the walk opened, read through its descriptor: a link or a folder swapped under its
// name since is never the one read.
SchemaPlace Complete(const SharedFolder& folder)
{
    // The DTMs keep the path they are told: the folder stays open while the process lives.
    SchemaPlace place{ThroughKeptDescriptor(folder) + "/", KernelNameOf(folder->Get()) + "/"};
    // The DTMs are told the folder as wide text.
    RequireText("the schema folder", place.shown);
    std::string missing;
    for (const char* schema : kFdtSchemas)
        if (FindFileTarget(schema, folder).kind != FileKind::Regular)
            missing += (missing.empty() ? "" : ", ") + std::string(schema);
    if (!missing.empty()) throw FrameError("the schema folder " + PrintableText(place.shown) + " lacks " + missing);
    return place;
}
}  // namespace

namespace {
#ifndef QUILLON_FRAME_DATA_FROM_PROGRAM
#define QUILLON_FRAME_DATA_FROM_PROGRAM "../share/quillon-frame"
#endif
// The frame's data folder of an installation, found from the program's own folder.
std::filesystem::path InstalledDataFolder()
{
    const std::filesystem::path program = WideToUtf8(ModulePathOf(nullptr));
    // A program whose path is no text has no folder here: none is looked for beside it.
    if (program.empty()) return {};
    return (program.parent_path() / QUILLON_FRAME_DATA_FROM_PROGRAM).lexically_normal();
}

// Whether a class of the registry is served by the library at `path` (the kernel's name of it).
bool Registered(const std::string& path)
{
    namespace registry = quillon::com::registry;
    for (const std::wstring& clsid : registry::SubKeys(L"CLSID")) {
        std::wstring module;
        if (SUCCEEDED(registry::GetValue(L"CLSID\\" + clsid + L"\\InprocServer32", L"", module)) &&
            WideToUtf8(module) == path)
            return true;
    }
    return false;
}
}  // namespace

namespace {
// Registers the library the walk opened: the kernel's own name of it is what the registry holds,
// as text. A name the registry's text would change names another file (one another user may have
// made, whose code would run in every later job): refused, nothing loaded.
std::string Register(LibraryFile& library, const std::string& path)
{
    if (!library.Why().empty()) throw FrameError("cannot load the library " + PrintableText(path) + ": " + library.Why());
    const std::string& file = library.File();
    if (const std::string reason = UntextualReason(file); !reason.empty())
        throw FrameError("cannot register the library " + PrintableText(path) + ": it is the file " +
                         PrintableText(file) + ", whose " + reason +
                         "; the class registry holds paths as text, in which it would name another file, so it "
                         "is neither loaded nor registered");
    std::string why;
    const auto module = static_cast<HMODULE>(library.Load(why));
    if (!module) throw FrameError("cannot load the library " + PrintableText(file) + ": " + why);
    using RegisterServer = HRESULT (*)();
    auto registerServer = reinterpret_cast<RegisterServer>(GetProcAddress(module, "DllRegisterServer"));
    if (!registerServer) throw FrameError(PrintableText(file) + " has no DllRegisterServer");
    // The library registers the path the loader found it at: only the file checked above, never
    // one that took its place meanwhile, is registered.
    const std::string loaded = WideToUtf8(ModulePathOf(reinterpret_cast<const void*>(registerServer)));
    if (loaded != file)
        throw FrameError("the library " + PrintableText(file) + " was loaded as " + PrintableText(loaded) +
                         ", another file: it is not registered");
    // The library stays loaded: the frame creates its objects next.
    ThrowIfFailed(registerServer(), "DllRegisterServer of " + PrintableText(file));
    return file;
}
}  // namespace

std::vector<std::string> RegisterInstalledLibraries()
{
    const std::filesystem::path data = InstalledDataFolder();
    if (data.empty()) return {};
    std::ifstream list(data / "registered-libraries");
    std::vector<std::string> registered;
    std::string line;
    while (std::getline(list, line)) {
        if (line.empty()) continue;
        const std::string listed = (data / line).string();
        LibraryFile library(listed);
        const std::string named = PrintableText((data / "registered-libraries").string());
        if (library.Missing())
            throw FrameError("the installation lacks " + PrintableText(listed) + ", which " + named +
                             " names: " + library.Why());
        // A library that is there but may not be loaded is named with what is wrong.
        if (!library.Why().empty())
            throw FrameError("cannot load the installed library " + PrintableText(listed) + ", which " + named +
                             " names: " + library.Why());
        // The registry names a library as the kernel names it (RegisterLibrary).
        if (Registered(library.File())) continue;
        registered.push_back(Register(library, listed));
    }
    return registered;
}

SchemaPlace SchemaFolder(const FrameOptions& options)
{
    if (!options.schemaFolder.empty()) {
        // Walked once, each link judged; what the frame and its DTMs read is read through that walk.
        const FolderWalk walk = WalkToFolder(options.schemaFolder);
        if (!walk.folder) throw FrameError("no schema folder " + PrintableText(options.schemaFolder) + ": " + walk.why);
        return Complete(walk.folder);
    }
    const std::filesystem::path program = WideToUtf8(ModulePathOf(nullptr));
    const std::string version = "FDT" + options.fdtVersion;
    if (program.empty())
        throw FrameError("no " + version + " schema folder: the program's own path is not UTF-8 text (--schemas "
                         "FOLDER names one)");
    for (const std::filesystem::path& candidate :
         {program.parent_path() / "schemas" / version, InstalledDataFolder() / "schemas" / version}) {
        const std::string path = candidate.lexically_normal().string();
        const FolderWalk walk = WalkToFolder(path);
        if (walk.folder) return Complete(walk.folder);
        if (walk.error != ENOENT)
            throw FrameError("no schema folder " + PrintableText(path) + ": " + walk.why + " (--schemas FOLDER names one)");
    }
    throw FrameError("no " + version + " schema folder beside " + PrintableText(program.string()) +
                     " (--schemas FOLDER names one)");
}

std::string RegisterLibrary(const std::string& path)
{
    LibraryFile library(path);
    return Register(library, path);
}

}  // namespace frame
