// Work handed to another thread as one object: the thread runs Execute once and deletes it.
#pragma once

class IDecoupledFunctionObject {
public:
    virtual ~IDecoupledFunctionObject() = default;
    virtual void Execute() = 0;
};
