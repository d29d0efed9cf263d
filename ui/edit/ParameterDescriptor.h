// The common part of every parameter descriptor: the DTM's parameter access, the parameter's id
// and the texts and value type every ControlData carries. A concrete descriptor adds its own
// part and finishes its construction with Initialize.
#pragma once

#include <cstdint>
#include <string>

#include "dtm/interfaces/IParameterAccess.h"
#include "platform/com/ComPtr.h"
#include "platform/xml/XmlNode.h"
#include "ui/edit/IParameterDescription.h"

// Value-type codes of the DTM's value-type names.
namespace ValueType {
constexpr std::int32_t Unknown = 0;
constexpr std::int32_t PackedAscii = 80;
constexpr std::int32_t Date = 90;
constexpr std::int32_t Time = 91;
constexpr std::int32_t FFTimeValue = 101;
constexpr std::int32_t FFDateAndTime = 102;
constexpr std::int32_t FFDuration = 103;
}  // namespace ValueType

// The code of a value-type name, whatever its capitals; any other name throws
// "Can't convert the passed string to EValueType".
std::int32_t ParseValueType(const std::wstring& name);
// The same, with 0 for a name that does not convert.
std::int32_t ParseValueTypeOrUnknown(const std::wstring& name);

// The description the DTM answers for the parameter; the kind it reports goes to kind when given.
// A refused call raises its HRESULT as a COM error.
std::wstring FetchParameterDescription(IParameterAccess* access, std::int32_t dataSet, std::uint32_t parameterId,
                                       std::int32_t* kind = nullptr);
// The first "//ControlData" of the text; null when the text is no document or holds none.
XmlNode SelectControlData(const std::wstring& description);

class CParameterDescriptor : public IParameterDescription {
public:
    CParameterDescriptor(IParameterAccess* access, std::uint32_t parameterId);
    CParameterDescriptor(const CParameterDescriptor&) = delete;
    CParameterDescriptor& operator=(const CParameterDescriptor&) = delete;

    const std::wstring& GetLabel() const override { return m_label; }
    const std::wstring& GetTooltip() const override { return m_tooltip; }
    const std::wstring& GetValue() const override { return m_value; }
    const std::wstring& GetUnit() const override { return m_unit; }
    const std::wstring& GetName() const override { return m_name; }
    std::int32_t GetValueType() const override { return m_valueType; }
    void Refresh(std::int32_t dataSet) override;

    std::uint32_t GetParameterId() const { return m_parameterId; }

protected:
    // The last step of every concrete constructor: loads the given description, or fetches one
    // from the data set when it is empty.
    void Initialize(std::int32_t dataSet, const std::wstring& description);
    // A text that is no document, or holds no ControlData, leaves the descriptor as it was.
    void Load(const std::wstring& description);
    // The kind's own attributes and children of the ControlData element.
    virtual void LoadOwnPart(const XmlNode& controlData) = 0;
    // An attribute's text below the element, empty when absent.
    static std::wstring ReadText(const XmlNode& controlData, const std::wstring& xpath);
    IParameterAccess* GetAccess() const { return m_access.get(); }

private:
    ComPtr<IParameterAccess> m_access;
    std::uint32_t m_parameterId;
    std::wstring m_label;
    std::wstring m_tooltip;
    std::wstring m_value;
    std::wstring m_unit;
    std::wstring m_name;
    std::int32_t m_valueType = ValueType::Unknown;
};
