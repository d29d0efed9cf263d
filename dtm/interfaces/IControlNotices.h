// Where the DTM's notices to its open user-interface controls go: they are queued for the
// controls and delivered in order by the user-interface manager's notification worker.
#pragma once

#include "platform/com/Bstr.h"

class IControlNotices {
public:
    virtual ~IControlNotices() = default;

    // Every registered control.
    virtual void NotifyAll(LONG notificationId, const _bstr_t& text) = 0;
    // The control registered under the key (its ProgID); dropped when there is none.
    virtual void Notify(const _bstr_t& controlKey, LONG notificationId, const _bstr_t& text) = 0;
};
