// The control library's picture of one DTM parameter, as the DTM describes it in a ControlData
// document: its texts, its value type and, by kind, its range, length, choices, bits, date
// parts or array elements. The texts stay valid until the descriptor's next load.
#pragma once

#include <cstdint>
#include <string>

class IParameterDescription {
public:
    virtual ~IParameterDescription() = default;
    virtual const std::wstring& GetLabel() const = 0;
    virtual const std::wstring& GetTooltip() const = 0;
    virtual const std::wstring& GetValue() const = 0;
    virtual const std::wstring& GetUnit() const = 0;
    virtual const std::wstring& GetName() const = 0;
    virtual std::int32_t GetValueType() const = 0;
    // Reloads the description from the DTM's data set (1 offline, 2 online); a refused call
    // raises the DTM's HRESULT as a COM error.
    virtual void Refresh(std::int32_t dataSet) = 0;
};
