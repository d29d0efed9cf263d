// The control's own dual interface; it has no methods beyond IDispatch. Each library numbers it
// itself (ControlLibrary::interfaceId), as it numbers its class, so it has no id of its own here.
#pragma once

#include "platform/com/Unknown.h"

struct IUICtrl : IDispatch {};
