// The DTM's channel objects and their collection.
#pragma once

#include "platform/com/Bstr.h"

struct IFdtChannel;
struct IFdtChannelCollection;
class CDTMBase;
class IChannelCallHandler;
class IChannelParameterHandler;

class IChannelAdministration {
public:
    virtual ~IChannelAdministration() = default;

    // Adds the channel (the reference stays the caller's) under its id.
    virtual void AddChannel(const _bstr_t& channelId, IFdtChannel* channel) = 0;
    // A new channel object initialised with the five values (the caller owns the reference),
    // or null when no channel object can be made.
    virtual IFdtChannel* CreateChannel(DWORD flags, CDTMBase* owner, IChannelCallHandler* callHandler,
                                       IChannelParameterHandler* parameterHandler, DWORD cookie) = 0;
    // The collection with a reference for the caller, or null.
    virtual IFdtChannelCollection* GetChannelCollection() = 0;
    virtual void ClearChannelCollection() = 0;
};
