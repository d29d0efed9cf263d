/*
 * Asks for a local variable's value and writes the answer back. The constructor builds the page
 * from the variable's current value, and ProcessAnswer looks the variable up again by name and
 * lets it parse the entered text. A missing variable or a refused text does not end the method; it
 * only shows in the return value.
 */
#include "DeviceModel/methods/BuiltInGetLocalVarValue.h"

#include "DeviceModel/ui/DeviceModelUILayoutDescription.h"
#include "DeviceModel/model/ILocalVariableAccess.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "DeviceModel/ui/ParameterDescriptionBuilder.h"
#include "dtm/xml/XMLUtilities.h"

CBuiltInGetLocalVarValue::CBuiltInGetLocalVarValue(const std::wstring& title, CMethodEnvironment* environment,
                                                   ILocalVariableAccess* locals, const std::wstring& prompt,
                                                   const VariableIds& ids, const std::wstring& name)
    : CBuiltInUIBase(title), CBuiltInEmbedVarBase(environment, locals, ids), m_name(name), m_locals(locals)
{
    const std::wstring text = StripLeadingLineBreak(ExpandMessage(prompt));
    // Null access and an unknown name are handled alike: the page is built without an input
    // control.
    CParameterBase* variable = locals ? locals->GetLocalParameter(name) : nullptr;
    CDeviceModelUILayoutDescription writer(Page());
    AddViewAndCaption(writer);
    std::wstring tag;
    std::wstring value;
    if (variable) {
        tag = std::to_wstring(static_cast<std::uint32_t>(variable->GetID()));
        value = variable->GetEngineeringValue();
        auto* primitive = dynamic_cast<CPrimitiveParameter*>(variable);
        // Only a primitive parameter with a numeric value gets the numeric control; everything
        // else is entered as text.
        if (primitive && primitive->GetValueWrapper()->IsNumeric())
            writer.AddNumericControl(3, tag.c_str(), text.c_str(), false);
        else
            writer.AddTextControl(3, tag.c_str(), text.c_str(), -1, false);
    }
    writer.SetOverwriteLabelLines(5 * CountLines(text));
    AddButton(writer, 4, L"ok");
    AddButton(writer, 5, L"cancel");
    if (variable) {
        XmlNode data = Page().selectSingleNode(L"//ControlData");
        CParameterDescriptionBuilder(nullptr).FillControlData(data, *variable);
        data.setAttribute(L"modified", L"0");
        data.setAttribute(L"label", text);
    }
    // Added even without a variable, then with an empty tag and value, so that the page still has
    // a response.
    AddResponseValue(&tag, value);
    SetResponseAttribute(L"clicked", L"ok");
}

void CBuiltInGetLocalVarValue::ProcessAnswer()
{
    // Set before anything is read, so that only an accepted value changes it to 0.
    SetReturnValue(3);
    const std::wstring text = CXMLUtilities::GetNodeValue(Page(), L"//Response/Value/@value", true).str();
    CParameterBase* variable = m_locals ? m_locals->GetLocalParameter(m_name) : nullptr;
    std::wstring error;
    // A missing variable leaves here with 3 and an accepted value with 0. Only a refused text goes
    // on to the lines below, where the variable is known to exist.
    if (!variable || variable->SetFromEngineeringValue(text, error)) {
        if (variable) SetReturnValue(0);
        return;
    }
    // The variable keeps its value, and the next page that asks for it opens as before.
    if (CPrimitiveParameter* primitive = variable->AsPrimitive()) primitive->ForgetRefusedText();
}
