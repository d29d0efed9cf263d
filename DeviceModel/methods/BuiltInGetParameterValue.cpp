#include "DeviceModel/methods/BuiltInGetParameterValue.h"

#include "DeviceModel/parameters/IVirtualMemory.h"
#include "DeviceModel/parameters/PrimitiveParameter.h"
#include "dtm/runtime/threading/CriticalSection.h"
#include "dtm/xml/XMLUtilities.h"

void CBuiltInGetParameterValue::ProcessAnswer()
{
    SetReturnValue(3);
    const std::wstring text = CXMLUtilities::GetNodeValue(Page(), L"//Response/Value/@value", true).str();
    CAutoLock lock(m_parameter.GetStore() ? m_parameter.GetStore()->GetLock() : nullptr);
    std::wstring error;
    if (m_parameter.SetFromEngineeringValue(text, error)) {
        SetReturnValue(0);
        return;
    }
    // The value stays as it was, and so does what the parameter says of it: the next page that
    // asks for it, in this run or another, opens as it would have without this answer.
    m_parameter.ForgetRefusedText();
}
