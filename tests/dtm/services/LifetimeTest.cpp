// The life of the service object: the process-wide services that the last DTM object releases,
// the registration of the channel-collection class, and the real DTM library created through the
// class registry.
#include "dtm/interfaces/RavelinSatellite.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/runtime/threading/MessageLoop.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Guid.h"
#include "platform/win32/Library.h"
#include "tests/dtm/ExceptionTestSupport.h"
#include "tests/dtm/services/FreshProcess.h"
#include "tests/dtm/services/ServiceTestSupport.h"
#include "tests/platform/com/TempRegistry.h"

namespace servicetest {
namespace {

namespace reg = quillon::com::registry;

// These tests check what a service object brings into the process and takes out again, mostly
// through Initialize and Terminate. The first group probes the shared text table after one or more
// Terminate calls. The next follows a fake channel through AddChannel into the channel collection
// and out of it. The last group works with a temporary registry and the loaded DTM library:
// SelfRegistration finds the satellite library by the folder of the module handle it is given.
// Where a library already loaded by an earlier test would spoil the result, the body runs in a
// fresh process.
bool LanguageTableHolds(const wchar_t* key) { return GetLanguageSupport()->HasText(key); }

std::vector<std::wstring> WarningsNamed(const LogRecorder& log, const std::wstring& description)
{
    // Only entries of level 2 whose description matches in full are kept, so the size of the
    // result is the number of times that exact warning was logged.
    std::vector<std::wstring> found;
    for (const LogEntry& entry : log.EntriesAt(2))
        if (entry.description == description) found.push_back(entry.description);
    return found;
}

TEST(ServiceObjectLife, TheLastTerminateOfTheProcessReleasesTheSharedServices)
{
    quillon::test::ApartmentScope apartment;
    TestDeviceDTM device;
    CDTMBaseImpl first, second;
    // Two initialized objects share the services. The first Terminate leaves one user, so the text
    // table must stay; the second leaves none, and the table is emptied.
    first.Initialize(&device, &device, nullptr, nullptr);
    second.Initialize(&device, &device, nullptr, nullptr);
    GetLanguageSupport()->SetText(L"LIFE_TEST_KEY", L"kept");
    first.Terminate();
    EXPECT_TRUE(LanguageTableHolds(L"LIFE_TEST_KEY")) << "another DTM object still works";
    second.Terminate();
    EXPECT_FALSE(LanguageTableHolds(L"LIFE_TEST_KEY"));
}

TEST(ServiceObjectLife, ASecondTerminateWarnsOfTheImbalanceAndChangesNothing)
{
    quillon::test::ApartmentScope apartment;
    LogRecorder log;
    TestDeviceDTM device;
    CDTMBaseImpl service;
    service.Initialize(&device, &device, nullptr, nullptr);
    service.Terminate();
    // The balanced Terminate must log nothing, so the single warning counted further down can only
    // come from the second call.
    EXPECT_TRUE(WarningsNamed(log, L"Imbalance between Initialize and Terminate detected!").empty());
    // The text is set after the balanced Terminate has already released the shared services. If
    // the surplus call released them again, this key would vanish.
    GetLanguageSupport()->SetText(L"LIFE_TEST_KEY", L"kept");
    service.Terminate();
    EXPECT_EQ(WarningsNamed(log, L"Imbalance between Initialize and Terminate detected!").size(), 1u);
    EXPECT_TRUE(LanguageTableHolds(L"LIFE_TEST_KEY")) << "no count went below zero";
    // The table belongs to the process and no further Terminate is due here, so the key is removed
    // by hand to keep it out of later tests.
    GetLanguageSupport()->Clear();
}

TEST_F(ServiceObjectTest, ANewServiceObjectWiresTheLinkedDTMListToItsContainerServices)
{
    // The cast selects the IContainerServices part of the object, whose address may differ from
    // that of the object itself, so that like is compared with like.
    EXPECT_EQ(service->GetLinkedDTMList()->GetContainerServices(), static_cast<IContainerServices*>(service.get()));
    EXPECT_EQ(service->GetLinkedDTMList()->GetCount(), 0);
}

// ---- Channel collection -----------------------------------------------------------------------

class FakeChannel : public ComObject<FakeChannel, IFdtChannel, IChannelConfiguration> {
public:
    // Stays empty until SetChannelId is called, which lets a test tell a channel that was added
    // from one that was ignored.
    std::wstring id;

    // As usual in COM, the string is allocated here and the caller has to free it.
    HRESULT GetChannelPath(BSTR* path) override
    {
        *path = SysAllocString(L"channel");
        return S_OK;
    }
    // The E_NOTIMPL methods leave their output arguments untouched, so a caller may not read them
    // after the failure.
    HRESULT GetChannelParameters(BSTR, BSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT SetChannelParameters(BSTR, BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT SetParameterXML(BSTR) override { return E_NOTIMPL; }
    HRESULT GetParameterXML(BSTR*) override { return E_NOTIMPL; }
    HRESULT IsChannelProtected(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetFlags(ULONG*) override { return E_NOTIMPL; }
    HRESULT GetChannelId(BSTR*) override { return E_NOTIMPL; }
    // AddChannel is expected to hand its id to the channel through this call; the tests read it
    // back from the id field.
    HRESULT SetChannelId(BSTR channelId) override
    {
        id = Text(channelId);
        return S_OK;
    }
    HRESULT GetChannelTag(BSTR*) override { return E_NOTIMPL; }
    HRESULT SetChannelTag(BSTR) override { return E_NOTIMPL; }
    HRESULT GetSupportedProtocolsXML(BSTR*) override { return E_NOTIMPL; }
    HRESULT AddSupportedProtocol(BSTR, BSTR) override { return E_NOTIMPL; }
    HRESULT GetChannelModes(LONG*) override { return E_NOTIMPL; }
    HRESULT SetChannelModes(LONG) override { return E_NOTIMPL; }
};

// The key is taken by value so that its address can be passed on, and it may hold a text id or a
// LONG position. An unknown key is no error: the call still has to answer S_OK, and the returned
// pointer is null.
ComPtr<IFdtChannel> Item(IFdtChannelCollection& collection, _variant_t key)
{
    ComPtr<IFdtChannel> channel;
    EXPECT_EQ(collection.Item(&key, &channel), S_OK);
    return channel;
}

TEST_F(ServiceObjectTest, AChannelIsNamedAndFoundByItsIdAndItsPosition)
{
    ComPtr<FakeChannel> channel;
    channel = Make<FakeChannel>();
    service->AddChannel(L"CH1", channel);
    EXPECT_EQ(channel->id, L"CH1");
    const ComPtr<IFdtChannelCollection> collection = Adopt(service->GetChannelCollection());
    ASSERT_TRUE(collection);
    IFdtChannel* added = channel.get();
    EXPECT_EQ(Item(*collection, L"CH1").get(), added);
    // Positions count from 1. With one channel in the collection, 1 finds it and 2 is already past
    // the end.
    EXPECT_EQ(Item(*collection, LONG{1}).get(), added);
    EXPECT_FALSE(Item(*collection, LONG{2}));
    EXPECT_FALSE(Item(*collection, L"CH2"));
    // The test keeps its pointer to the collection across this call, so the count of 0 shows that
    // the same object was emptied and not just replaced by a new one.
    service->ClearChannelCollection();
    // Starting from -1 makes sure that the 0 expected below was really written by Count.
    LONG count = -1;
    EXPECT_EQ(collection->Count(&count), S_OK);
    EXPECT_EQ(count, 0);
}

TEST_F(ServiceObjectTest, TheChannelCollectionIsGoneAfterTerminate)
{
    service->Terminate();
    EXPECT_EQ(service->GetChannelCollection(), nullptr);
    ComPtr<FakeChannel> channel;
    channel = Make<FakeChannel>();
    service->AddChannel(L"CH1", channel);  // no collection: nothing happens
    EXPECT_EQ(channel->id, L"");
    // This leaves the fixture an empty pointer, so the object cannot be terminated a second time,
    // which would log the imbalance warning.
    service.reset();
}

// ---- Registration of the channel-collection class ---------------------------------------------

// The DTM library loaded into the test: an address inside it stands for its module handle, so
// that its folder is the one the satellite library is built into.
class SatelliteRegistration : public ::testing::Test {
protected:
    void SetUp() override
    {
        library = LoadLibraryW(_bstr_t(QUILLON_LIBRARY_PATH));
        // A failed assertion in SetUp skips the test body but not TearDown, which is why TearDown
        // checks the handle before it frees the library.
        ASSERT_NE(library, nullptr);
        dtmModule = reinterpret_cast<HINSTANCE>(GetProcAddress(library, "DllCanUnloadNow"));
    }
    void TearDown() override
    {
        if (library) FreeLibrary(library);
    }

    static std::wstring RegisteredServer()
    {
        // The result of GetValue is ignored. The path starts out empty, so a missing entry comes
        // back as an empty string, which the tests read as "not registered".
        std::wstring path;
        reg::GetValue(L"CLSID\\" + GuidToString(CLSID_ChannelDictionary) + L"\\InprocServer32", L"", path);
        return path;
    }
    // An address of the test program, whose folder holds no satellite library.
    static HINSTANCE ProgramModule() { return reinterpret_cast<HINSTANCE>(&ProgramModule); }

    // Members are destroyed in reverse order, so the apartment ends before the temporary registry
    // goes. The library is freed earlier still, in TearDown.
    TempRegistry registry;
    quillon::test::ApartmentScope apartment;
    HMODULE library = nullptr;
    HINSTANCE dtmModule = nullptr;
};

// The system's library search must not find the satellite library, as it would once a test of
// the same run loaded it.
TEST_F(SatelliteRegistration, WithoutTheSatelliteLibraryTheServiceObjectCannotWork)
{
    InAFreshProcess([&] {
        TestDeviceDTM device;
        LogRecorder log;
        RecordingServiceObject service;
        // The module handle leads to the test program's folder, so SelfRegistration finds nothing
        // to register and Initialize stops with error 534.
        const auto raised = dtmtest::Raised([&] { service.Initialize(&device, &device, ProgramModule(), nullptr); });
        ASSERT_TRUE(raised);
        EXPECT_EQ(raised->GetErrorCode(), 534);
        EXPECT_TRUE(LocationNames(raised->GetLocation().str(), L"CDTMBaseImpl::SelfRegistration"));
        EXPECT_EQ(service.GetChannelCollection(), nullptr) << "the rest of the wiring did not happen";
        service.SetState(DTMState::Configured, true, L"");
        EXPECT_TRUE(service.notices.empty()) << "no observer was registered";
        EXPECT_TRUE(RegisteredServer().empty());
        // Terminate meets an object that Initialize left partly wired, without channel collection
        // or observer, and has to cope with that.
        service.Terminate();
    });
}

// A copy of the satellite library that a test of the same run loaded would register itself.
TEST_F(SatelliteRegistration, AMissingClassIsRegisteredByTheLibraryBesideTheDTM)
{
    InAFreshProcess([&] {
        TestDeviceDTM device;
        device.channelsCreatable = false;  // the collection comes from the class registry
        CDTMBaseImpl service;
        service.Initialize(&device, &device, dtmModule, nullptr);
        EXPECT_EQ(RegisteredServer(), _bstr_t(RAVELIN_LIBRARY_PATH).str());
        // The registered path alone would not prove that the entry works; creating the collection
        // through it does.
        const ComPtr<IFdtChannelCollection> collection = Adopt(service.GetChannelCollection());
        EXPECT_TRUE(collection);
        service.Terminate();
    });
}

TEST_F(SatelliteRegistration, ARegisteredClassLoadsNoLibrary)
{
    // The entry is written by hand, without loading the library, so SelfRegistration meets a class
    // that is already registered.
    ASSERT_EQ(reg::SetValue(L"CLSID\\" + GuidToString(CLSID_ChannelDictionary) + L"\\InprocServer32", L"",
                            _bstr_t(RAVELIN_LIBRARY_PATH).str()),
              S_OK);
    const std::wstring before = RegisteredServer();
    CDTMBaseImpl service;
    service.SelfRegistration(ProgramModule());  // would fail: nothing to register from there
    EXPECT_EQ(RegisteredServer(), before);
}

TEST_F(SatelliteRegistration, NoModuleNoRegistration)
{
    CDTMBaseImpl service;
    // A null module is quietly skipped even though the class is not registered, unlike a module
    // without a satellite beside it, which raises an error.
    EXPECT_FALSE(dtmtest::Raised([&] { service.SelfRegistration(nullptr); }));
    EXPECT_TRUE(RegisteredServer().empty());
}

// ---- The real DTM library ---------------------------------------------------------------------

using RegisterServer = HRESULT (*)();

// The DTM registers the satellite library beside it: a copy that a test of the same run loaded would
// register itself instead.
TEST_F(SatelliteRegistration, TheRealLibraryCreatesItsDTMObjectAndReleasesIt)
{
    InAFreshProcess([&] {
        // One function type serves both exports, since each takes no arguments and returns an
        // HRESULT.
        const auto registerServer = reinterpret_cast<RegisterServer>(GetProcAddress(library, "DllRegisterServer"));
        const auto canUnloadNow = reinterpret_cast<RegisterServer>(GetProcAddress(library, "DllCanUnloadNow"));
        // Registration has to come first: the lookup of the ProgID and the creation of the object
        // both read what it writes.
        ASSERT_EQ(registerServer(), S_OK);
        CLSID clsid{};
        ASSERT_EQ(CLSIDFromProgID(L"Quillon.DTMCore", &clsid), S_OK);
        ComPtr<IDtm> dtm;
        ASSERT_EQ(CoCreateInstance(clsid, dtm), S_OK);
        EXPECT_EQ(RegisteredServer(), _bstr_t(RAVELIN_LIBRARY_PATH).str()) << "the DTM registered its satellite";

        ComPtr<FakeFrame> frame;
        frame = Make<FakeFrame>();
        ComPtr<IPersistStreamInit> persist;
        ASSERT_EQ(dtm.As(persist), S_OK);
        EXPECT_EQ(persist->InitNew(), S_OK);
        VARIANT_BOOL result = VARIANT_FALSE;
        EXPECT_EQ(dtm->Environment(_bstr_t(L"PLANT/TT-101"), frame, &result), S_OK);
        EXPECT_EQ(result, VARIANT_TRUE);
        EXPECT_EQ(dtm->PrepareToRelease(&result), S_OK);
        EXPECT_EQ(result, VARIANT_TRUE);
        EXPECT_TRUE(frame->CallsOf(L"OnPreparedToRelease").empty()) << "not inside the frame's own call";
        // Both of the test's references must go before the unload check. What still keeps the
        // library busy after that is the reference the DTM holds on itself.
        persist = nullptr;
        dtm = nullptr;
        EXPECT_EQ(canUnloadNow(), S_FALSE) << "the DTM holds itself until its release is done";
        // The notification to the frame waits in the message queue. Running the queue delivers it
        // and lets the DTM drop its last reference, so the answer of DllCanUnloadNow turns from
        // S_FALSE to S_OK.
        PumpMessages();
        EXPECT_EQ(frame->CallsOf(L"OnPreparedToRelease"),
                  std::vector<std::wstring>{L"OnPreparedToRelease(PLANT/TT-101)"});
        EXPECT_EQ(canUnloadNow(), S_OK) << "the DTM object is gone";
    });
}

}  // namespace
}  // namespace servicetest
