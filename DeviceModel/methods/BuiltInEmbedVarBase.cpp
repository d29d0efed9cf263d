/*
 * Replaces the placeholders of a method's message with current values. ExpandMessage scans from
 * left to right and copies plain text as it stands; digits between the braces lead to
 * ParameterText and the online store, anything else to LocalVariableText. A placeholder that
 * cannot be resolved throws invalid_message_exception, so no half-expanded message is returned.
 */
#include "DeviceModel/methods/BuiltInEmbedVarBase.h"

#include <algorithm>
#include <cwctype>

#include "DeviceModel/methods/MethodEnvironment.h"
#include "DeviceModel/model/ILocalVariableAccess.h"
#include "DeviceModel/model/MethodExceptions.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/IVirtualMemory.h"
#include "DeviceModel/parameters/Parameters.h"
#include "dtm/runtime/text/LanguageSupport.h"
#include "dtm/runtime/threading/CriticalSection.h"

namespace {

// Only the digits 0 to 9 make an index; an empty text or one such as "2a" is looked up as a local
// variable's name.
bool IsIndex(const std::wstring& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// A value in a sentence has no field to fill: the blanks that pad its field's width would stand
// in the sentence.
std::wstring Unpadded(const std::wstring& value)
{
    const std::size_t first = value.find_first_not_of(L' ');
    return first == std::wstring::npos ? std::wstring() : value.substr(first, value.find_last_not_of(L' ') - first + 1);
}

}  // namespace

CBuiltInEmbedVarBase::CBuiltInEmbedVarBase(CMethodEnvironment* environment, ILocalVariableAccess* locals,
                                           VariableIds ids)
    : m_environment(environment), m_locals(locals), m_ids(std::move(ids))
{
}

std::wstring CBuiltInEmbedVarBase::ExpandMessage(const std::wstring& message) const
{
    std::wstring out;
    std::size_t pos = 0;
    for (;;) {
        // A search that fails hands its npos on to the next, so the one test of close covers a
        // missing percent sign, opening or closing brace. The rest of the message is then copied
        // unchanged.
        const std::size_t percent = message.find(L'%', pos);
        const std::size_t open = percent == std::wstring::npos ? percent : message.find(L'{', percent);
        const std::size_t close = open == std::wstring::npos ? open : message.find(L'}', open);
        if (close == std::wstring::npos) break;
        // In "50% of %{0}" the second percent sign, at 7, comes before the brace at 8: "50%" is
        // copied as text and the scan goes on at 3.
        if (message.find(L'%', percent + 1) < open) {
            // Not a placeholder of its own: the text runs on to the next percent sign.
            out.append(message, pos, percent + 1 - pos);
            pos = percent + 1;
            continue;
        }
        out.append(message, pos, percent - pos);
        const std::wstring inside = message.substr(open + 1, close - open - 1);
        // The value goes straight to the output and is not scanned again, so a percent sign or
        // brace in it stays plain text.
        out += Unpadded(IsIndex(inside) ? ParameterText(inside) : LocalVariableText(inside));
        pos = close + 1;
    }
    out.append(message, pos, std::wstring::npos);
    return out;
}

std::wstring CBuiltInEmbedVarBase::ParameterText(const std::wstring& digits) const
{
    try {
        // An index too large for stoul throws as well, and the catch turns it into the same
        // exception as an index outside the list.
        const unsigned long index = std::stoul(digits);
        if (index >= m_ids.size()) throw invalid_message_exception();
        // A null pointer is no exception: the catch below could not stop its use.
        CParameters* stores = m_environment ? m_environment->GetParameters() : nullptr;
        IVirtualMemory* online = stores ? stores->GetVirtualMemory(kOnlineStore) : nullptr;
        if (!online) throw invalid_message_exception();
        CAutoLock lock(online->GetLock());
        CPrimitiveParameter* parameter = online->FindPrimitiveParameter(m_ids[index]);
        if (!parameter) throw invalid_message_exception();
        // An enumeration shows its label in the user's language instead of its value.
        if (auto* enumeration = dynamic_cast<CEnumParameter*>(parameter))
            return GetLanguageText(enumeration->GetCurrentValueLabel().c_str()).str();
        return parameter->GetEngineeringValue();
    } catch (...) {
        throw invalid_message_exception();
    }
}

std::wstring CBuiltInEmbedVarBase::LocalVariableText(const std::wstring& name) const
{
    CParameterBase* variable = m_locals ? m_locals->GetLocalParameter(name) : nullptr;
    if (!variable) throw invalid_message_exception();
    return variable->GetEngineeringValue();
}
