// The class registry: a small file-backed tree of keys and string values that stands for the
// classes root of the system registry (ProgIDs, CLSIDs, InprocServer32, categories), and the
// creation of classes through it.
//
// Key paths use "\" between names, as the registry does: "CLSID\{...}\InprocServer32".
// A value name "" is the key's default value. The file lives at $QUILLON_CLASS_REGISTRY, else
// $XDG_CONFIG_HOME/quillon/classes.reg, else ~/.config/quillon/classes.reg (the home of HOME, else
// the one the system's user database gives the user; a relative XDG_CONFIG_HOME or HOME counts as
// unset). That default place is walked once from the root for each read or change, and read,
// locked and written through what that walk opened; it is taken only where the home with every
// folder above it, each folder below it and the file belong to the user or root and no one else
// may write them, as a secure shell judges a key file's way (a folder above the home may be a
// sticky one all may write; such a folder is no home, nor is the root folder). Every change is a
// locked read-modify-write of the whole file, so separate processes may share it; the file is
// replaced whole, so a read needs no lock.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/com/ComPtr.h"

namespace quillon::com::registry {

// Where the registry is; empty when the user has no place of their own for it, or when the default
// place is one others could write (WhyNoLocation says which).
std::string Location();
std::string WhyNoLocation();
// Both from one judgement of the place: the place, or empty with why there is none.
std::string Location(std::string& why);

// How a change waits for the registry another process is changing: at most `wait`, then it fails
// naming the holder (REGDB_E_WRITEREGDB). `holder` describes this process to those that find the
// registry taken (empty: its process number and program); `waiting` hears the holder once, when a
// wait begins; `stale` hears the line of a process that ended without letting go of the lock, when
// this one takes the lock over. Without a call: 30 s, no one told.
struct LockWait {
    std::chrono::milliseconds wait{30000};
    std::string holder;
    std::function<void(const std::string& holder)> waiting;
    std::function<void(const std::string& holder)> stale;
    // Answers true once the wait is to end at once (the job was stopped).
    std::function<bool()> stopped;
};
void SetLockWait(LockWait lockWait);

// Creates the key and its missing parents, then sets the value.
HRESULT SetValue(const std::wstring& key, const std::wstring& name, const std::wstring& value);
HRESULT CreateKey(const std::wstring& key);
// REGDB_E_KEYMISSING when the key or the value is missing.
HRESULT GetValue(const std::wstring& key, const std::wstring& name, std::wstring& value);
bool KeyExists(const std::wstring& key);
std::vector<std::wstring> SubKeys(const std::wstring& key);
// Removes the key with its subkeys and values; S_OK also when it did not exist.
HRESULT DeleteTree(const std::wstring& key);
// Removes the key only when it has neither subkeys nor values.
HRESULT DeleteKeyIfEmpty(const std::wstring& key);

}  // namespace quillon::com::registry

// What a library writes for one of its classes when it registers itself.
struct ClassRegistration {
    CLSID clsid{};
    std::wstring description;               // default value of the ProgID and CLSID keys
    std::wstring progId;                    // "Vendor.Class.1"
    std::wstring versionIndependentProgId;  // "Vendor.Class" (CurVer -> progId)
    std::wstring modulePath;                // InprocServer32
    std::wstring threadingModel = L"Apartment";
    std::wstring appId;                     // text written as the AppID value; empty: none
    std::optional<GUID> typeLib;            // LIBID written under TypeLib
    bool programmable = true;
    std::vector<GUID> implementedCategories;
};

// Writes the ProgID keys, the class key (removed and written anew) and its categories.
HRESULT RegisterClassEntries(const ClassRegistration& registration);
// Removes the class key, the ProgID keys that point at the class, and its category entries.
HRESULT UnregisterClassEntries(const ClassRegistration& registration);

// Lookups of the classes root.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);  // follows CurVer; CO_E_CLASSSTRING when unknown
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId);  // REGDB_E_CLASSNOTREG; free with CoTaskMemFree

// Class contexts (only in-process servers exist here).
constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
constexpr DWORD CLSCTX_INPROC_HANDLER = 0x2;
constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
constexpr DWORD CLSCTX_ALL = 0x17;

// Finds the class's library in the registry, loads it (once per process) and asks its exported
// DllGetClassObject. REGDB_E_CLASSNOTREG for an unknown class, CO_E_DLLNOTFOUND when the
// library does not load, CO_E_ERRORINDLL when it has no DllGetClassObject.
HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void* reserved, REFIID riid, void** object);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID riid, void** object);
template <class I>
HRESULT CoCreateInstance(REFCLSID clsid, ComPtr<I>& object)
{
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, I::iid, reinterpret_cast<void**>(&object));
}
// Asks every loaded library's DllCanUnloadNow; libraries stay loaded (their code may still
// own threads), the answer only tells whether all could go.
bool CoAllLibrariesUnloadable();
