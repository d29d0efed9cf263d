// select_from_list: a choice among the entries of a ";"-separated list; the result is the
// chosen entry's index among the non-empty entries. The list opens on the entry of `initial`
// (the first for an index it does not have).
#pragma once

#include "DeviceModel/methods/BuiltInEmbedVarBase.h"
#include "DeviceModel/methods/BuiltInUIBase.h"

class CBuiltInSelectFromList : public CBuiltInUIBase, public CBuiltInEmbedVarBase {
public:
    CBuiltInSelectFromList(const std::wstring& title, CMethodEnvironment* environment, ILocalVariableAccess* locals,
                           const std::wstring& prompt, const VariableIds& ids, const std::wstring& choices,
                           std::int32_t initial = 0);
    bool ExpectsAnswer() override { return true; }
    // Reads the chosen index; an answer without a number raises the conversion's error.
    void ProcessAnswer() override;
    std::int32_t GetSelection() const { return m_selection; }

private:
    std::int32_t m_selection = 0;
};
