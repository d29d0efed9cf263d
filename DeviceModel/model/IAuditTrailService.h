// Where the device model reports the changes that an audit trail records. The device model of
// this DTM creates none, so its services send no audit-trail events.
#pragma once

#include <cstdint>
#include <string>

class IAuditTrailService {
public:
    virtual ~IAuditTrailService() = default;
    // One event document (an FDT audit-trail event) with its flag.
    virtual void AuditTrailEvent(const std::wstring& eventDocument, std::int32_t flag) = 0;
};
