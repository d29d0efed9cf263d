/*
 * Serves the entry points of a COM server library from its object map: it hands out class objects,
 * answers whether the library may unload, and writes or removes its registry entries. Both
 * registration directions check the module path, then build one ControlRegistration per map entry
 * and work through them, passing a single HRESULT along so that the first failure skips the
 * remaining steps. What was done before a failure stays done.
 */
#include "platform/module/DllModule.h"

#include "platform/com/Guid.h"
#include "platform/com/Module.h"

namespace reg = quillon::com::registry;

namespace {

// An address in the library this code is linked into: each server has its own copy.
const char g_anchor = 0;

// The path buffer of the original platform's registration holds fewer than 260 characters.
constexpr std::size_t kMaxModulePath = 260;

struct Entry {
    std::wstring key;
    std::wstring name;
    std::wstring value;
};

HRESULT Write(const std::vector<Entry>& entries)
{
    for (const Entry& e : entries)
        if (const HRESULT hr = reg::SetValue(e.key, e.name, e.value); FAILED(hr)) return hr;
    return S_OK;
}

std::vector<Entry> AppIdEntries(const ControlRegistration& r)
{
    if (!r.appId) return {};
    const std::wstring appId = GuidToString(*r.appId);
    // With an appIdModuleName of "Server.dll", this gives two entries: AppID\{guid} holding the
    // name, and AppID\Server.dll whose AppID value points back to the guid.
    std::vector<Entry> entries{{L"AppID\\" + appId, L"", r.appIdName}};
    if (!r.appIdModuleName.empty()) entries.push_back({L"AppID\\" + r.appIdModuleName, L"AppID", appId});
    return entries;
}

HRESULT RemoveAppId(const ControlRegistration& r)
{
    if (!r.appId) return S_OK;
    HRESULT hr = reg::DeleteTree(L"AppID\\" + GuidToString(*r.appId));
    if (SUCCEEDED(hr) && !r.appIdModuleName.empty()) hr = reg::DeleteTree(L"AppID\\" + r.appIdModuleName);
    return hr;
}

// The keys that make the class a control, below its class key (written after the class key,
// which RegisterClassEntries writes anew).
HRESULT WriteControlKeys(const ControlRegistration& r)
{
    const std::wstring classKey = L"CLSID\\" + GuidToString(r.classEntries.clsid);
    // A class that is not a control skips the key and starts from S_OK, so its other entries are
    // still written.
    HRESULT hr = r.control ? reg::CreateKey(classKey + L"\\Control") : S_OK;
    std::vector<Entry> entries;
    if (r.miscStatus) {
        entries.push_back({classKey + L"\\MiscStatus", L"", L"0"});
        // The subkey 1 is the DVASPECT_CONTENT aspect; its value overrides the default 0 written
        // above for that aspect.
        entries.push_back({classKey + L"\\MiscStatus\\1", L"", std::to_wstring(*r.miscStatus)});
    }
    if (r.toolboxBitmap)
        entries.push_back({classKey + L"\\ToolboxBitmap32", L"",
                           r.classEntries.modulePath + L", " + std::to_wstring(*r.toolboxBitmap)});
    if (!r.version.empty()) entries.push_back({classKey + L"\\Version", L"", r.version});
    return SUCCEEDED(hr) ? Write(entries) : hr;
}

HRESULT CheckModulePath(const std::wstring& modulePath)
{
    // ModulePathOf gives no path whose bytes the registry's text would change.
    if (modulePath.empty()) return E_INVALIDARG;
    // The limit leaves room for the terminating null: 259 characters pass, 260 fail.
    return modulePath.size() >= kMaxModulePath ? HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER) : S_OK;
}

}  // namespace

HRESULT CAtlDllModule::DllGetClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    for (const AtlObjectEntry& entry : objectMap_)
        if (*entry.clsid == clsid) return entry.getClassObject(riid, object);
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT CAtlDllModule::DllCanUnloadNow() { return quillon::com::ModuleLockCount() == 0 ? S_OK : S_FALSE; }

HRESULT CAtlDllModule::DllRegisterServer() { return RegisterServer(GetModulePath()); }

HRESULT CAtlDllModule::DllUnregisterServer() { return UnregisterServer(GetModulePath()); }

// The handle is the address of g_anchor, which identifies this library, not a handle obtained from
// a loader call.
HINSTANCE CAtlDllModule::GetModuleInstance() { return reinterpret_cast<HINSTANCE>(const_cast<char*>(&g_anchor)); }

std::wstring CAtlDllModule::GetModulePath() const { return ModulePathOf(&g_anchor); }

std::vector<ControlRegistration> CAtlDllModule::Registrations(const std::wstring& modulePath) const
{
    std::vector<ControlRegistration> registrations;
    for (const AtlObjectEntry& entry : objectMap_) {
        ControlRegistration r = entry.registration(modulePath);
        // The class id and path come from the map and the caller, overwriting whatever the entry's
        // function set, so registering and unregistering address the same keys.
        r.classEntries.clsid = *entry.clsid;
        r.classEntries.modulePath = modulePath;
        registrations.push_back(std::move(r));
    }
    return registrations;
}

HRESULT CAtlDllModule::RegisterServer(const std::wstring& modulePath)
{
    HRESULT hr = CheckModulePath(modulePath);
    if (FAILED(hr)) return hr;
    for (const ControlRegistration& r : Registrations(modulePath)) {
        // The order matters for the last two: RegisterClassEntries writes the class key anew, so
        // control keys written before it would be lost.
        if (SUCCEEDED(hr)) hr = Write(AppIdEntries(r));
        if (SUCCEEDED(hr)) hr = RegisterClassEntries(r.classEntries);
        if (SUCCEEDED(hr)) hr = WriteControlKeys(r);
    }
    if (typeLibrary_ && SUCCEEDED(hr)) hr = RegisterTypeLib(typeLibrary_(), modulePath);
    if (typeLibrary_ && SUCCEEDED(hr)) hr = RegisterProxyStub(typeLibrary_());
    return hr;
}

HRESULT CAtlDllModule::UnregisterServer(const std::wstring& modulePath)
{
    HRESULT hr = CheckModulePath(modulePath);
    if (FAILED(hr)) return hr;
    // Kept in a variable because it is walked twice: class entries go first, and the AppIDs they
    // may refer to only after the type library.
    const std::vector<ControlRegistration> registrations = Registrations(modulePath);
    for (const ControlRegistration& r : registrations)
        if (SUCCEEDED(hr)) hr = UnregisterClassEntries(r.classEntries);
    if (typeLibrary_ && SUCCEEDED(hr)) hr = UnRegisterTypeLib(typeLibrary_());
    for (const ControlRegistration& r : registrations)
        if (SUCCEEDED(hr)) hr = RemoveAppId(r);
    // The proxy/stub goes last: the interface stays marshallable while anything else of the
    // library is still registered.
    if (typeLibrary_ && SUCCEEDED(hr)) hr = UnregisterProxyStub(typeLibrary_());
    return hr;
}
