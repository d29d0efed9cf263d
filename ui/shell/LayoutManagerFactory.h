// Chooses a view's layout manager by the name its layout gives.
#pragma once

#include <memory>
#include <string>

#include "ui/shell/ILayoutManager.h"

class CLayoutManagerFactory {
public:
    static CLayoutManagerFactory& Instance();
    // "SingleColumnLayout", "DummyLayout" or "DoubleColumnLayout", compared exactly; any other
    // name gives none.
    std::unique_ptr<ILayoutManager> CreateLayoutManager(const std::wstring& name, IApplicationViewLayout* view,
                                                        bool verticalDivider) const;
};
