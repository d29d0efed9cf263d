/*
 * Runs the real DTM library as a frame application would: the fixture copies it with its data
 * files below the test registry's folder, loads and registers the copy there, and creates DTM
 * objects through COM. SetUp has to come first, since the class lookup relies on what
 * DllRegisterServer wrote. Calls with an out flag pass through Boolean. Their effects are read
 * back from the DTM's status document, the calls the frame recorded and the log file. Release ends
 * a DTM and checks that the library could then be unloaded.
 */
#include "tests/dtm/services/RealDTMSupport.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "dtm/interfaces/IDTMBaseServices.h"
#include "dtm/runtime/threading/MessageLoop.h"
#include "dtm/xml/NamespaceManager.h"
#include "dtm/xml/XMLLoader.h"
#include "frame/FdtDocuments.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/Stream.h"
#include "platform/win32/Library.h"

namespace servicetest {
namespace {

namespace fs = std::filesystem;

// SetUp writes this as DTMSettings.xml. The folder "logs" and the name "dtm.log" have to match the
// path LogText reads.
constexpr char kSettings[] =
    "<?xml version='1.0' encoding='utf-8'?>\n"
    "<configuration><appSettings>\n"
    "  <add key='Logger' LogLevel='1' LogFilename='dtm.log' Truncate='1' AppBaseRelativePath='logs'"
    " maxSizeInBytes='0' numberOfMaxLogFiles='1'/>\n"
    "</appSettings></configuration>\n";

// The shared answer of the flag requests: VARIANT_TRUE, which is -1 and not 1.
HRESULT Yes(VARIANT_BOOL* result)
{
    if (!result) return E_POINTER;
    *result = VARIANT_TRUE;
    return S_OK;
}

// A file that cannot be opened reads as an empty string, because the stream iterator is then at
// its end at once.
std::string FileText(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

HRESULT FakeCommunication::ConnectRequest(IFdtCommunicationEvents*, BSTR, BSTR, BSTR, VARIANT_BOOL* result)
{
    return Yes(result);
}
HRESULT FakeCommunication::DisconnectRequest(BSTR, BSTR, VARIANT_BOOL* result) { return Yes(result); }
HRESULT FakeCommunication::TransactionRequest(BSTR, BSTR, VARIANT_BOOL* result) { return Yes(result); }
HRESULT FakeCommunication::GetSupportedProtocols(BSTR* protocols)
{
    *protocols = SysAllocString(L"");
    return S_OK;
}
HRESULT FakeCommunication::SequenceBegin(BSTR, VARIANT_BOOL* result) { return Yes(result); }
HRESULT FakeCommunication::SequenceStart(BSTR, VARIANT_BOOL* result) { return Yes(result); }
HRESULT FakeCommunication::SequenceEnd(BSTR, VARIANT_BOOL* result) { return Yes(result); }

void RealDTMTest::SetUp()
{
    m_folder = fs::path(registry.Folder()) / "dtm";
    // The data files are taken from beside the built library.
    const fs::path built = fs::path(QUILLON_LIBRARY_PATH).parent_path();
    // Creates the DTM folder and its XML folder in one go; copy_file makes no parent folders. It
    // also throws when the target exists, so each test needs a fresh registry folder.
    fs::create_directories(m_folder / "XML");
    fs::copy_file(QUILLON_LIBRARY_PATH, m_folder / fs::path(QUILLON_LIBRARY_PATH).filename());
    if (WithSatellite()) fs::copy_file(RAVELIN_LIBRARY_PATH, m_folder / fs::path(RAVELIN_LIBRARY_PATH).filename());
    fs::copy(built / "NLS", m_folder / "NLS", fs::copy_options::recursive);
    fs::copy_file(built / "XML" / "DTMInfo.xml", m_folder / "XML" / "DTMInfo.xml");
    // The temporary stream closes at the end of this statement, so the settings are complete on
    // disk before the library is loaded.
    std::ofstream(m_folder / "XML" / "DTMSettings.xml") << kSettings;
    // The DTM's log goes below the application-data folder.
    ::setenv("XDG_DATA_HOME", (fs::path(registry.Folder()) / "appdata").c_str(), 1);

    const std::wstring library = Utf8ToWide((m_folder / fs::path(QUILLON_LIBRARY_PATH).filename()).string());
    m_library = LoadLibraryW(library.c_str());
    // A failed ASSERT leaves SetUp and skips the test body, but TearDown still runs; it must cope
    // with a null library and null doubles.
    ASSERT_NE(m_library, nullptr);
    const auto registerServer = reinterpret_cast<HRESULT (*)()>(GetProcAddress(m_library, "DllRegisterServer"));
    ASSERT_NE(registerServer, nullptr);
    ASSERT_EQ(registerServer(), S_OK);
    frame = Make<FakeFrame>();
    // Replaces the double's made-up default path, as the real DTM needs schemas that exist.
    frame->schemaPath = Utf8ToWide(QUILLON_SOURCE_DIR "/frame/schemas/FDT1.2.1");
    communication = Make<FakeCommunication>();
}

void RealDTMTest::TearDown()
{
    // Handles what is still queued while the frame and the library are there; FreeLibrary comes
    // last because pending messages may lead into the library's code.
    PumpMessages();
    frame = nullptr;
    communication = nullptr;
    if (m_library) FreeLibrary(m_library);
    ::unsetenv("XDG_DATA_HOME");
}

ComPtr<IDtm> RealDTMTest::CreateDTM()
{
    CLSID clsid{};
    // EXPECT and not ASSERT, which works only in functions returning void. A failure is recorded
    // and the returned pointer may be null, so callers check it.
    EXPECT_EQ(CLSIDFromProgID(L"Quillon.DTMCore", &clsid), S_OK);
    ComPtr<IDtm> dtm;
    EXPECT_EQ(CoCreateInstance(clsid, dtm), S_OK);
    return dtm;
}

ComPtr<IPersistStreamInit> RealDTMTest::PersistOf(const ComPtr<IDtm>& dtm)
{
    ComPtr<IPersistStreamInit> persist;
    EXPECT_EQ(dtm.As(persist), S_OK);
    return persist;
}

ComPtr<IDTMBaseServices> RealDTMTest::ServicesOf(const ComPtr<IDtm>& dtm)
{
    ComPtr<IDTMBaseServices> services;
    EXPECT_EQ(dtm.As(services), S_OK);
    return services;
}

std::wstring RealDTMTest::DTMInfo(const ComPtr<IDtm>& dtm, const wchar_t* attribute)
{
    BSTR info = nullptr;
    EXPECT_EQ(ServicesOf(dtm)->GetDTMInfo(&info), S_OK);
    // With false the wrapper takes over the BSTR instead of copying it, and frees it on return.
    const _bstr_t text(info, false);
    const XmlDocument document = GetXMLLoader()->LoadFromString(text, false, GetNullNamespaceManager());
    const XmlNode value = document.documentElement().getAttributeNode(attribute);
    return value ? value.text() : L"<none>";
}

bool RealDTMTest::Boolean(const BooleanCall& call)
{
    VARIANT_BOOL result = 1;  // neither answer: a call that sets nothing shows
    EXPECT_EQ(call(&result), S_OK);
    // A call that returns S_OK without writing its flag leaves the 1, which fails here and is
    // printed; the method then returns false.
    EXPECT_TRUE(result == VARIANT_TRUE || result == VARIANT_FALSE) << result;
    return result == VARIANT_TRUE;
}

bool RealDTMTest::Environment(const ComPtr<IDtm>& dtm, const wchar_t* systemTag)
{
    // The temporary string lives until the call returns.
    return Boolean([&](VARIANT_BOOL* r) { return dtm->Environment(_bstr_t(systemTag), frame.get(), r); });
}

bool RealDTMTest::InitNew(const ComPtr<IDtm>& dtm, const std::wstring& deviceType)
{
    return Boolean([&](VARIANT_BOOL* r) { return dtm->InitNew(_bstr_t(deviceType.c_str()), r); });
}

bool RealDTMTest::Config(const ComPtr<IDtm>& dtm, const wchar_t* userLevel)
{
    const std::wstring user = frame::UserInformationDocument(userLevel);
    return Boolean([&](VARIANT_BOOL* r) { return dtm->Config(_bstr_t(user.c_str()), r); });
}

bool RealDTMTest::SetCommunication(const ComPtr<IDtm>& dtm)
{
    return Boolean([&](VARIANT_BOOL* r) { return dtm->SetCommunication(communication.get(), r); });
}

void RealDTMTest::ExpectRefused(const ComPtr<IDtm>& dtm, const BooleanCall& call, const std::wstring& callName)
{
    // The state is read before the log is measured, so nothing this read may log counts as fresh
    // text.
    const std::wstring state = State(dtm);
    const size_t logged = LogText().size();
    EXPECT_FALSE(Boolean(call)) << WideToUtf8(callName);
    EXPECT_EQ(State(dtm), state);
    const std::string fresh = LogText().substr(logged);
    EXPECT_NE(fresh.find("Operation rejected by the state machine"), std::string::npos) << fresh;
    // For callName "IDtm::Config" in state "Up" the new log text must contain "IDtm::Config
    // [State:Up]".
    EXPECT_NE(fresh.find(WideToUtf8(callName + L" [State:" + state + L"]")), std::string::npos) << fresh;
}

// Takes the reference by value: the caller has to move in its last one, or the object outlives
// this method and the unload check fails.
void RealDTMTest::Release(ComPtr<IDtm> dtm)
{
    EXPECT_TRUE(Boolean([&](VARIANT_BOOL* r) { return dtm->PrepareToRelease(r); }));
    EXPECT_EQ(State(dtm), L"Zombie");
    // Dropped before the wait, so that no reference of this method keeps the DTM alive.
    dtm = nullptr;
    EXPECT_TRUE(WaitForFrameCall(L"OnPreparedToRelease"));
    PumpMessages();
    EXPECT_EQ(CanUnloadNow(), S_OK) << "the DTM object is gone";
}

ComPtr<IStream> RealDTMTest::StoredDTM()
{
    ComPtr<IDtm> dtm = CreateDTM();
    if (!dtm) return nullptr;
    // Two different InitNew calls: this one starts the persistence without stored data, the later
    // one gives the DTM its device type. The order matters, as the DTM checks calls against its
    // state.
    EXPECT_EQ(PersistOf(dtm)->InitNew(), S_OK);
    EXPECT_TRUE(Environment(dtm));
    EXPECT_TRUE(InitNew(dtm, QuillonDeviceType()));
    EXPECT_TRUE(Config(dtm));
    ComPtr<IStream> stream;
    EXPECT_EQ(CreateMemoryStream(&stream), S_OK);
    // TRUE also clears the DTM's dirty flag. The stream is returned as Save leaves it, without a
    // rewind.
    EXPECT_EQ(PersistOf(dtm)->Save(stream, TRUE), S_OK);
    Release(std::move(dtm));
    return stream;
}

bool RealDTMTest::WaitForFrameCall(const std::wstring& method)
{
    // At most 2000 rounds of 5 ms. Just the sleeps are counted, so the real limit is somewhat
    // above ten seconds. Calls recorded before the wait count too.
    for (int waited = 0; waited < 10000; waited += 5) {
        PumpMessages();
        if (!frame->CallsOf(method).empty()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

std::vector<std::wstring> RealDTMTest::LifecycleCalls() const
{
    std::vector<std::wstring> calls;
    for (const std::wstring& call : frame->calls)
        if (!call.starts_with(L"OnErrorMessage(") && !call.starts_with(L"OnProgress(")) calls.push_back(call);
    return calls;
}

std::string RealDTMTest::LogText() const
{
    // Empty until the DTM writes its first entry, so a measurement taken earlier starts at 0.
    return FileText(fs::path(registry.Folder()) / "appdata" / "logs" / "dtm.log");
}

std::wstring RealDTMTest::QuillonDeviceType()
{
    const XmlDocument branding =
        GetXMLLoader()->LoadFromFile(_bstr_t(QUILLON_SOURCE_DIR "/XML/DTMInfo.xml"), false, GetNullNamespaceManager());
    const XmlNode deviceType =
        branding.selectSingleNode(L"//SupportedDeviceTypes/DeviceType[@name='Quillon']/DeviceTypeInfoXML/fdt:DtmDeviceType");
    // The element with its own tags, or an empty string when the branding data has no such entry.
    return deviceType ? deviceType.xml() : L"";
}

HRESULT RealDTMTest::CanUnloadNow() const
{
    const auto canUnloadNow = reinterpret_cast<HRESULT (*)()>(GetProcAddress(m_library, "DllCanUnloadNow"));
    // A library without the export gives E_FAIL, which a check for S_OK rejects just like S_FALSE.
    return canUnloadNow ? canUnloadNow() : E_FAIL;
}

}  // namespace servicetest
