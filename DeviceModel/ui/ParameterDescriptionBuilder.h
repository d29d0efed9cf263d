// Writes what a control shows of one parameter into a ControlData element: its value, label,
// unit, help, handling, value type and, by type, its range and edit format, its choices, its
// bits or its length; and whether its value is available, plausible and changed.
//
// The method pages fill the value-entry controls of their pages with it; the user-interface
// service describes single parameters and rolls the states of a view up with it.
#pragma once

#include <cstdint>
#include <string>

#include "platform/xml/XmlNode.h"

class CParameterBase;
class IVirtualMemory;

// The class of control a parameter needs, reported next to its description.
enum EParameterType : std::int32_t {
    EParameterTypeNumeric = 0,
    EParameterTypeString = 1,
    EParameterTypeEnumeration = 2,
    EParameterTypeBitEnumeration = 3,
    EParameterTypeUnclassified = 4,
    EParameterTypeNotPrimitive = 5,
    EParameterTypeDateTime = 6,
};

// What a view needs of one parameter's state.
struct ParameterAvailability {
    bool available = true;
    bool modified = false;
    bool semanticError = false;
    std::wstring semanticErrorText;
};

class IParameterDescriptionBuilder {
public:
    virtual ~IParameterDescriptionBuilder() = default;
    // "<ControlData />" when there is no store, the store lacks the id or building fails.
    virtual std::wstring GetParameterDescription(std::uint32_t id, bool enabled) = 0;
    virtual void SetVirtualMemory(IVirtualMemory* store) = 0;
    virtual void SetDescriptionOption(std::uint32_t maximumValueAge) = 0;
};

class ICustomParameterDescriptionBuilder : public IParameterDescriptionBuilder {
public:
    virtual std::wstring GetCustomParameterDescription(std::uint32_t id, std::int32_t& parameterType) = 0;
};

class CParameterDescriptionBuilder : public ICustomParameterDescriptionBuilder {
public:
    static constexpr std::uint32_t kDefaultMaximumValueAge = 10;

    // The store may be none (the method pages describe parameters they already hold).
    explicit CParameterDescriptionBuilder(IVirtualMemory* store) : m_store(store) {}
    ~CParameterDescriptionBuilder() override = default;

    std::wstring GetParameterDescription(std::uint32_t id, bool enabled) override;
    void SetVirtualMemory(IVirtualMemory* store) override { m_store = store; }
    void SetDescriptionOption(std::uint32_t maximumValueAge) override { m_maximumValueAge = maximumValueAge; }
    // For an id the store lacks the type is "not classified".
    std::wstring GetCustomParameterDescription(std::uint32_t id, std::int32_t& parameterType) override;

    // The kind-dependent attributes and children of the parameter; other kinds than primitive
    // parameters get nothing.
    void FillControlData(XmlNode controlData, CParameterBase& parameter);
    // Whether the value may be shown (an online value that is too old or was never read is
    // not), whether it fails its checks and whether the working copy changed it.
    ParameterAvailability GetAvailability(CParameterBase* parameter) const;
    std::int32_t GetParameterType(CParameterBase& parameter);
    std::uint32_t GetMaximumValueAge() const { return m_maximumValueAge; }

protected:
    // For value types this builder does not know.
    virtual void FillCustomValueTypeData(XmlNode& controlData, CParameterBase& parameter);
    virtual std::int32_t GetCustomParameterType(CParameterBase& parameter);

private:
    class ValueTypeData;

    bool IsOutdated(const CParameterBase& parameter) const;

    IVirtualMemory* m_store;
    std::uint32_t m_maximumValueAge = kDefaultMaximumValueAge;
};
