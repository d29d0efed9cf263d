// An in-process server with one class, for the creation tests.
#include "tests/platform/com/TestServerApi.h"

namespace {
class CTestWidget : public ComObject<CTestWidget, ITestWidget> {
public:
    HRESULT Add(LONG a, LONG b, LONG* sum) override
    {
        if (!sum) return E_POINTER;
        *sum = a + b;
        return S_OK;
    }
};

ClassRegistration Registration()
{
    ClassRegistration r;
    r.clsid = CLSID_TestWidget;
    r.description = L"TestWidget Class";
    r.progId = L"Quillon.TestWidget.1";
    r.versionIndependentProgId = L"Quillon.TestWidget";
    // The address of a function in this library stands for the module, so no path is written down
    // here.
    r.modulePath = ModulePathOf(reinterpret_cast<const void*>(&Registration));
    r.implementedCategories = {MakeGuid("036D1490-387B-11D4-86E1-00E0987270B9")};
    return r;
}
}  // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

// The out pointer is cleared before the class check, so a request for CLSID_Unserved returns
// CLASS_E_CLASSNOTAVAILABLE and leaves null behind.
EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    if (clsid != CLSID_TestWidget) return CLASS_E_CLASSNOTAVAILABLE;
    return ClassFactory<CTestWidget>::CreateInstance(riid, object);
}
// S_FALSE is a success code, so a caller has to compare with S_OK; SUCCEEDED would hold even while
// locks remain.
EXPORT HRESULT DllCanUnloadNow() { return quillon::com::ModuleLockCount() == 0 ? S_OK : S_FALSE; }
// Registering and unregistering build the same record, so both work from the same ids and names.
EXPORT HRESULT DllRegisterServer() { return RegisterClassEntries(Registration()); }
EXPORT HRESULT DllUnregisterServer() { return UnregisterClassEntries(Registration()); }
