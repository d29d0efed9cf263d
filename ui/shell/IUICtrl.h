// The control's own dual interface; it has no methods beyond IDispatch. Each library numbers it
// itself (ControlLibrary::interfaceId), as it numbers its class, so the type's own id is a marker
// and no IID: a query or map entry written with IUICtrl::iid does not compile, where the id
// inherited from IDispatch would silently ask for IDispatch.
#pragma once

#include "platform/com/Unknown.h"

struct IUICtrl : IDispatch {
    struct NumberedByEachLibrary {};
    static constexpr NumberedByEachLibrary iid{};
    using base_interface = IDispatch;
};
