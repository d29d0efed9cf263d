// The faces of a parameter: its device bytes, its value wrapper, its texts and its actions.
#pragma once

#include <cstdint>
#include <string>

class CValueWrapper;
class IOperations;

// The raw bytes that go to and come from the device.
class ITransmittable {
public:
    virtual ~ITransmittable() = default;

    // Device data for the value; count must cover the value's size.
    virtual void SetTransmittedData(const std::uint8_t* bytes, std::uint32_t count) = 0;
    virtual std::uint32_t GetTransmitSize() const = 0;
    virtual const std::uint8_t* GetTransmitData() const = 0;
};

class IRuntimeEvaluation {
public:
    virtual ~IRuntimeEvaluation() = default;

    virtual CValueWrapper* GetValueWrapper() const = 0;
};

// The texts shown for a parameter.
class IDisplayable {
public:
    virtual ~IDisplayable() = default;

    // The value as text.
    virtual std::wstring GetEngineeringValue() const = 0;
    // The user's text; false with a translated error text when it is refused (nothing is
    // written then). Never throws for bad input.
    virtual bool SetFromEngineeringValue(const std::wstring& text, std::wstring& errorText) = 0;
    virtual std::wstring GetUnit() const = 0;
    // Text keys, translated where they are shown.
    virtual std::wstring GetHelp() const = 0;
    virtual std::wstring GetLabel() const = 0;
};

// The device methods that run around editing, reading and writing a value (0 = none).
class IParameterAction {
public:
    virtual ~IParameterAction() = default;

    virtual void SetPreEditAction(std::int32_t methodId, IOperations* methodLayer) = 0;
    virtual std::int32_t GetPreEditAction() const = 0;
    // Appends one action to the post-edit list.
    virtual void SetPostEditAction(std::int32_t methodId, IOperations* methodLayer) = 0;
    // The first post-edit action, 0 when there is none.
    virtual std::int32_t GetPostEditAction() const = 0;
    virtual void SetPreReadAction(std::int32_t methodId) = 0;
    virtual std::int32_t GetPreReadAction() const = 0;
    virtual void SetPreWriteAction(std::int32_t methodId) = 0;
    virtual std::int32_t GetPreWriteAction() const = 0;
    virtual void SetPostReadAction(std::int32_t methodId) = 0;
    virtual std::int32_t GetPostReadAction() const = 0;
    virtual void SetPostWriteAction(std::int32_t methodId) = 0;
    virtual std::int32_t GetPostWriteAction() const = 0;
};
