// What the service object asks of the DTM class while it initialises.
#pragma once

struct IFdtChannelCollection;

class IDTMBaseCustomization {
public:
    virtual ~IDTMBaseCustomization() = default;

    // The channel collection of the DTM (the caller owns the reference); raises when none can
    // be made.
    virtual IFdtChannelCollection* OnCreateChannelCollection() = 0;
};
