/*
 * Loads the built DTM library, calls its COM entry points and compares the class registry file
 * with complete sets of expected entries. Snapshot turns the file into a set of tuples,
 * LibraryEntries builds the set that registration must produce, and kRootsOnly is what
 * unregistration leaves. Tests that use the registry create a TempRegistry first, then register,
 * compare and unregister. The later tests obtain class factories and objects and check at which
 * moments the library or module reports that it may be unloaded.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "dtm/interfaces/IDTMCore.h"
#include "dtm/interfaces/RavelinSatellite.h"
#include "platform/com/Guid.h"
#include "platform/com/Module.h"
#include "tests/dtm/core/DTMObjectFixture.h"
#include "tests/platform/com/TempRegistry.h"

namespace reg = quillon::com::registry;

namespace {

using Entry = std::tuple<std::wstring, std::wstring, std::wstring>;  // key, value name ("" default), value

// The registry file doubles every backslash; the library's keys and values hold no other
// character that the file escapes.
std::wstring Unescape(std::wstring s)
{
    // Erases one backslash of the pair and searches on from at + 1, past the one that stays, so
    // that it is not paired with its neighbour again. Four backslashes become two: the pair at 0
    // shrinks to one, then the pair at 1 does.
    for (std::size_t at = s.find(L"\\\\"); at != std::wstring::npos; at = s.find(L"\\\\", at + 1)) s.erase(at, 1);
    return s;
}

// Every key (as an entry with the name "<key>") and every value of the class registry file.
std::set<Entry> Snapshot(const TempRegistry& temp)
{
    // The whole file is read as bytes and converted from UTF-8 at once, so the line loop below
    // works on wide text. A file that could not be opened gives no lines and so an empty set.
    std::ifstream file(temp.Folder() + "/classes.reg");
    std::stringstream bytes;
    bytes << file.rdbuf();
    std::wistringstream in(Utf8ToWide(bytes.str()));
    std::set<Entry> entries;
    std::wstring line, key;
    while (std::getline(in, line)) {
        // The size check also keeps front() and back() away from an empty line.
        if (line.size() > 1 && line.front() == L'[' && line.back() == L']') {
            key = Unescape(line.substr(1, line.size() - 2));
            // The marker entry makes a key visible that holds no value at all, such as
            // Programmable in LibraryEntries.
            entries.insert({key, L"<key>", L""});
            continue;
        }
        // The first '=' ends the name, so a value may contain further ones. Lines without '='
        // carry no value and are skipped.
        const std::size_t eq = line.find(L'=');
        if (eq == std::wstring::npos) continue;
        const std::wstring name = line.substr(0, eq);
        // The file writes a key's default value under the name "@"; Entry uses the empty name for
        // it.
        entries.insert({key, name == L"@" ? L"" : Unescape(name), Unescape(line.substr(eq + 1))});
    }
    return entries;
}

// The keys and values of the registered library.
std::set<Entry> LibraryEntries(const std::wstring& modulePath)
{
    // These three ids are literals, so a changed id in the library shows up as a difference in the
    // comparison. Only the interface id is taken from the code.
    const std::wstring clsid = L"{761461A9-D05F-4D17-A4E8-4C8026A8D16E}";
    const std::wstring libid = L"{E870B76C-217B-4BA8-A30F-8C08618CBC90}";
    const std::wstring appid = L"{AA842768-BF30-4E34-A614-FF722FD1EEAE}";
    const std::wstring iid = GuidToString(IDTMCore::iid);
    const std::wstring classKey = L"CLSID\\" + clsid;
    // Keys on the way to a deeper key, such as TypeLib\{libid}\1.0\0, need their own "<key>" entry
    // too, because Snapshot yields one for each key line. The order of the rows does not matter in
    // a set.
    return {
        {L"AppID", L"<key>", L""},
        {L"AppID\\" + appid, L"<key>", L""},
        {L"AppID\\" + appid, L"", L"Quillon"},
        {L"AppID\\Quillon.DLL", L"<key>", L""},
        {L"AppID\\Quillon.DLL", L"AppID", appid},
        {L"Quillon.DTMCore.1", L"<key>", L""},
        {L"Quillon.DTMCore.1", L"", L"DTMCore Class"},
        {L"Quillon.DTMCore.1\\CLSID", L"<key>", L""},
        {L"Quillon.DTMCore.1\\CLSID", L"", clsid},
        {L"Quillon.DTMCore", L"<key>", L""},
        {L"Quillon.DTMCore", L"", L"DTMCore Class"},
        {L"Quillon.DTMCore\\CLSID", L"<key>", L""},
        {L"Quillon.DTMCore\\CLSID", L"", clsid},
        {L"Quillon.DTMCore\\CurVer", L"<key>", L""},
        {L"Quillon.DTMCore\\CurVer", L"", L"Quillon.DTMCore.1"},
        {L"CLSID", L"<key>", L""},
        {classKey, L"<key>", L""},
        {classKey, L"", L"DTMCore Class"},
        {classKey, L"AppID", appid},
        {classKey + L"\\ProgID", L"<key>", L""},
        {classKey + L"\\ProgID", L"", L"Quillon.DTMCore.1"},
        {classKey + L"\\VersionIndependentProgID", L"<key>", L""},
        {classKey + L"\\VersionIndependentProgID", L"", L"Quillon.DTMCore"},
        {classKey + L"\\Programmable", L"<key>", L""},
        {classKey + L"\\InprocServer32", L"<key>", L""},
        {classKey + L"\\InprocServer32", L"", modulePath},
        {classKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment"},
        {classKey + L"\\TypeLib", L"<key>", L""},
        {classKey + L"\\TypeLib", L"", libid},
        {classKey + L"\\Implemented Categories", L"<key>", L""},
        {classKey + L"\\Implemented Categories\\{036D1490-387B-11D4-86E1-00E0987270B9}", L"<key>", L""},
        {classKey + L"\\Implemented Categories\\{036D1491-387B-11D4-86E1-00E0987270B9}", L"<key>", L""},
        {L"TypeLib", L"<key>", L""},
        {L"TypeLib\\" + libid, L"<key>", L""},
        {L"TypeLib\\" + libid + L"\\1.0", L"<key>", L""},
        {L"TypeLib\\" + libid + L"\\1.0", L"", L"Quillon 1.0 Type Library"},
        {L"TypeLib\\" + libid + L"\\1.0\\0", L"<key>", L""},
        {L"TypeLib\\" + libid + L"\\1.0\\0\\win32", L"<key>", L""},
        {L"TypeLib\\" + libid + L"\\1.0\\0\\win32", L"", modulePath},
        {L"Interface", L"<key>", L""},
        {L"Interface\\" + iid, L"<key>", L""},
        {L"Interface\\" + iid, L"", L"IDTMCore"},
        {L"Interface\\" + iid + L"\\ProxyStubClsid32", L"<key>", L""},
        {L"Interface\\" + iid + L"\\ProxyStubClsid32", L"", L"{00020424-0000-0000-C000-000000000046}"},
        {L"Interface\\" + iid + L"\\TypeLib", L"<key>", L""},
        {L"Interface\\" + iid + L"\\TypeLib", L"", libid},
        {L"Interface\\" + iid + L"\\TypeLib", L"Version", L"1.0"},
    };
}

// What stays after unregistration: the root keys that every registry has.
const std::set<Entry> kRootsOnly = {
    {L"AppID", L"<key>", L""},
    {L"CLSID", L"<key>", L""},
    {L"TypeLib", L"<key>", L""},
    {L"Interface", L"<key>", L""},
};

// The DTM library itself, loaded as the class registry loads it.
class QuillonLibrary {
public:
    // RTLD_NOW resolves the library's symbols at once, so an unresolved function makes the load
    // fail here and not at a later call. RTLD_LOCAL keeps the symbols out of the global lookup,
    // which is why Export asks this handle for them.
    QuillonLibrary() : m_handle(::dlopen(QUILLON_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL)) {}
    // Closing may unmap the library's code, so pointers to its objects must be gone by then. The
    // tests declare their ComPtr variables after the library, which destroys them first.
    ~QuillonLibrary()
    {
        if (m_handle) ::dlclose(m_handle);
    }
    template <class F>
    F* Export(const char* name) const
    {
        // Gives null when the library is not loaded or has no such export. The wrappers below call
        // the result directly, so a test asserts Loaded() before it uses them.
        return m_handle ? reinterpret_cast<F*>(::dlsym(m_handle, name)) : nullptr;
    }
    HRESULT Register() const { return Export<HRESULT()>("DllRegisterServer")(); }
    HRESULT Unregister() const { return Export<HRESULT()>("DllUnregisterServer")(); }
    HRESULT CanUnloadNow() const { return Export<HRESULT()>("DllCanUnloadNow")(); }
    HRESULT GetClassObject(REFCLSID clsid, REFIID riid, void** object) const
    {
        return Export<HRESULT(REFCLSID, REFIID, void**)>("DllGetClassObject")(clsid, riid, object);
    }
    // The address of an exported function lies inside the library, so the path found is the
    // library's and not the test program's. LibraryEntries expects it under InprocServer32 and
    // win32.
    std::wstring Path() const { return ModulePathOf(reinterpret_cast<const void*>(Export<HRESULT()>("DllRegisterServer"))); }
    bool Loaded() const { return m_handle != nullptr; }

private:
    void* m_handle;
};

}  // namespace

// Comparing whole sets catches surplus entries as well as missing ones, both after registration
// and after removal.
TEST(Registration, WritesExactlyTheLibrarysEntriesAndRemovesThemAgain)
{
    TempRegistry temp;
    QuillonLibrary library;
    ASSERT_TRUE(library.Loaded()) << ::dlerror();
    ASSERT_EQ(library.Register(), S_OK);
    const std::set<Entry> expected = LibraryEntries(library.Path());
    EXPECT_EQ(Snapshot(temp), expected);
    ASSERT_EQ(library.Register(), S_OK);
    EXPECT_EQ(Snapshot(temp), expected) << "registering twice leaves one copy of every entry";

    // Shows that the written entries also work for a lookup: the name without a version leads to
    // the class id. After unregistration the same lookup must fail.
    CLSID clsid{};
    EXPECT_EQ(CLSIDFromProgID(L"Quillon.DTMCore", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_DTMCore);

    ASSERT_EQ(library.Unregister(), S_OK);
    EXPECT_EQ(Snapshot(temp), kRootsOnly);
    EXPECT_EQ(CLSIDFromProgID(L"Quillon.DTMCore", &clsid), CO_E_CLASSSTRING);
}

TEST(Registration, LeavesTheEntriesOfOthersAlone)
{
    TempRegistry temp;
    QuillonLibrary library;
    ASSERT_TRUE(library.Loaded());
    // The first foreign entry shares the AppID root with the library, so removing the library's
    // part must not take the whole root away. The second is a program name of its own.
    ASSERT_EQ(reg::SetValue(L"AppID\\{11111111-2222-3333-4444-555555555555}", L"", L"Other"), S_OK);
    ASSERT_EQ(reg::SetValue(L"Other.Thing\\CLSID", L"", L"{11111111-2222-3333-4444-555555555555}"), S_OK);
    const std::set<Entry> before = Snapshot(temp);
    ASSERT_EQ(library.Register(), S_OK);
    ASSERT_EQ(library.Unregister(), S_OK);
    std::set<Entry> after = Snapshot(temp);
    // Registration may add root keys that were not there before, and unregistration leaves them.
    // They are taken out of both sides, so only the foreign entries are compared; erasing an
    // absent root does nothing.
    for (const Entry& root : kRootsOnly) after.erase(root);
    std::set<Entry> expected = before;
    for (const Entry& root : kRootsOnly) expected.erase(root);
    EXPECT_EQ(after, expected);
}

namespace {
// The library's module over a DTM class that can work here.
const AtlObjectEntry kTestObjectMap[] = {CQuillonModule::DTMCoreEntry<TestCore>()};
}  // namespace

TEST(Registration, AModulePathOf260CharactersOrMoreIsRefused)
{
    TempRegistry temp;
    CQuillonModule module(kTestObjectMap);
    // One slash and 259 letters make 260 characters, the shortest length that is refused.
    const std::wstring tooLong = L"/" + std::wstring(259, L'q');
    EXPECT_EQ(module.RegisterServer(tooLong), HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(module.UnregisterServer(tooLong), HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER));
    // The refusal comes before anything is written, so not even a root key appears.
    EXPECT_TRUE(Snapshot(temp).empty());
    // Without its slash the path has 259 characters, the longest length that is accepted.
    EXPECT_EQ(module.RegisterServer(tooLong.substr(1)), S_OK);
}

TEST(Registration, TheLibrarysClassFactoryIsKeptAndServesOnlyTheDTMClass)
{
    QuillonLibrary library;
    ASSERT_TRUE(library.Loaded());
    ComPtr<IClassFactory> first, second;
    ASSERT_EQ(library.GetClassObject(CLSID_DTMCore, IClassFactory::iid, reinterpret_cast<void**>(&first)), S_OK);
    ASSERT_EQ(library.GetClassObject(CLSID_DTMCore, IClassFactory::iid, reinterpret_cast<void**>(&second)), S_OK);
    // Two requests give the same pointer: the factory is created once and then handed out again.
    EXPECT_EQ(first.get(), second.get());
    // Starts as a non-null value so that the check below can tell that the refused call set it to
    // null. IDtm::iid merely serves as an id that is not the DTM class.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(library.GetClassObject(IDtm::iid, IClassFactory::iid, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);

    // Both pointers still refer to the factory here, yet only LockServer, not these references,
    // changes the answer.
    EXPECT_EQ(library.CanUnloadNow(), S_OK) << "a kept class factory does not hold the library";
    EXPECT_EQ(first->LockServer(TRUE), S_OK);
    EXPECT_EQ(library.CanUnloadNow(), S_FALSE);
    EXPECT_EQ(first->LockServer(FALSE), S_OK);
    EXPECT_EQ(library.CanUnloadNow(), S_OK);
    // A non-null outer object asks for aggregation, which the factory refuses; its own pointer
    // serves as that object.
    EXPECT_EQ(first->CreateInstance(first.get(), IDtm::iid, &object), CLASS_E_NOAGGREGATION);
}

TEST(Registration, TheRealLibraryIsCreatedThroughTheClassRegistry)
{
    TempRegistry temp;
    QuillonLibrary library;
    ASSERT_TRUE(library.Loaded());
    ASSERT_EQ(library.Register(), S_OK);
    CLSID clsid{};
    // The string is a program name and not an id in braces, so it is resolved through the entries
    // that Register has just written.
    ASSERT_EQ(CLSIDFromString(L"Quillon.DTMCore", &clsid), S_OK);
    ComPtr<IDtm> dtm;
    // The DTM registers the satellite library of its channel collection beside it on the way.
    ASSERT_EQ(CoCreateInstance(clsid, dtm), S_OK);
    ASSERT_TRUE(dtm);
    EXPECT_TRUE(reg::KeyExists(L"CLSID\\" + GuidToString(CLSID_ChannelDictionary) + L"\\InprocServer32"));
    // The DTM holds itself until its decoupled release: a new DTM prepared for release.
    ComPtr<IPersistStreamInit> persist;
    // The calls follow the order that the condition grid in StateMachineTest.cpp admits: InitNew
    // in Up, Environment in NewCreated, PrepareToRelease in NewEnabled.
    ASSERT_EQ(dtm.As(persist), S_OK);
    EXPECT_EQ(persist->InitNew(), S_OK);
    VARIANT_BOOL result = VARIANT_FALSE;
    EXPECT_EQ(dtm->Environment(nullptr, nullptr, &result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    EXPECT_EQ(dtm->PrepareToRelease(&result), S_OK);
    EXPECT_EQ(result, VARIANT_TRUE);
    persist = nullptr;
    dtm = nullptr;
    EXPECT_EQ(library.CanUnloadNow(), S_FALSE);
    // The object's last release waits as a message. Until the messages are pumped the library must
    // report that it is in use, although the test holds no pointer any more.
    PumpMessages();
    EXPECT_EQ(library.CanUnloadNow(), S_OK) << "the released object is gone";
    ASSERT_EQ(library.Unregister(), S_OK);
}

// The module's class factory with a DTM class that can work: created, alive while referenced,
// gone after its decoupled release.
TEST_F(DTMObjectTest, TheClassFactoryCreatesTheObjectAndItsReleaseFreesTheModule)
{
    CQuillonModule module(kTestObjectMap);
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(module.DllGetClassObject(CLSID_DTMCore, IClassFactory::iid, reinterpret_cast<void**>(&factory)), S_OK);
    // The fixture owns dtm and device. The null outer object means that no aggregation is asked
    // for.
    ASSERT_EQ(factory->CreateInstance(nullptr, IDtm::iid, reinterpret_cast<void**>(&dtm)), S_OK);
    EXPECT_EQ(module.DllCanUnloadNow(), S_FALSE);
    dtm = nullptr;
    EXPECT_EQ(module.DllCanUnloadNow(), S_FALSE) << "held by itself until its decoupled release";
    // Ends the object's hold on itself: afterwards the device has been destroyed exactly once and
    // the module is free.
    CloseWindow();
    EXPECT_EQ(device.destroyed, 1);
    EXPECT_EQ(module.DllCanUnloadNow(), S_OK);
}
