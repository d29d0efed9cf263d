// A DTM library for the frame's program tests: the stand-in DTM as an in-process server that
// registers itself, lists a device type, and asks one question while it is configured. Its
// stream holds the answer it got, so the project shows what the frame answered.
#include <cstdlib>

#include "platform/com/Com.h"
#include "tests/frame/FakeDtm.h"
#include "tests/frame/TestDtmServerApi.h"

namespace {

const wchar_t kInformation[] =
    L"<?xml version='1.0'?><FDT xmlns='x-schema:DTMInformationSchema.xml' "
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmInfo>"
    L"<fdt:VersionInformation name='Test DTM' vendor='Frame tests' version='1'/>"
    L"<DtmDeviceTypes><fdt:DtmDeviceType dtmDevTypeID='test-device'>"
    L"<fdt:VersionInformation name='Test device' vendor='Frame tests' version='1'/>"
    L"</fdt:DtmDeviceType></DtmDeviceTypes></DtmInfo></FDT>";

const wchar_t kQuestion[] =
    L"<?xml version='1.0'?><FDT xmlns='x-schema:FDTUserMessageSchema.xml' "
    L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><FDTUserMessage messageType='messageQuestion' "
    L"messageButtons='buttonsYesNo' messageDefault='buttonNo' title='Test DTM'>"
    L"<TextLine fdt:string='Go on?'/></FDTUserMessage></FDT>";

class Factory : public ComObject<Factory, IClassFactory> {
public:
    static constexpr bool kLocksModule = false;
    using ComObject<Factory, IClassFactory>::CreateInstance;
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        ComPtr<IDtm> dtm;
        if (HRESULT hr = frametest::FakeDtm::CreateInstance(&dtm); FAILED(hr)) return hr;
        auto* fake = static_cast<frametest::FakeDtm*>(dtm.get());
        fake->information = kInformation;
        fake->askOnConfig = kQuestion;
        fake->stream = {'n', 'e', 'w'};
        fake->hangsInConfig = std::getenv("QUILLON_FRAME_TEST_DTM_HANGS") != nullptr;
        fake->savesOnRelease = std::getenv("QUILLON_FRAME_TEST_DTM_SAVES_ON_RELEASE") != nullptr;
        fake->asksDuringProgress = std::getenv("QUILLON_FRAME_TEST_DTM_ASKS_DURING_PROGRESS") != nullptr;
        fake->savesUnloadable = std::getenv("QUILLON_FRAME_TEST_DTM_SAVES_UNLOADABLE") != nullptr;
        // QUILLON_FRAME_TEST_DTM_HANGS_IN_SAVE=N: the N-th DTM the process makes (the frame's
        // reloaded DTM is its second) never returns from its save.
        static int made = 0;
        ++made;
        if (const char* nth = std::getenv("QUILLON_FRAME_TEST_DTM_HANGS_IN_SAVE"))
            fake->hangsInSave = std::atoi(nth) == made;
        if (std::getenv("QUILLON_FRAME_TEST_DTM_ASKS_LATE")) {
            // Its configuration fails, and its question comes after the frame has given up on it.
            fake->fail["Config"] = E_FAIL;
            fake->asksAfterConfig = true;
        }
        return dtm->QueryInterface(riid, object);
    }
    HRESULT LockServer(BOOL lock) override
    {
        if (lock) ++quillon::com::ModuleLockCount();
        else --quillon::com::ModuleLockCount();
        return S_OK;
    }
};

ClassRegistration Registration()
{
    ClassRegistration r;
    r.clsid = CLSID_TestDtm;
    r.description = L"Frame test DTM";
    r.progId = L"QuillonFrame.TestDtm.1";
    r.versionIndependentProgId = L"QuillonFrame.TestDtm";
    r.modulePath = ModulePathOf(reinterpret_cast<const void*>(&Registration));
    return r;
}

}  // namespace

#define EXPORT extern "C" __attribute__((visibility("default")))

EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    if (clsid != CLSID_TestDtm) return CLASS_E_CLASSNOTAVAILABLE;
    // Another job that removes the class from the registry while this one loads it.
    if (std::getenv("QUILLON_FRAME_TEST_DTM_UNREGISTERS_ON_LOAD")) UnregisterClassEntries(Registration());
    return Factory::CreateInstance(riid, object);
}
EXPORT HRESULT DllCanUnloadNow() { return quillon::com::ModuleLockCount() == 0 ? S_OK : S_FALSE; }
EXPORT HRESULT DllRegisterServer() { return RegisterClassEntries(Registration()); }
EXPORT HRESULT DllUnregisterServer() { return UnregisterClassEntries(Registration()); }
