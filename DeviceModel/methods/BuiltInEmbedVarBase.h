// The expansion of the variables embedded in a method's messages: "%[format]{n}" shows the
// n-th parameter of the method's id list as the online store holds it, "%[format]{name}" the
// local variable of that name. The format is not used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CMethodEnvironment;
class ILocalVariableAccess;

// The ids a message's numeric placeholders index; an empty list has no entries to index.
using VariableIds = std::vector<std::int32_t>;

class CBuiltInEmbedVarBase {
public:
    CBuiltInEmbedVarBase(CMethodEnvironment* environment, ILocalVariableAccess* locals, VariableIds ids);
    virtual ~CBuiltInEmbedVarBase() = default;

    // invalid_message_exception for a placeholder that names no listed parameter (an index
    // outside the list included) or no local variable.
    std::wstring ExpandMessage(const std::wstring& message) const;

private:
    std::wstring ParameterText(const std::wstring& digits) const;
    std::wstring LocalVariableText(const std::wstring& name) const;

    CMethodEnvironment* m_environment;
    ILocalVariableAccess* m_locals;
    VariableIds m_ids;
};
