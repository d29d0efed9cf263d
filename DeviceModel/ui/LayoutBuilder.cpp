#include "DeviceModel/ui/LayoutBuilder.h"

#include <string>

#include "DeviceModel/ui/DeviceModelUILayoutDescription.h"
#include "DeviceModel/parameters/BitEnumParameter.h"
#include "DeviceModel/parameters/ParameterBase.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "dtm/runtime/text/LanguageSupport.h"

namespace {

bool Between(std::int32_t type, std::int32_t first, std::int32_t last) { return type >= first && type <= last; }

void AddBits(CBitEnumParameter& bits, CDeviceModelUILayoutDescription& writer)
{
    for (std::int32_t i = 0; i < bits.GetPossibleValueCount(); ++i) {
        const std::uint32_t bit = bits.GetPossibleValueAt(i);
        writer.AddBitEnumerator(GetLanguageText(bits.GetValueLabel(bit).c_str()), bit,
                                GetLanguageText(bits.GetValueHelp(bit).c_str()));
    }
}

}  // namespace

void CLayoutBuilder::AddParameterControl(CParameterBase& parameter, CDeviceModelUILayoutDescription& writer,
                                         unsigned long controlId, const _bstr_t& label, bool)
{
    auto* primitive = dynamic_cast<CPrimitiveParameter*>(&parameter);
    if (parameter.GetKind() != EPrimitive || !primitive) return;
    const _bstr_t tag = std::to_wstring(static_cast<std::uint32_t>(parameter.GetID())).c_str();
    const _bstr_t text = label.length() ? label : GetLanguageText(parameter.GetLabel().c_str());
    const std::int32_t type = primitive->GetValueType();
    if (Between(type, 10, 13) || Between(type, 18, 21) || type == 50 || type == 51) {
        writer.AddNumericControl(controlId, tag, text, false);
    } else if (Between(type, 40, 43) || Between(type, 60, 63)) {
        writer.AddComboBoxControl(controlId, tag, text, false);
    } else if (Between(type, 70, 73)) {
        writer.AddBitEnumeratedControl(controlId, tag, text, false);
        if (auto* bits = dynamic_cast<CBitEnumParameter*>(primitive)) AddBits(*bits, writer);
    } else if (type == 80) {
        writer.AddPackedAsciiControl(controlId, tag, text, -1, false);
    } else if (type == 81) {
        writer.AddTextControl(controlId, tag, text, -1, false);
    } else if (type == 90 || type == 92) {
        writer.AddDatePickerControl(controlId, tag, text, false);
    }
}
