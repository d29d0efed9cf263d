#include "dtm/core/QuillonModule.h"

#include <vector>

#include "dtm/interfaces/IDTMCore.h"
#include "platform/com/Guid.h"
#include "platform/com/Module.h"

namespace reg = quillon::com::registry;

namespace {

const char g_anchor = 0;

// The path buffer of the original platform's registration holds fewer than 260 characters.
constexpr std::size_t kMaxModulePath = 260;

constexpr GUID kFdtDtmCategories[] = {
    MakeGuid("036D1490-387B-11D4-86E1-00E0987270B9"),
    MakeGuid("036D1491-387B-11D4-86E1-00E0987270B9"),
};

struct Entry {
    std::wstring key;
    std::wstring name;
    std::wstring value;
};

std::wstring AppIdText() { return GuidToString(APPID_Quillon); }
std::vector<Entry> AppIdEntries()
{
    return {
        {L"AppID\\" + AppIdText(), L"", L"Quillon"},
        {L"AppID\\Quillon.DLL", L"AppID", AppIdText()},
    };
}
// The AppID key itself stays when the library unregisters.
std::vector<std::wstring> AppIdKeys() { return {L"AppID\\" + AppIdText(), L"AppID\\Quillon.DLL"}; }

HRESULT Write(const std::vector<Entry>& entries)
{
    for (const Entry& e : entries)
        if (const HRESULT hr = reg::SetValue(e.key, e.name, e.value); FAILED(hr)) return hr;
    return S_OK;
}

HRESULT Remove(const std::vector<std::wstring>& keys)
{
    for (const std::wstring& key : keys)
        if (const HRESULT hr = reg::DeleteTree(key); FAILED(hr)) return hr;
    return S_OK;
}

HRESULT CheckModulePath(const std::wstring& modulePath)
{
    return modulePath.size() >= kMaxModulePath ? HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER) : S_OK;
}

}  // namespace

HINSTANCE CQuillonModule::GetModuleInstance()
{
    return reinterpret_cast<HINSTANCE>(const_cast<char*>(&g_anchor));
}

std::wstring CQuillonModule::GetModulePath() { return ModulePathOf(&g_anchor); }

const TypeLibrary& CQuillonModule::GetTypeLibrary()
{
    static const TypeLibrary library{
        .libid = LIBID_QuillonLib,
        .name = L"QuillonLib",
        .helpString = L"Quillon 1.0 Type Library",
        .interfaces = {{IDTMCore::iid, L"IDTMCore", L"IDTMCore Interface"}},
        .classes = {{CLSID_DTMCore, L"DTMCore", L"DTMCore Class", IDTMCore::iid}},
    };
    return library;
}

ClassRegistration CQuillonModule::DTMCoreRegistration(const std::wstring& modulePath)
{
    ClassRegistration r;
    r.clsid = CLSID_DTMCore;
    r.description = L"DTMCore Class";
    r.progId = L"Quillon.DTMCore.1";
    r.versionIndependentProgId = L"Quillon.DTMCore";
    r.modulePath = modulePath;
    r.threadingModel = L"Apartment";
    r.appId = AppIdText();
    r.typeLib = LIBID_QuillonLib;
    r.programmable = true;
    r.implementedCategories.assign(std::begin(kFdtDtmCategories), std::end(kFdtDtmCategories));
    return r;
}

HRESULT CQuillonModule::RegisterServer(const std::wstring& modulePath)
{
    HRESULT hr = CheckModulePath(modulePath);
    if (SUCCEEDED(hr)) hr = Write(AppIdEntries());
    if (SUCCEEDED(hr)) hr = RegisterClassEntries(DTMCoreRegistration(modulePath));
    if (SUCCEEDED(hr)) hr = RegisterTypeLib(GetTypeLibrary(), modulePath);
    if (SUCCEEDED(hr)) hr = RegisterProxyStub(GetTypeLibrary());
    return hr;
}

HRESULT CQuillonModule::UnregisterServer(const std::wstring& modulePath)
{
    HRESULT hr = CheckModulePath(modulePath);
    if (SUCCEEDED(hr)) hr = UnregisterClassEntries(DTMCoreRegistration(modulePath));
    if (SUCCEEDED(hr)) hr = UnRegisterTypeLib(GetTypeLibrary());
    if (SUCCEEDED(hr)) hr = Remove(AppIdKeys());
    // The proxy/stub goes last: the interface stays marshallable while anything else of the
    // library is still registered.
    if (SUCCEEDED(hr)) hr = UnregisterProxyStub(GetTypeLibrary());
    return hr;
}

HRESULT CQuillonModule::CanUnloadNow() { return quillon::com::ModuleLockCount() == 0 ? S_OK : S_FALSE; }
