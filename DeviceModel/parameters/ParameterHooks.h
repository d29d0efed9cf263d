// Hooks a parameter runs when its value changes: updaters (after writes and device data) and
// one checker (asked by CheckValue). Nothing in the device content installs either.
#pragma once

#include <cstdint>
#include <string>

class CPrimitiveParameter;
class IMenuBuilder;

class CUpdaterBase {
public:
    virtual ~CUpdaterBase() = default;

    // After a write; also run by the store pass that hands over an argument first.
    virtual void OnWritten() = 0;
    // After device data.
    virtual void OnReceived() = 0;

    void SetArgument(std::int32_t argument) { argument_ = argument; }
    std::int32_t GetArgument() const { return argument_; }
    // The user-interface service's menu builder, handed over by the store pass at the device
    // model's start (null without one). Kept as a pointer: no 32-bit argument can hold one.
    void SetMenuBuilder(IMenuBuilder* menuBuilder) { menuBuilder_ = menuBuilder; }
    IMenuBuilder* GetMenuBuilder() const { return menuBuilder_; }

private:
    std::int32_t argument_ = 0;
    IMenuBuilder* menuBuilder_ = nullptr;
};

class CCheckerBase {
public:
    virtual ~CCheckerBase() = default;

    // Whether the parameter's value is acceptable; a refusal may explain itself in message.
    virtual bool Check(CPrimitiveParameter& parameter, std::wstring& message) = 0;
};
