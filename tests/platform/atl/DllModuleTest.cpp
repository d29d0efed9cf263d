// The module helper of a control library: class objects from the object map, the unload
// answer, and the registry entries of a control class written and removed again.
#include <gtest/gtest.h>

#include <string>

#include "platform/com/Guid.h"
#include "platform/module/DllModule.h"
#include "tests/platform/com/TempRegistry.h"

namespace quillon::test {
namespace {

namespace reg = quillon::com::registry;

// Builds a small control library in the test program: a class with one interface, its registration
// data and an object map with a single row. CAtlDllModule works from that map, both when it writes
// and removes registry entries and when it hands out class objects. The tests read the entries
// back through Value, then follow a class object to a live instance and watch how the instance
// changes the unload answer.
struct IProbe : IUnknown {
    QUILLON_INTERFACE(IProbe, IUnknown, "5B0F1E64-5A3B-4C1E-9D7A-2F5C8E0A9B11");
    virtual int Value() = 0;
};

class Probe : public ComObject<Probe, IProbe> {
public:
    int Value() override { return 7; }
};

constexpr CLSID kProbeClass = MakeGuid("5B0F1E64-5A3B-4C1E-9D7A-2F5C8E0A9B12");
// Also serves as a class id that is not in the map when the class objects are tested.
constexpr GUID kProbeAppId = MakeGuid("5B0F1E64-5A3B-4C1E-9D7A-2F5C8E0A9B13");

// The path argument goes unused, as the entries that hold the path get it from RegisterServer; the
// signature is the one the object map wants.
ControlRegistration ProbeRegistration(const std::wstring&)
{
    ControlRegistration r;
    r.classEntries.description = L"Probe.UICtrl Class";
    r.classEntries.progId = L"Probe.UICtrl.1";
    r.classEntries.versionIndependentProgId = L"Probe.UICtrl";
    r.classEntries.appId = GuidToString(kProbeAppId);
    r.appId = kProbeAppId;
    r.appIdName = L"Probe";
    r.appIdModuleName = L"Probe.DLL";
    r.miscStatus = 131473;
    r.toolboxBitmap = 102;
    r.version = L"1.0";
    return r;
}

// One row ties the class id to the function that gives its class object and the one that gives its
// registration.
const AtlObjectEntry kObjectMap[] = {{&kProbeClass, &AtlGetClassObject<Probe>, &ProbeRegistration}};

// An empty name reads the key's default value. The marker text keeps an absent value apart from
// one that is present but empty.
std::wstring Value(const std::wstring& key, const std::wstring& name = L"")
{
    std::wstring value;
    return SUCCEEDED(reg::GetValue(key, name, value)) ? value : L"<missing>";
}

class DllModuleTest : public testing::Test {
protected:
    // Declared before the module, so it is set up first and taken down last.
    TempRegistry registry;
    CAtlDllModule module{kObjectMap};
    // Just text for the registry: the tests look for this same string in the entries and do not
    // load it.
    const std::wstring path = L"/opt/quillon/libProbe.so";
    const std::wstring classKey = L"CLSID\\" + GuidToString(kProbeClass);
};

TEST_F(DllModuleTest, RegistersTheKeysOfAControlAndRemovesThemAgain)
{
    ASSERT_EQ(module.RegisterServer(path), S_OK);
    // The AppID is written twice, under its own id and under the module's name, which points back
    // to the id.
    const std::wstring appId = GuidToString(kProbeAppId);
    EXPECT_EQ(Value(L"AppID\\" + appId), L"Probe");
    EXPECT_EQ(Value(L"AppID\\Probe.DLL", L"AppID"), appId);
    EXPECT_EQ(Value(L"Probe.UICtrl"), L"Probe.UICtrl Class");
    EXPECT_EQ(Value(L"Probe.UICtrl\\CurVer"), L"Probe.UICtrl.1");
    EXPECT_EQ(Value(L"Probe.UICtrl.1\\CLSID"), GuidToString(kProbeClass));
    EXPECT_EQ(Value(classKey), L"Probe.UICtrl Class");
    EXPECT_EQ(Value(classKey + L"\\InprocServer32"), path);
    EXPECT_EQ(Value(classKey + L"\\InprocServer32", L"ThreadingModel"), L"Apartment");
    EXPECT_EQ(Value(classKey, L"AppID"), appId);
    EXPECT_TRUE(reg::KeyExists(classKey + L"\\Programmable"));
    EXPECT_TRUE(reg::KeyExists(classKey + L"\\Control"));
    // The plain key holds 0, and the status from the registration goes to the subkey 1, the number
    // of the content aspect.
    EXPECT_EQ(Value(classKey + L"\\MiscStatus"), L"0");
    EXPECT_EQ(Value(classKey + L"\\MiscStatus\\1"), L"131473");
    // The path and the resource number share one value, separated by a comma and a space.
    EXPECT_EQ(Value(classKey + L"\\ToolboxBitmap32"), path + L", 102");
    EXPECT_EQ(Value(classKey + L"\\Version"), L"1.0");
    CLSID found{};
    // Uses the entries as a client would: the name without a version must lead to the class id.
    EXPECT_EQ(CLSIDFromProgID(L"Probe.UICtrl", &found), S_OK);
    EXPECT_EQ(found, kProbeClass);

    ASSERT_EQ(module.UnregisterServer(path), S_OK);
    // Both program ids and both AppID keys are checked too, since removing the class key alone
    // would leave them behind.
    for (const std::wstring& key : {classKey, std::wstring(L"Probe.UICtrl"), std::wstring(L"Probe.UICtrl.1"),
                                    L"AppID\\" + appId, std::wstring(L"AppID\\Probe.DLL")})
        EXPECT_FALSE(reg::KeyExists(key)) << std::string(key.begin(), key.end());
}

TEST_F(DllModuleTest, TooLongAModulePathIsRefusedAndWritesNothing)
{
    // MAX_PATH is 260 including the terminating null, so 260 characters leave no room for it.
    EXPECT_EQ(module.RegisterServer(std::wstring(260, L'a')), HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));
    // The length has to be checked before the first key is written, or a refused call would leave
    // half a registration.
    EXPECT_FALSE(reg::KeyExists(classKey));
}

TEST_F(DllModuleTest, ClassObjectsComeFromTheMapAndLiveObjectsKeepTheLibrary)
{
    ComPtr<IClassFactory> factory;
    // An id missing from the map is refused, and the same pointer is then used for the class that
    // is there.
    EXPECT_EQ(module.DllGetClassObject(kProbeAppId, IClassFactory::iid, reinterpret_cast<void**>(&factory)),
              CLASS_E_CLASSNOTAVAILABLE);
    ASSERT_EQ(module.DllGetClassObject(kProbeClass, IClassFactory::iid, reinterpret_cast<void**>(&factory)), S_OK);
    EXPECT_EQ(module.DllCanUnloadNow(), S_OK);  // a kept class object does not hold the library
    ComPtr<IProbe> probe;
    ASSERT_EQ(factory->CreateInstance(nullptr, IProbe::iid, reinterpret_cast<void**>(&probe)), S_OK);
    EXPECT_EQ(probe->Value(), 7);
    // The answer follows live objects: S_FALSE while the probe exists and S_OK again once its last
    // reference is released below.
    EXPECT_EQ(module.DllCanUnloadNow(), S_FALSE);
    probe = nullptr;
    EXPECT_EQ(module.DllCanUnloadNow(), S_OK);
}

TEST_F(DllModuleTest, TheModulesFileIsTheOneHoldingIt)
{
    // Only part of the name is compared because the folder depends on the build; the module is
    // linked into the test program, so that is the file it must report.
    EXPECT_NE(module.GetModulePath().find(L"test_platform_atl"), std::wstring::npos);
}

}  // namespace
}  // namespace quillon::test
