// A receiver of the DTM's notifications inside a control: the areas and the edit model.
#pragma once

#include <string>

class IInternalUpdateUI {
public:
    virtual ~IInternalUpdateUI() = default;
    virtual void OnUpdateUI(int notificationId, const std::wstring& text) = 0;
};
