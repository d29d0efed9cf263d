// What the DTM that owns a channel implements to take part in the channel's parameters and in
// the child DTMs below it. A child is handed over as a proxy that borrows it from the frame
// while the call lasts.
#pragma once

#include "platform/com/Bstr.h"

class CDTMProxy;
class CDtmDeviceList;

class IChannelParameterHandler {
public:
    virtual ~IChannelParameterHandler() = default;
    // Called by no channel; free for the owner's own use.
    virtual void Reserved1() = 0;

    // The channel parameter document for the protocol: empty when the owner has none,
    // "UNSUPPORTED" (any letter case) when it refuses the protocol.
    virtual _bstr_t GetChannelParameters(const _bstr_t& channelId, const _bstr_t& protocolId) = 0;
    // True when the owner accepts the parameters.
    virtual bool SetChannelParameters(const _bstr_t& channelId, const _bstr_t& protocolId,
                                      const _bstr_t& parameters) = 0;
    // A child was added below the channel (added true) or removed from it.
    virtual void OnChildChanged(const _bstr_t& channelId, CDTMProxy& child, bool added) = 0;
    // True when the child may be added below the channel (adding true) or removed from it.
    virtual bool ValidateChild(const _bstr_t& channelId, CDTMProxy& child, bool adding) = 0;
    // Gives the devices of the list their addresses on the channel, in place.
    virtual void SetChildrenAddresses(const _bstr_t& channelId, CDtmDeviceList& devices) = 0;
};
