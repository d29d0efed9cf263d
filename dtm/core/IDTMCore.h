// The DTM library's own dual interface of its DTM object; it has no methods beyond IDispatch.
#pragma once

#include "platform/com/Unknown.h"

struct IDTMCore : IDispatch {
    QUILLON_INTERFACE(IDTMCore, IDispatch, "48E5CF98-3CB9-43F1-8143-F4C0DD459E5C");
};
