// acknowledge: shows a message with OK and Cancel and waits for the user; a long message gets
// a taller text.
#pragma once

#include "DeviceModel/methods/BuiltInEmbedVarBase.h"
#include "DeviceModel/methods/BuiltInUIBase.h"

class CBuiltInAcknowledge : public CBuiltInUIBase, public CBuiltInEmbedVarBase {
public:
    // Builds the page; invalid_message_exception when the message cannot be expanded.
    CBuiltInAcknowledge(const std::wstring& title, CMethodEnvironment* environment, ILocalVariableAccess* locals,
                        const std::wstring& message, const VariableIds& ids);
    bool ExpectsAnswer() override { return true; }
};
