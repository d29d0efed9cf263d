#include "ui/shell/ControlModule.h"

#include <vector>

#include "platform/com/Guid.h"
#include "platform/com/Module.h"
#include "ui/shell/UICtrl.h"

namespace reg = quillon::com::registry;

namespace {

const char g_anchor = 0;

// The path buffer of the original platform's registration holds fewer than 260 characters.
constexpr std::size_t kMaxModulePath = 260;
// The control's bitmap in the toolbox of a design tool.
constexpr wchar_t kToolboxBitmap[] = L"102";
constexpr wchar_t kMiscStatus[] = L"131473";

struct Entry {
    std::wstring key;
    std::wstring name;
    std::wstring value;
};

std::wstring AppIdKey(const ControlLibrary& library) { return L"AppID\\" + GuidToString(library.appId); }
std::wstring DllKey(const ControlLibrary& library) { return L"AppID\\" + library.name + L".DLL"; }
std::wstring ClassKey(const ControlLibrary& library) { return L"CLSID\\" + GuidToString(library.clsid); }

std::vector<Entry> AppIdEntries(const ControlLibrary& library)
{
    return {{AppIdKey(library), L"", library.name}, {DllKey(library), L"AppID", GuidToString(library.appId)}};
}

std::vector<Entry> ControlEntries(const ControlLibrary& library, const std::wstring& modulePath)
{
    const std::wstring key = ClassKey(library);
    return {
        {key + L"\\Control", L"", L""},     {key + L"\\ToolboxBitmap32", L"", modulePath + L", " + kToolboxBitmap},
        {key + L"\\MiscStatus", L"", L"0"}, {key + L"\\MiscStatus\\1", L"", kMiscStatus},
        {key + L"\\Version", L"", L"1.0"},
    };
}

HRESULT Write(const std::vector<Entry>& entries)
{
    for (const Entry& e : entries) {
        const HRESULT hr =
            e.value.empty() && e.name.empty() ? reg::CreateKey(e.key) : reg::SetValue(e.key, e.name, e.value);
        if (FAILED(hr)) return hr;
    }
    return S_OK;
}

HRESULT CheckModulePath(const std::wstring& modulePath)
{
    return modulePath.size() >= kMaxModulePath ? HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER) : S_OK;
}

}  // namespace

std::wstring ControlModule::GetModulePath() { return ModulePathOf(&g_anchor); }

ClassRegistration ControlModule::ControlRegistration(const ControlLibrary& library, const std::wstring& modulePath)
{
    ClassRegistration r;
    r.clsid = library.clsid;
    r.description = library.progId + L" Class";
    r.progId = library.progId + L".1";
    r.versionIndependentProgId = library.progId;
    r.modulePath = modulePath;
    r.threadingModel = L"Apartment";
    r.appId = GuidToString(library.appId);
    r.programmable = true;
    return r;
}

HRESULT ControlModule::RegisterServer(const ControlLibrary& library, const std::wstring& modulePath)
{
    HRESULT hr = CheckModulePath(modulePath);
    if (SUCCEEDED(hr)) hr = Write(AppIdEntries(library));
    if (SUCCEEDED(hr)) hr = RegisterClassEntries(ControlRegistration(library, modulePath));
    if (SUCCEEDED(hr)) hr = Write(ControlEntries(library, modulePath));
    return hr;
}

HRESULT ControlModule::UnregisterServer(const ControlLibrary& library, const std::wstring& modulePath)
{
    HRESULT hr = CheckModulePath(modulePath);
    if (SUCCEEDED(hr)) hr = UnregisterClassEntries(ControlRegistration(library, modulePath));
    if (SUCCEEDED(hr)) hr = reg::DeleteTree(DllKey(library));
    if (SUCCEEDED(hr)) hr = reg::DeleteTree(AppIdKey(library));
    return hr;
}

HRESULT ControlModule::CanUnloadNow() { return quillon::com::ModuleLockCount() == 0 ? S_OK : S_FALSE; }

HRESULT ControlModule::GetClassObject(const ControlLibrary& library, REFCLSID clsid, REFIID riid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    if (clsid != library.clsid) return CLASS_E_CLASSNOTAVAILABLE;
    static const ComPtr<IClassFactory> factory = [&library] {
        ComPtr<IClassFactory> made;
        ComObject<UICtrlFactory, IClassFactory>::CreateInstance(&made, library);
        return made;
    }();
    return factory ? factory->QueryInterface(riid, object) : E_OUTOFMEMORY;
}
