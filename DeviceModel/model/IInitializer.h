// One piece of the device type's content: it fills a store or a service when the device model
// starts.
#pragma once

class IInitializer {
public:
    virtual ~IInitializer() = default;

    virtual void Initialize() = 0;
};
