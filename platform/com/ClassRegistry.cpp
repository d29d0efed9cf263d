#include "platform/com/ClassRegistry.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <limits>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/base/PrintableText.h"
#include "platform/com/Bstr.h"
#include "platform/com/ClassObjectTable.h"
#include "platform/com/ComError.h"
#include "platform/com/Guid.h"
#include "platform/win32/FileLock.h"
#include "platform/win32/FileReplace.h"
#include "platform/win32/FileStamp.h"
#include "platform/win32/LibraryFile.h"
#include "platform/win32/OwnWay.h"
#include "platform/win32/PathWalk.h"
#include "platform/win32/SystemInfo.h"

namespace quillon::com::registry {
namespace {

// Key names compare without case, as the registry's do; the stored spelling is the first one written.
struct NoCase {
    bool operator()(const std::wstring& a, const std::wstring& b) const
    {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](wchar_t x, wchar_t y) {
            return std::towlower(x) < std::towlower(y);
        });
    }
};

struct Key {
    std::map<std::wstring, std::wstring, NoCase> values;
    std::map<std::wstring, Key, NoCase> subKeys;
};

std::vector<std::wstring> SplitPath(const std::wstring& path)
{
    std::vector<std::wstring> parts;
    std::wstring part;
    for (wchar_t c : path) {
        if (c == L'\\') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

Key* Find(Key& root, const std::wstring& path, bool create)
{
    Key* key = &root;
    for (const std::wstring& part : SplitPath(path)) {
        auto it = key->subKeys.find(part);
        if (it == key->subKeys.end()) {
            if (!create) return nullptr;
            it = key->subKeys.emplace(part, Key{}).first;
        }
        key = &it->second;
    }
    return key;
}

// ---- file form: [path] lines followed by name=value lines; "@" is the default value ----

std::wstring Escape(const std::wstring& s, bool isName)
{
    std::wstring out;
    for (wchar_t c : s) {
        if (c == L'\\') out += L"\\\\";
        else if (c == L'\n') out += L"\\n";
        else if (c == L'\r') out += L"\\r";
        else if (isName && c == L'=') out += L"\\e";
        else if (isName && c == L'@') out += L"\\a";
        else out.push_back(c);
    }
    return out;
}

std::wstring Unescape(const std::wstring& s)
{
    std::wstring out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != L'\\' || i + 1 == s.size()) {
            out.push_back(s[i]);
            continue;
        }
        wchar_t c = s[++i];
        out.push_back(c == L'n' ? L'\n' : c == L'r' ? L'\r' : c == L'e' ? L'=' : c == L'a' ? L'@' : c);
    }
    return out;
}

void WriteKey(std::wostringstream& out, const Key& key, const std::wstring& path)
{
    if (!path.empty()) {
        out << L'[' << Escape(path, false) << L"]\n";
        for (const auto& [name, value] : key.values)
            out << (name.empty() ? L"@" : Escape(name, true)) << L'=' << Escape(value, false) << L'\n';
    }
    for (const auto& [name, sub] : key.subKeys) WriteKey(out, sub, path.empty() ? name : path + L'\\' + name);
}

// The registry's callers learn the cause (path, line, system error) beside the HRESULT.
HRESULT Fail(HRESULT hr, const std::wstring& text) { return FailWithErrorInfo(hr, L"class registry", text); }

// Why one line cannot be read; empty when it reads. `current` is the key the line's values go to.
std::wstring ParseLine(Key& root, Key*& current, const std::string& bytes)
{
    // An entry is a library's path among others: text that comes back as the same bytes, without
    // a NUL, which would end the path the system gets.
    if (FirstUntextualByte(bytes) != std::string::npos) return L"the line is not UTF-8 text";
    const std::wstring line = Utf8ToWide(bytes);
    if (line.front() == L'[' && line.back() == L']') {
        const std::wstring path = Unescape(line.substr(1, line.size() - 2));
        if (SplitPath(path).empty()) return L"the line names no key";
        current = Find(root, path, true);
        return {};
    }
    std::size_t eq = std::wstring::npos;
    for (std::size_t i = 0; i < line.size() && eq == std::wstring::npos; ++i) {
        if (line[i] == L'\\') ++i;
        else if (line[i] == L'=') eq = i;
    }
    if (eq == std::wstring::npos) return L"the line is neither [key] nor name=value";
    if (!current) return L"the line gives a value before any [key]";
    std::wstring name = line.substr(0, eq);
    current->values[name == L"@" ? L"" : Unescape(name)] = Unescape(line.substr(eq + 1));
    return {};
}

// The registry in the file's text; REGDB_E_READREGDB naming the file and the first line that
// cannot be read, so that no change is ever written over a file the registry does not understand.
HRESULT Parse(const std::string& path, const std::string& bytes, Key& root)
{
    Key* current = nullptr;
    std::size_t number = 0;
    for (std::size_t start = 0; start < bytes.size();) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        start = end + 1;
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (std::wstring why = ParseLine(root, current, line); !why.empty())
            return Fail(REGDB_E_READREGDB, L"the class registry " + Utf8ToWide(PrintableText(path)) +
                                               L" cannot be read at line " + std::to_wstring(number) + L": " + why);
    }
    return S_OK;
}

// The one reader of the registry file: a missing file is an empty registry; a file that cannot be
// read or parsed is REGDB_E_READREGDB with error information that names it and the cause. The file
// is read in the folder `target` found, as it is written and locked there.
HRESULT ReadRegistryTarget(const std::string& path, const FileTarget& target, Key& root)
{
    root = Key{};
    // A pipe or a device would hold the reader, or give what no registry is: only a file is read.
    const bool unreachable = target.endsInSlash || (target.folderMissing && target.folderError != ENOENT) ||
                             target.lookError != 0 || !target.unfollowedLink.empty();
    if (!unreachable && target.kind == FileKind::Missing) return S_OK;
    if (unreachable || target.kind != FileKind::Regular)
        return Fail(REGDB_E_READREGDB, L"cannot read the class registry " + Utf8ToWide(PrintableText(path)) + L": " +
                                           Utf8ToWide(WhyNotReplaceable(target)));
    std::string bytes;
    const FileTarget now = AsItIsNow(target);
    if (!now.exists) return S_OK;
    if (const std::string why = ReadWholeFile(now, std::numeric_limits<std::uint64_t>::max(), bytes); !why.empty())
        return Fail(REGDB_E_READREGDB,
                    L"cannot read the class registry " + Utf8ToWide(PrintableText(path)) + L": " + Utf8ToWide(why));
    return Parse(path, bytes, root);
}

// Writes the registry as every file is written (ReplaceFileContents); REGDB_E_WRITEREGDB with the
// cause as error information when that fails, the file then as it was.
HRESULT WriteRegistryFile(const std::string& path, const FileTarget& target, const Key& root)
{
    std::wostringstream out;
    WriteKey(out, root, L"");
    const std::string bytes = WideToUtf8(out.str());
    const std::string why =
        ReplaceFileContents(target, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (why.empty()) return S_OK;
    return Fail(REGDB_E_WRITEREGDB,
                L"cannot write the class registry " + Utf8ToWide(PrintableText(path)) + L": " + Utf8ToWide(why));
}

// The registry as one walk found it: read, locked and written through what that walk opened.
// `file` names it for the user; `why` says why there is none (empty when there is one).
struct Place {
    std::string file;
    FileTarget target;
    std::string why;
};

// An environment folder only when absolute: a relative value would name a folder of wherever the
// job runs, which the XDG convention says to ignore; an empty one is unset.
std::string AbsoluteVariable(const char* name)
{
    const char* value = std::getenv(name);
    if (!value || value[0] != '/') return {};
    std::string folder = value;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

bool IsRoot(const SharedFolder& folder)
{
    struct stat info {};
    struct stat root {};
    return ::fstat(folder->Get(), &info) == 0 && ::stat("/", &root) == 0 && info.st_dev == root.st_dev &&
           info.st_ino == root.st_ino;
}

// A place whose folder is not there yet: an empty registry to a reader, and one the writer refuses
// naming the missing folder (only the registry's own folders are made).
FileTarget NotThere(const std::string& file)
{
    FileTarget target;
    target.path = file;
    target.folder = std::filesystem::path(file).parent_path().string();
    target.folderMissing = true;
    target.folderError = ENOENT;
    return target;
}

// A link on the way to the home or the configuration folder is followed only where no other user
// could change where it leads: it must be this user's or root's, in a folder that is this user's
// or root's and that no one else may write (a sticky one all may write may hold it), as every
// folder of that way must be. Another user's link could lead the next walk to another place.
std::string NotOwnLink(int folder, const struct stat& link)
{
    if (link.st_uid != ::geteuid() && link.st_uid != 0)
        return "a symbolic link of " + UserNameOf(link.st_uid) +
               "; the way to the user's own configuration follows a link only when it is the user's or root's";
    struct stat holder {};
    if (::fstat(folder, &holder) != 0) return "a symbolic link whose folder cannot be looked at";
    if (std::string why = NotOwn({folder, {}}, holder, PrintableText(KernelNameOf(folder)), true); !why.empty())
        return "a symbolic link in a folder where another user could replace it: " + why;
    return {};
}

// The folder `name` below `folder`, walked from it (a link judged as every link is), made for this
// user alone where it is missing and `make` asks for it; null with why, or with `missing` set.
// A folder is made only once its way is judged: a job refused leaves no empty folder behind.
SharedFolder FolderBelow(const SharedFolder& folder, const std::string& name, bool make, bool& missing,
                         std::string& why)
{
    FolderWalk walk = WalkToFolder(name, folder->Get(), NotOwnLink);
    if (walk.folder) return walk.folder;
    missing = walk.error == ENOENT && !make;
    if (walk.error != ENOENT || missing) {
        why = walk.why;
        return nullptr;
    }
    if (why = NotOwnWay(folder, true); !why.empty()) return nullptr;
    return MakeFolderIn(folder, name, why, 0700);
}

// The home or configuration folder `base`, walked from the root, made as FolderBelow makes one.
SharedFolder BaseFolder(const std::string& base, bool make, bool& missing, std::string& why)
{
    const std::filesystem::path path(base);
    if (!path.has_filename()) {
        FolderWalk walk = WalkToFolder(base, AT_FDCWD, NotOwnLink);
        why = walk.why;
        return walk.folder;
    }
    const FolderWalk parent = WalkToFolder(path.parent_path().string(), AT_FDCWD, NotOwnLink);
    missing = !parent.folder && parent.error == ENOENT;
    if (parent.folder) return FolderBelow(parent.folder, path.filename().string(), make, missing, why);
    why = parent.why;
    return nullptr;
}

// The registry's default place, refused where another user could have put a registry there that
// names the libraries every later job of this user loads. Walked once from the root: the home (or
// the configuration folder) with every folder above it, each folder below it and the file must be
// this user's (or root's) and writable by no one else, as a secure shell judges a key file's way; a
// folder above the home may be a sticky one all may write. `make` makes the missing folders below
// the home (and the configuration folder XDG_CONFIG_HOME names itself), for this user alone.
Place DefaultPlace(bool make)
{
    Place place;
    const std::string config = AbsoluteVariable("XDG_CONFIG_HOME");
    std::string home = AbsoluteVariable("HOME");
    if (home.empty()) home = UserHomeFolder();
    while (home.size() > 1 && home.back() == '/') home.pop_back();
    const std::string base = config.empty() ? home : config;
    if (base.empty()) {
        // A relative value counts as unset (AbsoluteVariable).
        place.why = "the class registry has no place of the user's own: neither QUILLON_CLASS_REGISTRY, "
                    "XDG_CONFIG_HOME nor HOME is set, and the system's user database names no home folder for "
                    "this user";
        return place;
    }
    std::vector<std::string> names;
    if (config.empty()) names.push_back(".config");
    names.push_back("quillon");
    place.file = base;
    for (const std::string& name : names) place.file = JoinPath(place.file, name);
    place.file = JoinPath(place.file, "classes.reg");
    const std::string refused = "the class registry's own place " + PrintableText(place.file) + " is refused: ";
    const std::string risk = "; another user could put a registry there that names the libraries this user's jobs load";
    // The configuration folder XDG_CONFIG_HOME names is made as the XDG convention has it; a home never.
    bool missing = false;
    std::string why;
    SharedFolder folder = BaseFolder(base, make && !config.empty(), missing, why);
    if (!folder && missing) {
        place.target = NotThere(place.file);
        return place;
    }
    if (!folder) {
        place.why = refused + PrintableText(base) + ": " + why + risk;
        return place;
    }
    // The root folder holds every user's folders: no one's configuration is kept in it.
    if (IsRoot(folder)) {
        place.why = refused + "the root folder is no user's own configuration folder";
        return place;
    }
    if (why = NotOwnWay(folder, false); !why.empty()) {
        place.why = refused + why + risk;
        return place;
    }
    for (const std::string& name : names) {
        SharedFolder below = FolderBelow(folder, name, make, missing, why);
        if (!below && missing) {
            place.target = NotThere(place.file);
            return place;
        }
        if (!below || !(why = NotOwnWay(below, false)).empty()) {
            place.why = refused + why + risk;
            return place;
        }
        folder = below;
    }
    place.target = FindFileTarget("classes.reg", folder);
    place.file = place.target.path;
    struct stat info {};
    if (place.target.kind == FileKind::Regular &&
        ::fstatat(place.target.handle->Get(), place.target.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        why = NotOwn({place.target.handle->Get(), place.target.name}, info, PrintableText(place.target.path), false);
        // A link there leads to a folder that is judged as the place's own are.
        if (why.empty() && place.target.linked) why = NotOwnWay(place.target.handle, false);
        if (!why.empty()) place.why = refused + why + risk;
    }
    return place;
}

// The registry as one walk finds it: the file QUILLON_CLASS_REGISTRY names, else the default place.
Place CurrentPlace(bool make)
{
    if (const char* p = std::getenv("QUILLON_CLASS_REGISTRY"); p && *p) return Place{p, FindFileTarget(p), {}};
    return DefaultPlace(make);
}

LockWait& CurrentLockWait()
{
    static LockWait lockWait;
    return lockWait;
}

std::mutex& LockWaitLock()
{
    static std::mutex lock;
    return lock;
}

LockWait TakeLockWait()
{
    const std::lock_guard<std::mutex> guard(LockWaitLock());
    LockWait lockWait = CurrentLockWait();
    if (lockWait.holder.empty())
        lockWait.holder = "process " + std::to_string(::getpid()) + " (" + program_invocation_short_name + ")";
    return lockWait;
}

// Holds the registry's lock for one read-modify-write.
class LockedFile {
public:
    LockedFile()
    {
        // Every job that reaches the registry through a link locks the file the link names.
        const Place place = CurrentPlace(true);
        location_ = place.file;
        if (!place.why.empty()) {
            unreadable_ = Fail(REGDB_E_READREGDB, Utf8ToWide(place.why));
            return;
        }
        target_ = place.target;
        const FileTarget& target = target_;
        path_ = target.path;
        // Nothing, not even the lock, is written beside a registry path that no file may replace,
        // nor beside a file that is no registry.
        refusal_ = WhyNotReplaceable(target);
        if (!refusal_.empty()) return;
        Key probe;
        if (unreadable_ = ReadRegistryTarget(path_, target_, probe); FAILED(unreadable_)) return;
        const LockWait lockWait = TakeLockWait();
        wait_ = lockWait.wait;
        const FileTarget lockFile = LockFileOf(target_);
        lockFile_ = lockFile.path;
        result_ = lock_.Acquire(lockFile, lockWait.holder, lockWait.wait, lockWait.waiting, lockWait.stopped);
        if (result_ == FileLock::Result::Taken && !lock_.Stale().empty() && lockWait.stale)
            lockWait.stale(lock_.Stale());
    }
    // REGDB_E_WRITEREGDB with the cause when the lock could not be taken for a change.
    HRESULT Lockable() const
    {
        if (FAILED(unreadable_)) return unreadable_;
        if (!refusal_.empty())
            return Fail(REGDB_E_WRITEREGDB, L"cannot write the class registry " + Utf8ToWide(PrintableText(location_)) +
                                                L": " + Utf8ToWide(refusal_));
        switch (result_) {
        case FileLock::Result::Taken: return S_OK;
        case FileLock::Result::Busy:
            return Fail(REGDB_E_WRITEREGDB,
                        L"the class registry " + Utf8ToWide(PrintableText(path_)) + L" is in use by " +
                            Utf8ToWide(lock_.Detail().empty() ? std::string("another process") : lock_.Detail()) +
                            L"; gave up after waiting " + std::to_wstring(wait_.count()) + L" ms");
        case FileLock::Result::Stopped:
            return Fail(REGDB_E_WRITEREGDB, L"the class registry " + Utf8ToWide(PrintableText(path_)) +
                                                L" is left as it is: the wait for it was stopped");
        case FileLock::Result::Failed: break;
        }
        return Fail(REGDB_E_WRITEREGDB, L"cannot lock the class registry " + Utf8ToWide(PrintableText(path_)) + L" (" +
                                            Utf8ToWide(PrintableText(lockFile_)) + L"): " + Utf8ToWide(lock_.Detail()));
    }
    HRESULT Read(Key& root) const { return ReadRegistryTarget(path_, AsItIsNow(target_), root); }
    HRESULT Write(const Key& root) const
    {
        // What is there now, in the folder locked: the write keeps the access of the file it replaces.
        const FileTarget now = AsItIsNow(target_);
        const HRESULT hr = WriteRegistryFile(path_, now, root);
        // As a project's: what a killed write left beside the registry goes with the next write.
        if (SUCCEEDED(hr)) RemoveStaleTemporaries(now);
        return hr;
    }

private:
    FileTarget target_;  // the registry as the walk found it: read, locked and written in its folder
    std::string path_;
    std::string location_;  // the path as given
    std::string lockFile_;
    std::string refusal_;
    HRESULT unreadable_ = S_OK;  // the file there is no registry
    FileLock lock_;
    FileLock::Result result_ = FileLock::Result::Failed;
    std::chrono::milliseconds wait_{0};
};

// A change is never written over a registry that could not be read: the file keeps what it holds.
template <class Change>
HRESULT Modify(Change change)
{
    LockedFile file;
    if (HRESULT hr = file.Lockable(); FAILED(hr)) return hr;
    Key root;
    if (HRESULT hr = file.Read(root); FAILED(hr)) return hr;
    HRESULT hr = change(root);
    if (FAILED(hr)) return hr;
    return file.Write(root);
}

const Key* FindExisting(const Key& root, const std::wstring& path)
{
    const Key* key = &root;
    for (const std::wstring& part : SplitPath(path)) {
        const auto it = key->subKeys.find(part);
        if (it == key->subKeys.end()) return nullptr;
        key = &it->second;
    }
    return key;
}

// The variables that name the registry's place, the first that is given deciding it: when one of
// them changes, the place is another.
constexpr const char* kPlaceVariables[] = {"QUILLON_CLASS_REGISTRY", "XDG_CONFIG_HOME", "HOME"};

// Whether the variable's value decides the place, so that those after it are not asked: a named
// registry, a configuration folder's absolute path (AbsoluteVariable), else the home.
bool Decides(std::size_t variable, const char* value)
{
    if (variable == 0) return value && *value;
    return variable > 1 || (value && value[0] == '/');
}

// The values of those variables, a missing one apart from an empty one.
struct PlaceInputs {
    std::string values[std::size(kPlaceVariables)];
    bool set[std::size(kPlaceVariables)] = {};

    static PlaceInputs Now()
    {
        PlaceInputs inputs;
        for (std::size_t i = 0; i < std::size(kPlaceVariables); ++i)
            if (const char* value = std::getenv(kPlaceVariables[i])) {
                inputs.set[i] = true;
                inputs.values[i] = value;
            }
        return inputs;
    }
    // Asked at every lookup: compared in place, nothing copied, up to the variable that decides.
    bool Hold() const
    {
        for (std::size_t i = 0; i < std::size(kPlaceVariables); ++i) {
            const char* value = std::getenv(kPlaceVariables[i]);
            if ((value != nullptr) != set[i] || (value && values[i] != value)) return false;
            if (Decides(i, value)) return true;
        }
        return true;
    }
};

// The registry as it was opened: its place judged once, not at each of the many lookups a class's
// creation makes, and the parsed file, read again only when the file changed (a writer replaces it
// whole, so the read needs no lock). The file's name is looked at in the folder held since the
// place was judged; where the file is gone or another, the place is judged anew, as it is when a
// job opens the registry (Location) or the variables naming it change.
class OpenedRegistry {
public:
    static OpenedRegistry& Instance()
    {
        static OpenedRegistry opened;
        return opened;
    }
    Place Open()
    {
        const std::lock_guard<std::mutex> guard(lock_);
        Judge();
        return place_;
    }
    HRESULT Snapshot(std::shared_ptr<const Key>& root)
    {
        const std::lock_guard<std::mutex> guard(lock_);
        const bool fresh = !judged_ || !inputs_.Hold();
        if (fresh) Judge();
        FileStamp stamp = StampNow();
        if (kept_ && stamp.exists && stamp == keptStamp_) {
            root = kept_;
            return S_OK;
        }
        // Made, gone or another file since the place was judged, or in a folder that was not there
        // yet: it is judged again.
        if (!fresh && (!place_.target.handle || !(stamp == judgedStamp_))) {
            Judge();
            stamp = judgedStamp_;
        }
        if (!place_.why.empty()) return Fail(REGDB_E_READREGDB, Utf8ToWide(place_.why));
        // The stamp is older than what is read: a change in between is seen at the next look.
        auto read = std::make_shared<Key>();
        if (HRESULT hr = ReadRegistryTarget(place_.file, place_.target, *read); FAILED(hr)) return hr;
        root = read;
        kept_ = stamp.exists ? root : nullptr;
        keptStamp_ = stamp;
        return S_OK;
    }

private:
    void Judge()
    {
        inputs_ = PlaceInputs::Now();
        place_ = CurrentPlace(false);
        judgedStamp_ = StampNow();
        judged_ = true;
        kept_ = nullptr;
    }
    FileStamp StampNow() const
    {
        const FileTarget& target = place_.target;
        return place_.why.empty() && target.handle ? GetFileStampIn(target.handle->Get(), target.name) : FileStamp{};
    }

    std::mutex lock_;  // guards what follows
    bool judged_ = false;
    PlaceInputs inputs_;
    Place place_;
    FileStamp judgedStamp_;  // the file as the place's walk found it
    FileStamp keptStamp_;
    std::shared_ptr<const Key> kept_;
};

HRESULT Snapshot(std::shared_ptr<const Key>& root) { return OpenedRegistry::Instance().Snapshot(root); }

}  // namespace

void SetLockWait(LockWait lockWait)
{
    const std::lock_guard<std::mutex> guard(LockWaitLock());
    CurrentLockWait() = std::move(lockWait);
}

std::string WhyNoLocation() { return OpenedRegistry::Instance().Open().why; }

std::string Location(std::string& why)
{
    const Place place = OpenedRegistry::Instance().Open();
    why = place.why;
    return why.empty() ? place.file : std::string();
}

std::string Location()
{
    std::string why;
    return Location(why);
}

HRESULT SetValue(const std::wstring& key, const std::wstring& name, const std::wstring& value)
{
    return Modify([&](Key& root) {
        Find(root, key, true)->values[name] = value;
        return S_OK;
    });
}

HRESULT CreateKey(const std::wstring& key)
{
    return Modify([&](Key& root) {
        Find(root, key, true);
        return S_OK;
    });
}

HRESULT GetValue(const std::wstring& key, const std::wstring& name, std::wstring& value)
{
    std::shared_ptr<const Key> root;
    if (HRESULT hr = Snapshot(root); FAILED(hr)) return hr;
    const Key* k = FindExisting(*root, key);
    if (!k) return REGDB_E_KEYMISSING;
    auto it = k->values.find(name);
    if (it == k->values.end()) return REGDB_E_KEYMISSING;
    value = it->second;
    return S_OK;
}

bool KeyExists(const std::wstring& key)
{
    std::shared_ptr<const Key> root;
    return SUCCEEDED(Snapshot(root)) && FindExisting(*root, key) != nullptr;
}

std::vector<std::wstring> SubKeys(const std::wstring& key)
{
    std::shared_ptr<const Key> root;
    std::vector<std::wstring> names;
    if (FAILED(Snapshot(root))) return names;
    if (const Key* k = FindExisting(*root, key))
        for (const auto& entry : k->subKeys) names.push_back(entry.first);
    return names;
}

namespace {
HRESULT EraseKey(Key& root, const std::wstring& path, bool onlyIfEmpty)
{
    std::vector<std::wstring> parts = SplitPath(path);
    if (parts.empty()) return E_INVALIDARG;
    std::wstring leaf = parts.back();
    parts.pop_back();
    Key* parent = &root;
    for (const std::wstring& part : parts) {
        auto it = parent->subKeys.find(part);
        if (it == parent->subKeys.end()) return S_OK;
        parent = &it->second;
    }
    auto it = parent->subKeys.find(leaf);
    if (it == parent->subKeys.end()) return S_OK;
    if (onlyIfEmpty && (!it->second.subKeys.empty() || !it->second.values.empty())) return S_OK;
    parent->subKeys.erase(it);
    return S_OK;
}
}  // namespace

HRESULT DeleteTree(const std::wstring& key)
{
    return Modify([&](Key& root) { return EraseKey(root, key, false); });
}

HRESULT DeleteKeyIfEmpty(const std::wstring& key)
{
    return Modify([&](Key& root) { return EraseKey(root, key, true); });
}

}  // namespace quillon::com::registry

namespace reg = quillon::com::registry;

namespace {
const std::wstring kCategories = L"Implemented Categories";
}

HRESULT RegisterClassEntries(const ClassRegistration& r)
{
    // A class without its library's path would name no file, or another one (ModulePathOf).
    if (r.modulePath.empty())
        return reg::Fail(E_INVALIDARG, L"the class " + GuidToString(r.clsid) +
                                           L" has no library path the class registry can hold (the library's "
                                           L"path is not UTF-8 text); nothing is registered");
    const std::wstring clsid = GuidToString(r.clsid);
    const std::wstring classKey = L"CLSID\\" + clsid;
    return reg::Modify([&](reg::Key& root) {
        auto set = [&](const std::wstring& key, const std::wstring& name, const std::wstring& value) {
            reg::Find(root, key, true)->values[name] = value;
        };
        if (!r.progId.empty()) {
            set(r.progId, L"", r.description);
            set(r.progId + L"\\CLSID", L"", clsid);
        }
        if (!r.versionIndependentProgId.empty()) {
            set(r.versionIndependentProgId, L"", r.description);
            set(r.versionIndependentProgId + L"\\CLSID", L"", clsid);
            if (!r.progId.empty()) set(r.versionIndependentProgId + L"\\CurVer", L"", r.progId);
        }
        reg::EraseKey(root, classKey, false);
        set(classKey, L"", r.description);
        if (!r.progId.empty()) set(classKey + L"\\ProgID", L"", r.progId);
        if (!r.versionIndependentProgId.empty())
            set(classKey + L"\\VersionIndependentProgID", L"", r.versionIndependentProgId);
        if (r.programmable) reg::Find(root, classKey + L"\\Programmable", true);
        set(classKey + L"\\InprocServer32", L"", r.modulePath);
        set(classKey + L"\\InprocServer32", L"ThreadingModel", r.threadingModel);
        if (!r.appId.empty()) set(classKey, L"AppID", r.appId);
        if (r.typeLib) set(classKey + L"\\TypeLib", L"", GuidToString(*r.typeLib));
        for (const GUID& category : r.implementedCategories)
            reg::Find(root, classKey + L"\\" + kCategories + L"\\" + GuidToString(category), true);
        return S_OK;
    });
}

HRESULT UnregisterClassEntries(const ClassRegistration& r)
{
    const std::wstring clsid = GuidToString(r.clsid);
    return reg::Modify([&](reg::Key& root) {
        for (const std::wstring& progId : {r.progId, r.versionIndependentProgId}) {
            if (progId.empty()) continue;
            reg::Key* k = reg::Find(root, progId + L"\\CLSID", false);
            if (!k || GuidToString(r.clsid) == k->values[L""] || k->values[L""].empty())
                reg::EraseKey(root, progId, false);
        }
        return reg::EraseKey(root, L"CLSID\\" + clsid, false);
    });
}

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid)
{
    if (!clsid) return E_INVALIDARG;
    if (!progId || !*progId) return CO_E_CLASSSTRING;
    std::wstring text;
    HRESULT hr = reg::GetValue(std::wstring(progId) + L"\\CLSID", L"", text);
    if (SUCCEEDED(hr) && GuidFromString(text, *clsid)) return S_OK;
    if (hr == REGDB_E_READREGDB) return hr;
    std::wstring current;
    if (SUCCEEDED(reg::GetValue(std::wstring(progId) + L"\\CurVer", L"", current)) &&
        SUCCEEDED(reg::GetValue(current + L"\\CLSID", L"", text)) && GuidFromString(text, *clsid))
        return S_OK;
    return CO_E_CLASSSTRING;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId)
{
    if (!progId) return E_INVALIDARG;
    *progId = nullptr;
    std::wstring text;
    if (HRESULT hr = reg::GetValue(L"CLSID\\" + GuidToString(clsid) + L"\\ProgID", L"", text); FAILED(hr))
        return hr == REGDB_E_READREGDB ? hr : REGDB_E_CLASSNOTREG;
    *progId = static_cast<LPOLESTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
    if (!*progId) return E_OUTOFMEMORY;
    std::wmemcpy(*progId, text.c_str(), text.size() + 1);
    return S_OK;
}

// ---- loading and creating --------------------------------------------------------------------

namespace {
using GetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, void**);
using CanUnloadFn = HRESULT (*)();

struct LoadedLibrary {
    void* handle = nullptr;
    GetClassObjectFn getClassObject = nullptr;
    CanUnloadFn canUnload = nullptr;
};

std::mutex& LibrariesLock()
{
    static std::mutex lock;
    return lock;
}
std::map<std::string, LoadedLibrary>& Libraries()
{
    static std::map<std::string, LoadedLibrary> libraries;
    return libraries;
}

HRESULT Load(const std::string& path, LoadedLibrary& out)
{
    std::lock_guard<std::mutex> guard(LibrariesLock());
    auto it = Libraries().find(path);
    if (it == Libraries().end()) {
        // A path cut at a NUL would name another library than the registry's entry.
        if (const std::size_t nul = path.find('\0'); nul != std::string::npos)
            return reg::Fail(CO_E_DLLNOTFOUND, L"cannot load the library " +
                                                   Utf8ToWide(PrintableText(path.substr(0, nul))) +
                                                   L"...: the registry's path holds a NUL there, which would end it");
        // Walked and judged as every file is, and loaded through what the walk opened: no code of a
        // file another user's link leads to runs.
        std::string why;
        void* handle = LibraryFile(path).Load(why);
        if (!handle)
            return reg::Fail(CO_E_DLLNOTFOUND,
                             L"cannot load the library " + Utf8ToWide(PrintableText(path)) + L": " + Utf8ToWide(why));
        LoadedLibrary lib;
        lib.handle = handle;
        lib.getClassObject = reinterpret_cast<GetClassObjectFn>(::dlsym(handle, "DllGetClassObject"));
        lib.canUnload = reinterpret_cast<CanUnloadFn>(::dlsym(handle, "DllCanUnloadNow"));
        it = Libraries().emplace(path, lib).first;
    }
    out = it->second;
    if (!out.getClassObject)
        return reg::Fail(CO_E_ERRORINDLL,
                         L"the library " + Utf8ToWide(PrintableText(path)) + L" exports no DllGetClassObject");
    return S_OK;
}
// The library of the class in the registry as its file is now, loaded. A frame creates the same
// classes again and again: what a class was found to be is kept until the registry's file changes.
HRESULT FindServer(REFCLSID clsid, LoadedLibrary& lib)
{
    static std::mutex lock;
    static std::shared_ptr<const reg::Key> foundIn;
    static std::map<CLSID, LoadedLibrary> found;
    std::shared_ptr<const reg::Key> root;
    if (HRESULT hr = reg::Snapshot(root); FAILED(hr)) return hr;
    {
        std::lock_guard<std::mutex> guard(lock);
        const auto known = found.find(clsid);
        if (foundIn == root && known != found.end()) {
            lib = known->second;
            return S_OK;
        }
    }
    const reg::Key* server = reg::FindExisting(*root, L"CLSID\\" + GuidToString(clsid) + L"\\InprocServer32");
    if (!server) return REGDB_E_CLASSNOTREG;
    const auto path = server->values.find(L"");
    if (path == server->values.end() || path->second.empty()) return REGDB_E_CLASSNOTREG;
    if (HRESULT hr = Load(WideToUtf8(path->second), lib); FAILED(hr)) return hr;
    std::lock_guard<std::mutex> guard(lock);
    if (foundIn != root) {
        found.clear();
        foundIn = root;
    }
    found.insert_or_assign(clsid, lib);
    return S_OK;
}
}  // namespace

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID riid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!(context & (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER))) return REGDB_E_CLASSNOTREG;
    HRESULT hr = quillon::com::GetRegisteredClassObject(clsid, riid, object);
    if (hr != REGDB_E_CLASSNOTREG) return hr;
    LoadedLibrary lib;
    hr = FindServer(clsid, lib);
    if (FAILED(hr)) return hr;
    return lib.getClassObject(clsid, riid, object);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    ComPtr<IClassFactory> factory;
    HRESULT hr = CoGetClassObject(clsid, context, nullptr, IClassFactory::iid, reinterpret_cast<void**>(&factory));
    if (FAILED(hr)) return hr;
    return factory->CreateInstance(outer, riid, object);
}

bool CoAllLibrariesUnloadable()
{
    std::lock_guard<std::mutex> guard(LibrariesLock());
    for (const auto& entry : Libraries())
        if (entry.second.canUnload && entry.second.canUnload() != S_OK) return false;
    return true;
}
