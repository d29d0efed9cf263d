// The masks with which a method's HART built-ins judge each answer.
#pragma once

class IBuiltInMasks {
public:
    virtual ~IBuiltInMasks() = default;

    virtual void SetDefaults() = 0;
};
