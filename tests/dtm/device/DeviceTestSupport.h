// Doubles around the device DTM: a folder that stands for the library's own (settings,
// branding data and texts), a service object that records the events the DTM raises from any of
// its threads and hands out a counted communication interface, and a device DTM over both that
// records the requests its worker runs and can hold the worker at a gate.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DeviceModel/parameters/Parameters.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "dtm/device/DTMCoreImpl.h"
#include "platform/fdt/IFdtCommunication.h"
#include "tests/dtm/core/DTMDoubles.h"
#include "tests/frame/TempFolder.h"

namespace devicetest {

// The library's folder: XML/DTMSettings.xml, XML/DTMInfo.xml and NLS/Language.xml, copies of
// the shipped files unless a test writes its own.
class ModuleFolder {
public:
    ModuleFolder();
    std::wstring Path() const;
    void Write(const std::string& relativePath, const std::string& text) const;

private:
    frametest::TempFolder folder_;
};

// The frame's communication interface: only its references count.
class FakeCommunication : public IFdtCommunication {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return ++references; }
    ULONG Release() override { return --references; }
    HRESULT Abort(BSTR) override { return E_NOTIMPL; }
    HRESULT ConnectRequest(IFdtCommunicationEvents*, BSTR, BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT DisconnectRequest(BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT TransactionRequest(BSTR, BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetSupportedProtocols(BSTR*) override { return E_NOTIMPL; }
    HRESULT SequenceBegin(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT SequenceStart(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT SequenceEnd(BSTR, VARIANT_BOOL*) override { return E_NOTIMPL; }

    std::atomic<ULONG> references{1};  // the frame's own
};

// One event the DTM raised, with the thread it came from.
struct RaisedEvent {
    std::wstring name;
    std::wstring text;
    LONG percent = 0;
    DWORD thread = 0;
};

// What the recording service object saw; owned by the test.
struct Recording {
    ServiceScript service;
    FakeCommunication communication;
    CDTMParameterDocument* parameterDocument = nullptr;
    CDeviceType* deviceType = nullptr;
    CFunctionManagerImpl* functions = nullptr;
    CUIManager* controls = nullptr;
    std::atomic<bool> lockAnswer{true};  // the frame's answer to a data-set lock
    // The frame's handler of prepared-to-release-communication, run on the thread that raises it.
    std::function<void()> onPreparedToReleaseCommunication;

    std::vector<RaisedEvent> Events(const std::wstring& name = L"") const;
    std::vector<DWORD> communicationThreads;  // threads that fetched the communication interface
    void Add(RaisedEvent event);
    mutable std::mutex mutex;

private:
    std::vector<RaisedEvent> events_;
};

class RecordingService : public FakeServiceObject {
public:
    explicit RecordingService(Recording& recording) : FakeServiceObject(recording.service), m_recording(recording) {}

    void SignalParameterChanged() override { Raise(L"ParameterChanged"); }
    void SignalFunctionChanged() override { Raise(L"FunctionChanged"); }
    void SignalError(const _bstr_t& message) override { Raise(L"Error", message); }
    void SignalPreparedToReleaseCommunication() override
    {
        Raise(L"PreparedToReleaseCommunication");
        if (m_recording.onPreparedToReleaseCommunication) m_recording.onPreparedToReleaseCommunication();
    }
    void SignalProgress(const _bstr_t& title, LONG percent, bool) override { Raise(L"Progress", title, percent); }
    IFdtCommunication* GetCommunication() override;
    CDTMParameterDocument* GetParameterDocument() override { return m_recording.parameterDocument; }
    CDeviceType* GetDeviceType() override { return m_recording.deviceType; }
    CFunctionManagerImpl* GetFunctionManager() override { return m_recording.functions; }
    CUIManager* GetUIManager() override { return m_recording.controls; }
    bool LockDataSet() override { return Raise(L"LockDataSet"), m_recording.lockAnswer.load(); }
    bool UnlockDataSet() override { return Raise(L"UnlockDataSet"), true; }
    bool SignalSaveRequest() override { return Raise(L"SaveRequest"), true; }

private:
    void Raise(const wchar_t* name, const _bstr_t& text = _bstr_t(), LONG percent = 0);
    Recording& m_recording;
};

// Parameter stores as the device model will have them: parameter 1 the polling address (one
// unsigned byte) and parameter 2 the tag (a Packed-ASCII text), in the offline store 1 and the
// online store 2.
class TagStores {
public:
    explicit TagStores(bool onlineAddress = true);
    CParameters registry;
    std::uint8_t Address(std::int32_t store);
    void SetAddress(std::int32_t store, std::uint8_t address);
    std::wstring Tag(std::int32_t store);
    // Writes the tag as a control would (first notification) or as the device would answer
    // it (second notification).
    void WriteTag(std::int32_t store, const std::wstring& tag);
    void ReceiveTag(std::int32_t store, const std::wstring& tag);

private:
    CBinaryBuffer offlineBuffer_;
    CBinaryBuffer onlineBuffer_;
    CVirtualMemory offline_;
    CVirtualMemory online_;
};

// The device DTM over the doubles.
class TestCoreDTM : public CDTMCoreImpl {
public:
    TestCoreDTM(const ModuleFolder& folder, Recording& recording) : m_folder(folder), m_recording(recording) {}
    ~TestCoreDTM() override;
    using CDTMCoreImpl::GetDeviceModel;

    // The request types the worker ran, in order.
    std::vector<LONG> Executed();
    // The next request of type Reserved holds the worker until Open.
    void CloseGate();
    void OpenGate();
    bool WorkerHeldAtGate();
    TagStores* stores = nullptr;

protected:
    _bstr_t FindModuleFolder(HINSTANCE) override { return m_folder.Path().c_str(); }
    IDTMServiceObject* CreateServiceObject() override { return new RecordingService(m_recording); }
    IParameters* GetParameterStores() override { return stores ? &stores->registry : nullptr; }
    void ExecuteRequest(CommandRequest* request) override;

private:
    const ModuleFolder& m_folder;
    Recording& m_recording;
    std::mutex m_mutex;
    std::vector<LONG> m_executed;
    HANDLE m_gate = nullptr;
    std::atomic<bool> m_atGate{false};
};

// The number of threads of this process.
std::size_t ThreadCount();
// Starts one thread and waits until it has wholly gone: a sanitizer starts a helper thread of its
// own with the process's first thread, which a count taken afterwards includes.
void StartAndEndAThread();

}  // namespace devicetest
