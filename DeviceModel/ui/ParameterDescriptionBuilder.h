// Writes what a control shows of one parameter into a ControlData element: its value, label,
// unit, help, handling, value type and, by type, its range and edit format, its choices, its
// bits or its length.
//
// The method pages fill the value-entry controls of their pages with it.
#pragma once

#include "platform/xml/XmlNode.h"

class CParameterBase;
class IVirtualMemory;

class CParameterDescriptionBuilder {
public:
    // The store may be none (the method pages describe parameters they already hold).
    explicit CParameterDescriptionBuilder(IVirtualMemory* store) : m_store(store) {}
    virtual ~CParameterDescriptionBuilder() = default;

    // The kind-dependent attributes and children of the parameter; other kinds than primitive
    // parameters get nothing.
    void FillControlData(XmlNode controlData, CParameterBase& parameter);

private:
    IVirtualMemory* m_store;
};
