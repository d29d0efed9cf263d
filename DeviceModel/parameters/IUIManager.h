// The outlet through which the device model (its stores, method pages and observe service)
// tells the open user-interface controls of changes.
//
// The user-interface manager implements it: it queues each notification for its own
// notification worker, so no control code ever runs on the caller's thread (and so never
// under the device-model lock that the callers of the stores hold).
#pragma once

#include <cstdint>
#include <string>

class IUIManager {
public:
    virtual ~IUIManager() = default;

    // Queues one notification for the control registered under the key (a control's ProgID);
    // nothing when no control has that key or while the manager is closing.
    virtual void Notify(const std::wstring& controlKey, std::int32_t notificationId, const std::wstring& text) = 0;
    // Queues one notification for every registered control; nothing while the manager is closing.
    virtual void NotifyAll(std::int32_t notificationId, const std::wstring& text) = 0;
};
