/*
 * Scripts both ends of a channel for the topology tests: the parent DTM that handles the channel's
 * calls, and a child DTM whose parameter document is built from its fields. Handler calls are
 * written down as text and answered from public fields, so a test sets the fields first, makes its
 * call and then compares the record. The fixture creates the parent, takes it through the frame's
 * start sequence and empties the call and log records before the test body runs. At the end it
 * forces the state needed for release and serves messages until the frame has been told that the
 * DTM is ready.
 */
#include "tests/dtm/services/TopologyTestSupport.h"

#include "dtm/HART/SlaveAddressInfo.h"
#include "dtm/core/DTMStateMachine.h"
#include "dtm/runtime/threading/MessageLoop.h"
#include "dtm/services/DTMBaseImpl.h"
#include "dtm/services/DTMProxy.h"
#include "dtm/services/DtmDeviceList.h"
#include "dtm/services/Ravelin/ChannelDictionary.h"
#include "platform/win32/Win32.h"

namespace topologytest {

// The length comes from the BSTR itself and not from a terminator, so embedded null characters
// survive.
std::wstring Text(BSTR text) { return text ? std::wstring(text, SysStringLen(text)) : std::wstring(); }

// ---- The DTM with a channel -----------------------------------------------------------------------

BOOL ChannelTestDTM::Initialize(HINSTANCE, IDtm* self)
{
    // Without a module: its channel collection is made here, no satellite library is registered.
    if (!CDTMBase::Initialize(nullptr, self)) return FALSE;
    // nextFlags is read at this point, so it has to be set before the object is created; a later
    // change affects just the next object.
    m_channel.Attach(CreateChannel(nextFlags, this, this, this, 42));
    if (!m_channel) return FALSE;
    AddChannel(kChannelId, m_channel.get());
    ComPtr<IChannelConfiguration> configuration;
    // The protocol is declared through the channel's configuration interface, after the channel
    // has joined the collection under its id.
    m_channel.As(configuration);
    configuration->AddSupportedProtocol(_bstr_t(kHart).GetBSTR(), _bstr_t(L"HART").GetBSTR());
    return TRUE;
}

// LinkedDTMs casts the service object to this very class, so the two have to change together.
IDTMServiceObject* ChannelTestDTM::CreateServiceObject() { return new CDTMBaseImpl(); }

IFdtChannelCollection* ChannelTestDTM::OnCreateChannelCollection()
{
    // The pointer starts as null, so a failed creation hands back null and not an undefined value.
    IFdtChannelCollection* collection = nullptr;
    CChannelDictionary::CreateInstance(&collection);
    return collection;
}

CLinkedDTMListImpl& ChannelTestDTM::LinkedDTMs()
{
    // The unchecked cast holds because CreateServiceObject makes a CDTMBaseImpl. The service
    // object must exist by the time this is called.
    return *static_cast<CDTMBaseImpl*>(GetServiceObject())->GetLinkedDTMList();
}

// ReleaseDTM uses this to put the DTM into Configured whatever state the test left it in.
void ChannelTestDTM::Force(LONG state) { GetStateMachine()->SetState(state, true, L""); }

// Shared by the forwarded requests. It returns S_OK even when requestAnswer is VARIANT_FALSE, so a
// scripted refusal travels in the result alone. The result pointer may be null, as Abort has none
// to give.
HRESULT ChannelTestDTM::Record(const std::wstring& call, VARIANT_BOOL* result)
{
    handlerCalls.push_back(call);
    if (result) *result = requestAnswer;
    return S_OK;
}

// The record holds invoke id, protocol, request and cookie in that order, for example
// "ConnectRequest(ID,PROTOCOL,<r/>,5)". The events pointer is left out of it and is not kept.
HRESULT ChannelTestDTM::ConnectRequest(IFdtCommunicationEvents*, BSTR invokeId, BSTR protocolId, BSTR request,
                                       VARIANT_BOOL* result, DWORD cookie)
{
    return Record(L"ConnectRequest(" + Text(invokeId) + L"," + Text(protocolId) + L"," + Text(request) + L"," +
                      std::to_wstring(cookie) + L")",
                  result);
}

HRESULT ChannelTestDTM::DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result, DWORD cookie)
{
    return Record(L"DisconnectRequest(" + Text(invokeId) + L"," + Text(request) + L"," + std::to_wstring(cookie) + L")",
                  result);
}

HRESULT ChannelTestDTM::TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result, DWORD cookie)
{
    return Record(
        L"TransactionRequest(" + Text(invokeId) + L"," + Text(request) + L"," + std::to_wstring(cookie) + L")", result);
}

// A sub-topology scan carries no invoke id, so its record begins with the request, whereas
// ChannelScanRequest puts the invoke id first.
HRESULT ChannelTestDTM::SubTopologyScanRequest(BSTR request, VARIANT_BOOL* result, DWORD cookie)
{
    return Record(L"SubTopologyScanRequest(" + Text(request) + L"," + std::to_wstring(cookie) + L")", result);
}

HRESULT ChannelTestDTM::ChannelScanRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result, DWORD cookie)
{
    return Record(
        L"ChannelScanRequest(" + Text(invokeId) + L"," + Text(request) + L"," + std::to_wstring(cookie) + L")", result);
}

HRESULT ChannelTestDTM::CancelAction(BSTR invokeId, VARIANT_BOOL* result, DWORD cookie)
{
    return Record(L"CancelAction(" + Text(invokeId) + L"," + std::to_wstring(cookie) + L")", result);
}

// An abort has no answer to fill in, hence the null result.
HRESULT ChannelTestDTM::Abort(BSTR abortRequest, DWORD cookie)
{
    return Record(L"Abort(" + Text(abortRequest) + L"," + std::to_wstring(cookie) + L")", nullptr);
}

HRESULT ChannelTestDTM::SequenceBegin(BSTR request, VARIANT_BOOL* result, DWORD cookie)
{
    return Record(L"SequenceBegin(" + Text(request) + L"," + std::to_wstring(cookie) + L")", result);
}

HRESULT ChannelTestDTM::SequenceEnd(BSTR request, VARIANT_BOOL* result, DWORD cookie)
{
    return Record(L"SequenceEnd(" + Text(request) + L"," + std::to_wstring(cookie) + L")", result);
}

HRESULT ChannelTestDTM::SequenceStart(BSTR request, VARIANT_BOOL* result, DWORD cookie)
{
    return Record(L"SequenceStart(" + Text(request) + L"," + std::to_wstring(cookie) + L")", result);
}

// The same scripted text is returned for whatever channel and protocol is asked; the ids appear in
// the record only.
_bstr_t ChannelTestDTM::GetChannelParameters(const _bstr_t& channelId, const _bstr_t& protocolId)
{
    handlerCalls.push_back(L"GetChannelParameters(" + channelId.str() + L"," + protocolId.str() + L")");
    return channelParameters.c_str();
}

// The parameters themselves are neither recorded nor stored, so a following GetChannelParameters
// still returns the scripted text.
bool ChannelTestDTM::SetChannelParameters(const _bstr_t& channelId, const _bstr_t& protocolId, const _bstr_t&)
{
    handlerCalls.push_back(L"SetChannelParameters(" + channelId.str() + L"," + protocolId.str() + L")");
    return acceptParameters;
}

// The words "added" and "removed" tell this notification from ValidateChild, which records
// "adding" and "removing" for the question of whether the change is allowed.
void ChannelTestDTM::OnChildChanged(const _bstr_t& channelId, CDTMProxy& child, bool added)
{
    handlerCalls.push_back(L"OnChildChanged(" + channelId.str() + L"," + child.GetSystemTag().str() + L"," +
                           (added ? L"added" : L"removed") + L")");
}

bool ChannelTestDTM::ValidateChild(const _bstr_t& channelId, CDTMProxy& child, bool adding)
{
    handlerCalls.push_back(L"ValidateChild(" + channelId.str() + L"," + child.GetSystemTag().str() + L"," +
                           (adding ? L"adding" : L"removing") + L")");
    return acceptChild;
}

void ChannelTestDTM::SetChildrenAddresses(const _bstr_t& channelId, CDtmDeviceList& devices)
{
    // The number of devices goes into the record, so a test can tell an empty list from a call
    // that never came.
    handlerCalls.push_back(L"SetChildrenAddresses(" + channelId.str() + L"," + std::to_wstring(devices.GetCount()) +
                           L")");
    // Each device gets the same childAddress, written straight into its XML element, where the
    // caller finds it after the return.
    for (size_t index = 0; index < devices.GetCount(); ++index)
        devices.GetAt(index).GetElement().setAttribute(L"address", _variant_t(childAddress.c_str()));
}

// ---- The child DTM -------------------------------------------------------------------------------

std::wstring ChildDTM::Document() const
{
    // An empty usage leaves the bus category without its communication type entry, and an empty
    // address leaves out BusInformation altogether. The field values are inserted unescaped, so
    // they must not contain apostrophes, ampersands or angle brackets.
    return L"<?xml version='1.0'?><FDT xmlns='x-schema:DTMParameterSchema.xml' "
           L"xmlns:fdt='x-schema:FDTDataTypesSchema.xml'><DtmDevice fdt:tag='" +
           tag +
           L"'><fdt:DtmDeviceType><fdt:VersionInformation name='Child device' vendor='Tests' version='1'/>"
           L"<fdt:BusCategories><fdt:BusCategory busCategory='" +
           std::wstring(kHart) + L"'>" +
           (usage.empty() ? L"" : L"<fdt:CommunicationTypeEntry communicationType='" + usage + L"'/>") +
           L"</fdt:BusCategory></fdt:BusCategories></fdt:DtmDeviceType>" +
           (address.empty() ? L""
                            : L"<BusInformation><SlaveAddress slaveAddress='" + address + L"'/></BusInformation>") +
           L"</DtmDevice></FDT>";
}

// Hides the parameter interface when offersParameters is false. The out pointer is set to null
// along with E_NOINTERFACE, as COM demands; other interfaces take the normal way.
HRESULT ChildDTM::QueryInterface(REFIID riid, void** object)
{
    if (riid == IDtmParameter::iid && !offersParameters) {
        if (object) *object = nullptr;
        return E_NOINTERFACE;
    }
    return ComObject::QueryInterface(riid, object);
}

// The path is ignored and the whole document returned. The caller owns the string and has to free
// it.
HRESULT ChildDTM::GetParameters(BSTR, BSTR* parameters)
{
    if (!parameters) return E_POINTER;
    *parameters = SysAllocString(Document().c_str());
    return S_OK;
}

HRESULT ChildDTM::SetParameters(BSTR, BSTR parameters, VARIANT_BOOL* result)
{
    if (!result) return E_POINTER;
    // The document is recorded before the answer is decided, so refused documents are found in the
    // list too.
    documentsSet.push_back(Text(parameters));
    *result = setAnswer;
    // With keepsAddress the child says yes but goes on reporting its old address in the next
    // GetParameters. A scripted refusal leaves the address alone as well.
    if (setAnswer != VARIANT_TRUE || keepsAddress) return S_OK;
    CSlaveAddressInfo taken;
    // The address is read by the product's own parser, and from then on Document() reports the new
    // value.
    taken.Parse(parameters);
    address = taken.GetSlaveAddressText().str();
    return S_OK;
}

// ---- The fixture ----------------------------------------------------------------------------------

std::wstring SchemaFolder()
{
    const std::string folder = FRAME_SCHEMAS "/FDT1.2.1";
    // Widens byte by byte, which is correct only for a folder path in plain ASCII.
    return std::wstring(folder.begin(), folder.end());
}

// The three steps build on each other and have to stay in this order. A failed ASSERT leaves only
// this function, so the caller carries on after it.
void StartNew(IDtm* dtm, const wchar_t* systemTag, IFdtContainer* container)
{
    ComPtr<IPersistStreamInit> persist;
    ASSERT_EQ(dtm->QueryInterface(IPersistStreamInit::iid, reinterpret_cast<void**>(&persist)), S_OK);
    ASSERT_EQ(persist->InitNew(), S_OK);
    VARIANT_BOOL done = VARIANT_FALSE;
    ASSERT_EQ(dtm->Environment(_bstr_t(systemTag).GetBSTR(), container, &done), S_OK);
    ASSERT_EQ(done, VARIANT_TRUE);
    ASSERT_EQ(dtm->InitNew(_bstr_t(kDeviceType).GetBSTR(), &done), S_OK);
    ASSERT_EQ(done, VARIANT_TRUE);
}

void ReleaseDTM(ComPtr<IDtm>& dtm, const std::function<bool()>& released)
{
    // Nothing is left to do after an earlier release or a failed creation, so a test may release
    // the DTM itself before TearDown does.
    if (!dtm) return;
    // The cast is unchecked, so the DTM passed in must be a ChannelTestCore.
    static_cast<ChannelTestCore*>(dtm.get())->GetDevice().Force(DTMState::Configured);
    VARIANT_BOOL done = VARIANT_FALSE;
    EXPECT_EQ(dtm->PrepareToRelease(&done), S_OK);
    EXPECT_EQ(done, VARIANT_TRUE);
    // The test's own reference is dropped before the wait, so that it does not hold the object
    // while the release goes on.
    dtm = nullptr;
    // At most 500 rounds of 2 ms each give about one second. Messages are served in each round,
    // since a plain sleep would leave this thread's messages undelivered.
    for (int round = 0; round < 500 && !released(); ++round) {
        PumpMessages();
        Sleep(2);
    }
    EXPECT_TRUE(released());
    // Serves what is still queued once released() has become true, so it does not run into the
    // next test.
    PumpMessages();
}

void ChannelDTMTest::Create(ULONG flags, const wchar_t* systemTag)
{
    // The flags must be in place before CreateInstance, because the channel is made during the
    // object's initialization.
    ChannelTestDTM::nextFlags = flags;
    ASSERT_EQ(ChannelTestCore::CreateInstance(&dtm), S_OK);
    frame->schemaPath = SchemaFolder();
    frame->lentDtm = child.get();
    StartNew(dtm.get(), systemTag, frame.get());
    // Drops what the start sequence left behind, so that tests can compare complete call lists and
    // count log entries from zero.
    frame->calls.clear();
    log.Clear();
}

void ChannelDTMTest::Release()
{
    // The frame's OnPreparedToRelease call is the sign of completion; calls were emptied in
    // Create, so an entry there stems from the release.
    ReleaseDTM(dtm, [&] { return !frame->CallsOf(L"OnPreparedToRelease").empty(); });
}

std::vector<LogEntry> ChannelDTMTest::Errors(const std::wstring& description) const
{
    return servicetest::ErrorsNamed(log, description);
}

}  // namespace topologytest
