// A view of its own: a GenericView element of the layout's application area.
#pragma once

#include "ui/shell/ApplicationViewBase.h"

class CGenericApplicationView : public CApplicationViewBase<CGenericApplicationView, 106> {
public:
    // Clipped siblings and children besides what every view has.
    static constexpr DWORD kExtraStyle = WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
};
