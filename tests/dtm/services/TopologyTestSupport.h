// A DTM class that offers one channel, with the channel's handlers of its own, and a child DTM
// that a frame places below that channel.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dtm/core/DTMBase.h"
#include "dtm/core/DTMCore.h"
#include "dtm/services/IChannelCallHandler.h"
#include "dtm/services/IChannelParameterHandler.h"
#include "platform/com/ComObject.h"
#include "platform/fdt/Fdt.h"
#include "tests/dtm/core/LogRecorder.h"
#include "tests/dtm/services/ServiceTestSupport.h"
#include "tests/platform/win32/ThreadTestSupport.h"
#include "tests/support/NullDtm.h"

class CLinkedDTMListImpl;

namespace topologytest {

constexpr wchar_t kHart[] = L"036D1498-387B-11D4-86E1-00E0987270B9";
constexpr wchar_t kChannelId[] = L"CH1";
// The device type a frame offers the channel DTM at IDtm::InitNew.
constexpr wchar_t kDeviceType[] =
    L"<?xml version='1.0'?><FDT xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><fdt:DtmDeviceType>"
    L"<fdt:VersionInformation name='Gateway' vendor='Tests' version='1'/></fdt:DtmDeviceType></FDT>";

// A DTM class with one channel "CH1" (flags as the class is told before the object is made,
// protocol HART), which is the channel's call handler and parameter handler. It records every
// handler call as "Operation(argument,...)" and answers as scripted.
class ChannelTestDTM : public CDTMBase, public IChannelCallHandler, public IChannelParameterHandler {
public:
    // The flags of the channel the next object makes.
    static inline ULONG nextFlags = 1;

    std::vector<std::wstring> handlerCalls;
    std::wstring channelParameters;             // GetChannelParameters' answer
    bool acceptParameters = true;               // SetChannelParameters' answer
    bool acceptChild = true;                    // ValidateChild's answer
    VARIANT_BOOL requestAnswer = VARIANT_TRUE;  // the forwarded requests' result
    std::wstring childAddress = L"7";           // what SetChildrenAddresses writes into each device

    BOOL Initialize(HINSTANCE module, IDtm* self) override;
    IDTMServiceObject* CreateServiceObject() override;
    IFdtChannelCollection* OnCreateChannelCollection() override;
    _bstr_t Callback_GetTag() override { return L"TT-PARENT"; }
    bool Callback_IsDeviceTypeSupported(CDeviceType&) override { return true; }

    IFdtChannel* Channel() const { return m_channel.get(); }
    // The linked-DTM list of the DTM's service object.
    CLinkedDTMListImpl& LinkedDTMs();
    // The DTM's state, forced.
    void Force(LONG state);

    // IChannelCallHandler
    HRESULT Reserved1(DWORD) override { return E_NOTIMPL; }
    HRESULT Reserved2(DWORD) override { return E_NOTIMPL; }
    HRESULT ConnectRequest(IFdtCommunicationEvents*, BSTR invokeId, BSTR protocolId, BSTR request, VARIANT_BOOL* result,
                           DWORD cookie) override;
    HRESULT DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result, DWORD cookie) override;
    HRESULT TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result, DWORD cookie) override;
    HRESULT SubTopologyScanRequest(BSTR request, VARIANT_BOOL* result, DWORD cookie) override;
    HRESULT ChannelScanRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result, DWORD cookie) override;
    HRESULT CancelAction(BSTR invokeId, VARIANT_BOOL* result, DWORD cookie) override;
    HRESULT Abort(BSTR abortRequest, DWORD cookie) override;
    HRESULT SequenceBegin(BSTR request, VARIANT_BOOL* result, DWORD cookie) override;
    HRESULT SequenceEnd(BSTR request, VARIANT_BOOL* result, DWORD cookie) override;
    HRESULT SequenceStart(BSTR request, VARIANT_BOOL* result, DWORD cookie) override;

    // IChannelParameterHandler
    void Reserved1() override {}
    _bstr_t GetChannelParameters(const _bstr_t& channelId, const _bstr_t& protocolId) override;
    bool SetChannelParameters(const _bstr_t& channelId, const _bstr_t& protocolId, const _bstr_t& parameters) override;
    void OnChildChanged(const _bstr_t& channelId, CDTMProxy& child, bool added) override;
    bool ValidateChild(const _bstr_t& channelId, CDTMProxy& child, bool adding) override;
    void SetChildrenAddresses(const _bstr_t& channelId, CDtmDeviceList& devices) override;

private:
    HRESULT Record(const std::wstring& call, VARIANT_BOOL* result);

    ComPtr<IFdtChannel> m_channel;
};

using ChannelTestCore = CDTMCoreT<ChannelTestDTM>;

// A HART field device's DTM as a channel's child: its parameter document names its device type
// with the HART protocol and its slave address. It takes a new document unless told to refuse it
// or to keep its address.
class ChildDTM : public quillon::test::NullDtm<ChildDTM, IDtmParameter> {
public:
    std::wstring tag = L"TT-CHILD";
    std::wstring usage = L"required";  // the communication type of its HART bus category
    std::wstring address = L"3";       // empty: no bus information
    VARIANT_BOOL setAnswer = VARIANT_TRUE;
    bool keepsAddress = false;
    bool offersParameters = true;  // whether it answers IDtmParameter
    std::vector<std::wstring> documentsSet;

    std::wstring Document() const;

    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return ComObject::AddRef(); }
    ULONG Release() override { return ComObject::Release(); }

    // IDtmParameter
    HRESULT GetParameters(BSTR parameterPath, BSTR* parameters) override;
    HRESULT SetParameters(BSTR parameterPath, BSTR parameters, VARIANT_BOOL* result) override;
};

// The text of a BSTR; the empty text for a null one.
std::wstring Text(BSTR text);
// The frame's FDT 1.2.1 schema folder.
std::wstring SchemaFolder();
// IPersistStreamInit::InitNew, IDtm::Environment and IDtm::InitNew, as a frame makes a new DTM.
void StartNew(IDtm* dtm, const wchar_t* systemTag, IFdtContainer* container);
// PrepareToRelease from Configured; the thread's messages are served until released() or a
// second has passed.
void ReleaseDTM(ComPtr<IDtm>& dtm, const std::function<bool()>& released);

// A DTM object of the channel class (flags as given), brought to Running by a scripted frame
// whose topology lends the child DTM, and released the frame's way at the end.
class ChannelDTMTest : public ::testing::Test {
protected:
    void SetUp() override { Create(1); }
    void TearDown() override { Release(); }
    void Create(ULONG flags, const wchar_t* systemTag = L"PLANT/LINE1");
    // The frame's release: PrepareToRelease (from Configured, where the frame releases a DTM) and
    // the frame's messages until the DTM is gone.
    void Release();

    ChannelTestDTM& Device() { return static_cast<ChannelTestCore*>(dtm.get())->GetDevice(); }
    IFdtChannel* Channel() { return Device().Channel(); }
    template <class I>
    ComPtr<I> ChannelAs()
    {
        ComPtr<I> part;
        EXPECT_EQ(Device().Channel()->QueryInterface(I::iid, reinterpret_cast<void**>(&part)), S_OK);
        return part;
    }
    // The level-1 entries with the error code's default description.
    std::vector<LogEntry> Errors(const std::wstring& description) const;

    quillon::test::ApartmentScope apartment;
    LogRecorder log;
    ComPtr<servicetest::FakeFrame> frame = servicetest::Make<servicetest::FakeFrame>();
    ComPtr<ChildDTM> child = servicetest::Make<ChildDTM>();
    ComPtr<IDtm> dtm;
};

}  // namespace topologytest
