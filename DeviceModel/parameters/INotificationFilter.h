// Decides per parameter and observer whether a store sends a change notification.
#pragma once

#include <cstdint>
#include <string>

class INotificationFilter {
public:
    virtual ~INotificationFilter() = default;

    virtual bool ShallNotify(std::int32_t parameterId, const std::wstring& observerKey) = 0;
};
