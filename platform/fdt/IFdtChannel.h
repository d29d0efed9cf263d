// A DTM's channel objects as the frame sees them, the collection that hands them out, and the
// private interfaces through which the DTM sets them up.
#pragma once

#include "platform/com/Variant.h"

struct IFdtChannel : IDispatch {
    QUILLON_INTERFACE(IFdtChannel, IDispatch, "036D1488-387B-11D4-86E1-00E0987270B9");
    virtual HRESULT GetChannelPath(BSTR* path) = 0;
    // The first text is the frame's and is not read.
    virtual HRESULT GetChannelParameters(BSTR parameterPath, BSTR protocolId, BSTR* parameters) = 0;
    virtual HRESULT SetChannelParameters(BSTR parameterPath, BSTR protocolId, BSTR parameters,
                                         VARIANT_BOOL* result) = 0;
};

// Child DTMs below a channel. Our own interface id.
struct IFdtChannelSubTopology : IDispatch {
    QUILLON_INTERFACE(IFdtChannelSubTopology, IDispatch, "1328DA2B-AE2E-4B4D-8DA4-34057E41B9F5");
    virtual HRESULT ScanRequest(BSTR request, VARIANT_BOOL* result) = 0;
    virtual HRESULT ValidateAddChild(BSTR childSystemTag, VARIANT_BOOL* result) = 0;
    virtual HRESULT ValidateRemoveChild(BSTR childSystemTag, VARIANT_BOOL* result) = 0;
    virtual HRESULT OnAddChild(BSTR childSystemTag) = 0;
    virtual HRESULT OnRemoveChild(BSTR childSystemTag) = 0;
};

// A DTMDeviceList document in, the same list with the channel's addresses out. Our own
// interface id.
struct IFdtChannelSubTopology2 : IDispatch {
    QUILLON_INTERFACE(IFdtChannelSubTopology2, IDispatch, "2F9B3F80-E25E-4040-B23A-888EC26875F2");
    virtual HRESULT SetChildrenAddresses(BSTR deviceList, BSTR* addressedDeviceList) = 0;
};

// Our own interface id.
struct IFdtChannelScan : IDispatch {
    QUILLON_INTERFACE(IFdtChannelScan, IDispatch, "A51C1E7B-1467-4390-A90B-E599937812CC");
    virtual HRESULT ScanRequest(BSTR invokeId, BSTR request, VARIANT_BOOL* result) = 0;
    virtual HRESULT CancelAction(BSTR invokeId, VARIANT_BOOL* result) = 0;
};

// Function-block data of a channel: a check of block data and the fail-safe data document.
// Our own interface id and method names.
struct IFdtFunctionBlockData : IDispatch {
    QUILLON_INTERFACE(IFdtFunctionBlockData, IDispatch, "7E693D7A-6439-4935-B49A-4B99A655D02F");
    virtual HRESULT SetFunctionBlockData(BSTR data, VARIANT_BOOL* result) = 0;
    virtual HRESULT GetFailSafeData(BSTR request, BSTR* failSafeData) = 0;
};

// The channels of a DTM. Item takes a 1-based index (VT_I4) or a channel name (VT_BSTR) and gives
// a null channel for a key without one. Our own interface id.
struct IFdtChannelCollection : IDispatch {
    QUILLON_INTERFACE(IFdtChannelCollection, IDispatch, "9519773C-1C49-4106-8215-640D9D1A620E");
    virtual HRESULT Item(VARIANT* key, IFdtChannel** channel) = 0;
    virtual HRESULT Count(LONG* count) = 0;
};

// Filling and emptying a channel collection; the DTM's side of the collection. Our own interface id.
struct IChannelCollectionAdministration : IDispatch {
    QUILLON_INTERFACE(IChannelCollectionAdministration, IDispatch, "759D31C7-9248-41EC-B14E-5B0B9C512395");
    virtual HRESULT Add(BSTR channelId, IFdtChannel* channel) = 0;
    virtual HRESULT Clear() = 0;
};

// How the DTM configures one of its channels. The last two operations are not served by the
// channel (E_NOTIMPL). Our own interface id.
struct IChannelConfiguration : IDispatch {
    QUILLON_INTERFACE(IChannelConfiguration, IDispatch, "449DB4FF-4359-4A4D-9AF8-B75783A30385");
    virtual HRESULT SetParameterXML(BSTR parameters) = 0;
    virtual HRESULT GetParameterXML(BSTR* parameters) = 0;
    virtual HRESULT IsChannelProtected(VARIANT_BOOL* isProtected) = 0;
    virtual HRESULT GetFlags(ULONG* flags) = 0;
    virtual HRESULT GetChannelId(BSTR* channelId) = 0;
    virtual HRESULT SetChannelId(BSTR channelId) = 0;
    virtual HRESULT GetChannelTag(BSTR* tag) = 0;
    virtual HRESULT SetChannelTag(BSTR tag) = 0;
    virtual HRESULT GetSupportedProtocolsXML(BSTR* protocols) = 0;
    virtual HRESULT AddSupportedProtocol(BSTR protocolId, BSTR protocolName) = 0;
    virtual HRESULT GetChannelModes(LONG* modes) = 0;
    virtual HRESULT SetChannelModes(LONG modes) = 0;
};
