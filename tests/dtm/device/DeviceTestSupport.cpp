/*
 * Runs a device DTM on a scratch folder, in-memory parameter stores and a recording service
 * object, so that a test can see what it raised, from which thread, and which requests its worker
 * ran. The service object writes into a Recording that the test owns, and the DTM keeps its own
 * list of executed requests; a mutex guards each, because worker and test use them at the same
 * time. The folder and the recording are held by reference and the stores by plain pointer, so all
 * three must outlive the DTM.
 */
#include "tests/dtm/device/DeviceTestSupport.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>

#include "DeviceModel/parameters/ParameterFactory.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "DeviceModel/parameters/ValueTypes.h"
#include "DeviceModel/parameters/ValueWrapper.h"
#include "platform/win32/Win32.h"
#include "tests/dtm/runtime/ThreadTestSupport.h"
#include "tests/platform/win32/ThreadTestSupport.h"

namespace devicetest {

ModuleFolder::ModuleFolder()
{
    // copy_file creates no directories and throws when the target exists, so the parent is made
    // first and the folder must start without these files.
    for (const char* file : {"XML/DTMSettings.xml", "XML/DTMInfo.xml", "NLS/Language.xml"}) {
        const std::filesystem::path target = folder_.File(file);
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(std::filesystem::path(QUILLON_SOURCE_DIR) / file, target);
    }
    // The worker's requests are the tests' own: the DTM does not reach for its device by itself.
    std::ifstream in(folder_.File("XML/DTMSettings.xml"));
    std::string settings((std::istreambuf_iterator<char>(in)), {});
    const std::string on = "key=\"ConnectOnSetCommunication\" TurnedOn=\"1\"";
    // The search needs the exact text; settings without it stay as copied.
    if (const std::size_t at = settings.find(on); at != std::string::npos)
        settings.replace(at, on.size(), "key=\"ConnectOnSetCommunication\" TurnedOn=\"0\"");
    Write("XML/DTMSettings.xml", settings);
}

std::wstring ModuleFolder::Path() const { return Utf8ToWide(folder_.Path() + "/"); }

void ModuleFolder::Write(const std::string& relativePath, const std::string& text) const
{
    // The temporary stream closes at the end of the statement, so the text is in the file when
    // Write returns. The subfolder must exist already, as XML and NLS do after the constructor.
    std::ofstream(folder_.File(relativePath), std::ios::trunc) << text;
}

// A successful query counts as one more reference. Release never deletes, because the object is a
// member of Recording.
HRESULT FakeCommunication::QueryInterface(REFIID riid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    if (riid != IUnknown::iid && riid != IFdtCommunication::iid) return E_NOINTERFACE;
    *object = this;
    AddRef();
    return S_OK;
}

// Returns a copy, so the caller can go through it while other threads add events. An empty name
// selects every event.
std::vector<RaisedEvent> Recording::Events(const std::wstring& name) const
{
    std::lock_guard lock(mutex);
    std::vector<RaisedEvent> events;
    for (const RaisedEvent& event : events_)
        if (name.empty() || event.name == name) events.push_back(event);
    return events;
}

void Recording::Add(RaisedEvent event)
{
    std::lock_guard lock(mutex);
    events_.push_back(std::move(event));
}

// The caller gets a reference of its own and has to release it: the count goes from 1 to 2 and
// must come back to 1. The count is atomic, so the lock covers just the thread list.
IFdtCommunication* RecordingService::GetCommunication()
{
    {
        std::lock_guard lock(m_recording.mutex);
        m_recording.communicationThreads.push_back(::GetCurrentThreadId());
    }
    m_recording.communication.AddRef();
    return &m_recording.communication;
}

// Runs on the thread that raises the event, which is why the thread id is taken here.
void RecordingService::Raise(const wchar_t* name, const _bstr_t& text, LONG percent)
{
    m_recording.Add({name, text.str(), percent, ::GetCurrentThreadId()});
}

TagStores::TagStores(bool onlineAddress)
    : offline_(&offlineBuffer_, nullptr, L"OfflineParameters", false),
      online_(&onlineBuffer_, nullptr, L"OnlineParameters", true)
{
    for (CVirtualMemory* store : {&offline_, &online_}) {
        CParameterFactory factory(store, nullptr);
        // Without onlineAddress the online store holds the tag alone, and Address and SetAddress
        // may then be used for store 1 only.
        if (store == &offline_ || onlineAddress) factory.CreateNumericParameter(1, L"pollingAddress", EUInt8);
        factory.CreateStringParameter(2, L"tag", EPackedAscii, 8);
    }
    registry.AddVirtualMemory(&offline_, 1);
    registry.AddVirtualMemory(&online_, 2);
}

std::uint8_t TagStores::Address(std::int32_t store)
{
    return registry.GetVirtualMemory(store)->GetNumericParameter(1)->GetValueWrapper()->GetUInt8();
}

void TagStores::SetAddress(std::int32_t store, std::uint8_t address)
{
    registry.GetVirtualMemory(store)->GetNumericParameter(1)->GetValueWrapper()->SetUInt8(address);
}

std::wstring TagStores::Tag(std::int32_t store)
{
    return registry.GetVirtualMemory(store)->GetPrimitiveParameter(2)->GetValueWrapper()->GetText();
}

void TagStores::WriteTag(std::int32_t store, const std::wstring& tag)
{
    registry.GetVirtualMemory(store)->GetPrimitiveParameter(2)->GetValueWrapper()->SetText(tag);
}

void TagStores::ReceiveTag(std::int32_t store, const std::wstring& tag)
{
    CPrimitiveParameter* parameter = registry.GetVirtualMemory(store)->GetPrimitiveParameter(2);
    std::vector<std::uint8_t> bytes(parameter->GetValueWrapper()->GetSize());
    {
        // The bytes of the text as the device sends them: written in a scratch store.
        TagStores scratch;
        scratch.WriteTag(store, tag);
        const std::uint8_t* encoded =
            scratch.registry.GetVirtualMemory(store)->GetPrimitiveParameter(2)->GetValueWrapper()->GetPointer();
        // The bytes are copied out while scratch still lives, since encoded comes from its store.
        bytes.assign(encoded, encoded + bytes.size());
    }
    registry.GetVirtualMemory(store)->SetTransmittedData(2, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

// The order matters: a worker waiting at the gate is let go first, Terminate runs while this
// class's members still exist, and the handle is closed last.
TestCoreDTM::~TestCoreDTM()
{
    OpenGate();
    Terminate();
    if (m_gate) ::CloseHandle(m_gate);
}

std::vector<LONG> TestCoreDTM::Executed()
{
    std::lock_guard lock(m_mutex);
    return m_executed;
}

void TestCoreDTM::CloseGate()
{
    // A manual-reset event stays set once opened, so later Reserved requests pass until CloseGate
    // is called again. Before the first CloseGate there is no event and nothing is held.
    if (!m_gate) m_gate = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    ::ResetEvent(m_gate);
}

void TestCoreDTM::OpenGate()
{
    if (m_gate) ::SetEvent(m_gate);
}

bool TestCoreDTM::WorkerHeldAtGate() { return m_atGate.load(); }

// The type is recorded before the request runs, so Executed already lists a request that is still
// held. The lock is released before the wait, or Executed would block for as long as the gate is
// closed.
void TestCoreDTM::ExecuteRequest(CommandRequest* request)
{
    {
        std::lock_guard lock(m_mutex);
        m_executed.push_back(request->type);
    }
    // The wait ends after kPatience even if nobody opens the gate, and the request then runs as
    // usual.
    if (request->type == CommandRequest::Reserved && m_gate) {
        m_atGate = true;
        ::WaitForSingleObject(m_gate, quillon::test::kPatience);
        m_atGate = false;
    }
    CDTMCoreImpl::ExecuteRequest(request);
}

// Linux keeps one directory per thread under /proc/self/task, so the count includes the calling
// thread.
std::size_t ThreadCount()
{
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        (void)entry;
        ++count;
    }
    return count;
}

void StartAndEndAThread()
{
    std::atomic<long> task{0};
    // The kernel's thread id is needed here, because it names the directory looked for below.
    runtime_test::TestThread first([&] { task = ::syscall(SYS_gettid); });
    first.Join();
    // The thread's end is reported before the system has let go of its task.
    const std::string path = "/proc/self/task/" + std::to_string(task.load());
    runtime_test::Eventually([&] { return !std::filesystem::exists(path); });
}

}  // namespace devicetest
