// The DTM library's own dual interface of its DTM object; it has no methods beyond IDispatch.
#pragma once

#include "platform/com/Proxy.h"

struct IDTMCore : IDispatch {
    QUILLON_INTERFACE(IDTMCore, IDispatch, "48E5CF98-3CB9-43F1-8143-F4C0DD459E5C");
};

// Calls from other threads run on the object's own thread.
class DTMCoreProxy : public quillon::com::Proxy<IDTMCore> {
public:
    using Proxy::Proxy;
};
QUILLON_PROXY(IDTMCore, DTMCoreProxy);
