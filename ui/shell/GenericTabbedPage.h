// A page of a tabbed view.
#pragma once

#include "ui/shell/ApplicationViewBase.h"

class CGenericTabbedPage : public CApplicationViewBase<CGenericTabbedPage, 111> {
public:
    static constexpr DWORD kExtraStyle = 0;
};
