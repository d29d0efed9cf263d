// Something that can hold a resource for the calling thread between uses.
#pragma once

class IOptimizable {
public:
    virtual ~IOptimizable() = default;
    virtual void Optimize() = 0;
    virtual void Unoptimize() = 0;
};
