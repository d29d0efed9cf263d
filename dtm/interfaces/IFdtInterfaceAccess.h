// The frame's interfaces as the DTM reaches them from any of its threads: each call hands out a
// fresh reference for the calling thread (the caller owns it), or null.
#pragma once

struct IFdtCommunication;
struct IFdtContainer;
struct IDtmEvents;
struct IDtmEvents2;
struct IDtmScanEvents;
struct IDtmAuditTrailEvents;

class IFdtInterfaceAccess {
public:
    virtual ~IFdtInterfaceAccess() = default;

    virtual IFdtCommunication* GetCommunication() = 0;
    virtual IFdtContainer* GetContainer() = 0;
    virtual IDtmEvents* GetDtmEvents() = 0;
    virtual IDtmEvents2* GetDtmEvents2() = 0;
    virtual IDtmScanEvents* GetDtmScanEvents() = 0;
    virtual IDtmAuditTrailEvents* GetDtmAuditTrailEvents() = 0;
};
