/*
 * Builds the page that asks for a device parameter's value: the expanded prompt, an input control,
 * the two buttons and a response preset to the parameter's current value. The base class later
 * writes the answer into the parameter.
 */
#include "DeviceModel/methods/BuiltInGetDevVarValue.h"

#include "DeviceModel/ui/DeviceModelUILayoutDescription.h"
#include "DeviceModel/parameters/IVirtualMemory.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "DeviceModel/ui/LayoutBuilder.h"
#include "DeviceModel/ui/ParameterDescriptionBuilder.h"
#include "dtm/runtime/threading/CriticalSection.h"

CBuiltInGetDevVarValue::CBuiltInGetDevVarValue(const std::wstring& title, CMethodEnvironment* environment,
                                               ILocalVariableAccess* locals, const std::wstring& prompt,
                                               const VariableIds& ids, CPrimitiveParameter& parameter)
    : CBuiltInGetParameterValue(title, parameter), CBuiltInEmbedVarBase(environment, locals, ids)
{
    const std::wstring text = StripLeadingLineBreak(ExpandMessage(prompt));
    // Taken after ExpandMessage, which locks the online store for itself, and held to the end, so
    // that the control data and the preset response describe the same value.
    CAutoLock lock(parameter.GetStore() ? parameter.GetStore()->GetLock() : nullptr);
    CDeviceModelUILayoutDescription writer(Page());
    AddViewAndCaption(writer);
    CLayoutBuilder().AddParameterControl(parameter, writer, 3, text.c_str(), true);
    // Five per line of the prompt: three lines give 15.
    writer.SetOverwriteLabelLines(5 * CountLines(text));
    AddButton(writer, 4, L"ok");
    AddButton(writer, 5, L"cancel");
    XmlNode data = Page().selectSingleNode(L"//ControlData");
    CParameterDescriptionBuilder(nullptr).FillControlData(data, parameter);
    data.setAttribute(L"modified", L"0");
    // The label is the prompt as the method wrote it.
    Page().selectSingleNode(L"/MethodPage/ControlData/@label").setText(prompt.c_str());
    // The id is written unsigned, so -1 would become 4294967295.
    const std::wstring tag = std::to_wstring(static_cast<std::uint32_t>(parameter.GetID()));
    AddResponseValue(&tag, parameter.GetEngineeringValue());
    SetResponseAttribute(L"clicked", L"ok");
}
