// put_message: shows a message with an OK button and waits for the user.
#pragma once

#include "DeviceModel/methods/BuiltInEmbedVarBase.h"
#include "DeviceModel/methods/BuiltInUIBase.h"

class CBuiltInPutMessage : public CBuiltInUIBase, public CBuiltInEmbedVarBase {
public:
    // Builds the page; invalid_message_exception when the message cannot be expanded.
    CBuiltInPutMessage(const std::wstring& title, CMethodEnvironment* environment, ILocalVariableAccess* locals,
                       const std::wstring& message, const VariableIds& ids);
    bool ExpectsAnswer() override { return true; }
};
