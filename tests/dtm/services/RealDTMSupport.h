// The real DTM library under test: a copy of its own with its satellite library and data files
// in a temporary folder, whose settings log every error there, registered in a class registry
// of the test's own; a scripted frame and a channel to hand the DTM.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "dtm/interfaces/IDTMBaseServices.h"
#include "platform/fdt/Fdt.h"
#include "tests/dtm/services/ServiceTestSupport.h"
#include "tests/platform/com/TempRegistry.h"

namespace servicetest {

// A channel that takes every request and answers none.
class FakeCommunication : public ComObject<FakeCommunication, IFdtCommunication> {
public:
    HRESULT Abort(BSTR) override { return S_OK; }
    HRESULT ConnectRequest(IFdtCommunicationEvents*, BSTR, BSTR, BSTR, VARIANT_BOOL* result) override;
    HRESULT DisconnectRequest(BSTR, BSTR, VARIANT_BOOL* result) override;
    HRESULT TransactionRequest(BSTR, BSTR, VARIANT_BOOL* result) override;
    HRESULT GetSupportedProtocols(BSTR* protocols) override;
    HRESULT SequenceBegin(BSTR, VARIANT_BOOL* result) override;
    HRESULT SequenceStart(BSTR, VARIANT_BOOL* result) override;
    HRESULT SequenceEnd(BSTR, VARIANT_BOOL* result) override;
};

class RealDTMTest : public ::testing::Test {
protected:
    using BooleanCall = std::function<HRESULT(VARIANT_BOOL*)>;

    void SetUp() override;
    void TearDown() override;
    // Whether the satellite library of the channel collection goes beside the DTM library.
    virtual bool WithSatellite() const { return true; }

    // A new DTM object of the library through the class registry.
    ComPtr<IDtm> CreateDTM();
    static ComPtr<IPersistStreamInit> PersistOf(const ComPtr<IDtm>& dtm);
    static ComPtr<IDTMBaseServices> ServicesOf(const ComPtr<IDtm>& dtm);
    // Attributes of the DTM's status document.
    static std::wstring DTMInfo(const ComPtr<IDtm>& dtm, const wchar_t* attribute);
    static std::wstring State(const ComPtr<IDtm>& dtm) { return DTMInfo(dtm, L"state"); }

    // The boolean answer of a call that must return S_OK.
    static bool Boolean(const BooleanCall& call);
    bool Environment(const ComPtr<IDtm>& dtm, const wchar_t* systemTag = L"PLANT/QUILLON-1");
    static bool InitNew(const ComPtr<IDtm>& dtm, const std::wstring& deviceType);
    static bool Config(const ComPtr<IDtm>& dtm, const wchar_t* userLevel = L"maintenance");
    bool SetCommunication(const ComPtr<IDtm>& dtm);
    // The call answers FALSE, leaves the state, and the DTM logged its refusal by the state
    // machine naming the call and the state.
    void ExpectRefused(const ComPtr<IDtm>& dtm, const BooleanCall& call, const std::wstring& callName);
    // PrepareToRelease, the frame's messages handled until the DTM has gone, the frame's last
    // reference dropped.
    void Release(ComPtr<IDtm> dtm);
    // A configured new DTM saved into a stream, then released.
    ComPtr<IStream> StoredDTM();

    // Pumps the frame thread's messages until the frame received the method's call (bounded).
    bool WaitForFrameCall(const std::wstring& method);
    // The frame's calls without the device DTM's own error messages and progress.
    std::vector<std::wstring> LifecycleCalls() const;
    // The DTM library's log so far.
    std::string LogText() const;
    // The Quillon device type of the branding data, as a frame offers it.
    static std::wstring QuillonDeviceType();
    HRESULT CanUnloadNow() const;
    const std::filesystem::path& LibraryFolder() const { return m_folder; }

    TempRegistry registry;
    quillon::test::ApartmentScope apartment;
    ComPtr<FakeFrame> frame;
    ComPtr<FakeCommunication> communication;

private:
    std::filesystem::path m_folder;
    HMODULE m_library = nullptr;
};

}  // namespace servicetest
