// One FDT channel of a DTM: the COM object through which the frame reaches the channel's path and
// parameters, the child DTMs below it, scanning, communication on behalf of the children and
// function-block data; and through which the DTM itself configures the channel.
//
// The channel holds no communication or topology logic of its own: every FDT call is checked
// against the owning DTM's state and then answered from the channel's data or handed on to the
// call handler (communication, scans) or the parameter handler (channel parameters, children)
// that the channel's creator gave it. A flags word given at creation decides which FDT
// interfaces the channel answers.
//
// The channel's tag, protection and frame application tag are channel properties kept in the
// owning DTM's repository, so they are saved and loaded with the DTM.
//
// Lifetime: the frame may hold a channel longer than the DTM lives. The DTM detaches its channels
// when it terminates; a detached channel forgets its owner and handlers and refuses every call
// that needs them, as a channel without a handler does.
//
// Threads: the channel lives in the DTM's apartment and is called on the DTM object's thread.
#pragma once

#include <optional>

#include "dtm/runtime/errors/LocationLine.h"
#include "platform/com/ComObject.h"
#include "platform/fdt/IFdtChannel.h"
#include "platform/fdt/IFdtCommunication.h"
#include "platform/xml/XmlDocument.h"

class CDTMBase;
class CPersistenceManager;
class IChannelCallHandler;
class IChannelParameterHandler;

class CChannel : public ComObject<CChannel, IChannelConfiguration, IFdtChannel, IFdtChannelSubTopology,
                                  IFdtChannelSubTopology2, IFdtCommunication, IFdtFunctionBlockData, IFdtChannelScan> {
public:
    // Flag values: 1 answers sub-topology, communication and function-block data (and, with the
    // FDT 1.2.1 interfaces on, sub-topology 2 and scanning); 2 answers communication and
    // function-block data; 4 lets the channel be protected by channel assignment.
    enum Flags : ULONG { kSubTopology = 1, kCommunication = 2, kProtectable = 4 };

    CChannel();
    ~CChannel() override;

    // Stores the five creation values once, right after construction; none is checked. The
    // owner and the handlers are not counted: the owner detaches the channel before they go.
    void Init(ULONG flags, CDTMBase* owner, IChannelCallHandler* callHandler,
              IChannelParameterHandler* parameterHandler, DWORD cookie);
    // Forgets the owner and the handlers; later calls that need them are refused.
    void Detach();

    // The gated FDT interfaces are answered only as the flags allow.
    HRESULT QueryInterface(REFIID riid, void** object) override;
    ULONG AddRef() override { return ComObject::AddRef(); }
    ULONG Release() override { return ComObject::Release(); }

    // ---- IChannelConfiguration ----
    HRESULT SetParameterXML(BSTR parameters) override;
    HRESULT GetParameterXML(BSTR* parameters) override;
    HRESULT IsChannelProtected(VARIANT_BOOL* isProtected) override;
    HRESULT GetFlags(ULONG* flags) override;
    HRESULT GetChannelId(BSTR* channelId) override;
    HRESULT SetChannelId(BSTR channelId) override;
    HRESULT GetChannelTag(BSTR* tag) override;
    HRESULT SetChannelTag(BSTR tag) override;
    HRESULT GetSupportedProtocolsXML(BSTR* protocols) override;
    HRESULT AddSupportedProtocol(BSTR protocolId, BSTR protocolName) override;
    HRESULT GetChannelModes(LONG*) override { return E_NOTIMPL; }
    HRESULT SetChannelModes(LONG) override { return E_NOTIMPL; }

    // ---- IFdtChannel ----
    HRESULT GetChannelPath(BSTR* path) override;
    HRESULT GetChannelParameters(BSTR parameterPath, BSTR protocolId, BSTR* parameters) override;
    HRESULT SetChannelParameters(BSTR parameterPath, BSTR protocolId, BSTR parameters, VARIANT_BOOL* result) override;

    // ---- IFdtChannelSubTopology ----
    HRESULT ScanRequest(BSTR request, VARIANT_BOOL* result) override;
    HRESULT ValidateAddChild(BSTR childSystemTag, VARIANT_BOOL* result) override;
    HRESULT ValidateRemoveChild(BSTR childSystemTag, VARIANT_BOOL* result) override;
    HRESULT OnAddChild(BSTR childSystemTag) override;
    HRESULT OnRemoveChild(BSTR childSystemTag) override;

    // ---- IFdtChannelSubTopology2 ----
    HRESULT SetChildrenAddresses(BSTR deviceList, BSTR* addressedDeviceList) override;

    // ---- IFdtCommunication ----
    HRESULT Abort(BSTR abortRequest) override;
    HRESULT ConnectRequest(IFdtCommunicationEvents* events, BSTR invokeId, BSTR protocolId, BSTR request,
                           VARIANT_BOOL* result) override;
    HRESULT DisconnectRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result) override;
    HRESULT TransactionRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result) override;
    HRESULT GetSupportedProtocols(BSTR* protocols) override;
    HRESULT SequenceBegin(BSTR request, VARIANT_BOOL* result) override;
    HRESULT SequenceStart(BSTR request, VARIANT_BOOL* result) override;
    HRESULT SequenceEnd(BSTR request, VARIANT_BOOL* result) override;

    // ---- IFdtFunctionBlockData ----
    HRESULT SetFunctionBlockData(BSTR data, VARIANT_BOOL* result) override;
    HRESULT GetFailSafeData(BSTR request, BSTR* failSafeData) override;

    // ---- IFdtChannelScan ----
    HRESULT ScanRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result) override;
    HRESULT CancelAction(BSTR invokeId, VARIANT_BOOL* result) override;

private:
    // The properties a channel parameter document gives the channel, read and converted before
    // any of them is stored.
    struct Properties {
        _bstr_t tag;
        std::optional<_bstr_t> protection;           // "1" or "0"; only for a protectable channel
        std::optional<_bstr_t> frameApplicationTag;  // only when the document has a non-empty one
    };

    bool IsProtectable() const { return (m_flags & kProtectable) != 0; }
    // The owner and its persistence manager; 528 once the channel is detached.
    CDTMBase& Owner() const;
    CPersistenceManager& Persistence() const;
    IChannelCallHandler& CallHandler(LocationLine where = {}) const;
    void Verify(DWORD condition) const;
    // A forwarded call: the result starts FALSE, the state is checked, the call handler
    // (refused with 528 when there is none) does the rest; S_OK in every case.
    template <class Call>
    HRESULT Forward(VARIANT_BOOL* result, DWORD condition, const LocationLine& operation, Call call);
    // OnAddChild, OnRemoveChild, ValidateRemoveChild.
    void ChildCall(DWORD condition, BSTR childSystemTag, const LocationLine& operation, bool added,
                   VARIANT_BOOL* result);

    _bstr_t MakePropertyKey(const wchar_t* name) const;
    _bstr_t ReadProperty(const wchar_t* name) const;
    void WriteProperty(const wchar_t* name, const _bstr_t& value);
    static XmlDocument CreateDefaultParameterDocument();
    // Whether the channel is protected; a missing or unreadable property raises.
    bool IsProtected() const;
    // The supported-protocols text; empty while no protocol was added.
    _bstr_t SupportedProtocolsText() const;
    bool IsProtocolSupported(const _bstr_t& protocolId) const;
    // The loaded document of the text; 526 when it does not load, 559 for a tag with "/".
    XmlDocument ValidateChannelParameters(const _bstr_t& text, bool validate) const;
    // 559 for a tag with "/".
    static void CheckTag(const _bstr_t& tag);
    Properties ReadProperties(const XmlDocument& document) const;
    void StoreProperties(const Properties& properties);
    void WritePropertiesToDocument(XmlDocument& document, bool tagOnly) const;
    void RefreshParameterDocument();
    _bstr_t DefaultParametersForUnsupportedProtocol(const _bstr_t& protocolId) const;

    ULONG m_flags = kSubTopology;
    _bstr_t m_channelId = L"";
    CDTMBase* m_owner = nullptr;
    IChannelCallHandler* m_callHandler = nullptr;
    IChannelParameterHandler* m_parameterHandler = nullptr;
    DWORD m_cookie = 0;
    XmlDocument m_parameterDocument;
    XmlDocument m_protocols;
    _bstr_t m_idPath = L"/FDT/*/@fdt:id";
    _bstr_t m_tagPath = L"/FDT/*/@fdt:tag";
    _bstr_t m_protectionPath = L"/FDT/*/@protectedByChannelAssignment";
    _bstr_t m_frameApplicationTagPath = L"//@frameApplicationTag";
};
