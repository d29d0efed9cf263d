// The process-wide resolver of the COM logical thread id: the id that follows one chain of COM
// calls across threads.
#pragma once

#include "platform/base/BaseTypes.h"

namespace Threading {

class COsAbstraction {
public:
    COsAbstraction() = default;
    COsAbstraction(const COsAbstraction&) = delete;
    COsAbstraction& operator=(const COsAbstraction&) = delete;
    virtual ~COsAbstraction() = default;

    // Throws std::runtime_error "::CoGetCurrentLogicalThreadId failed!" when the id cannot be had.
    GUID GetCurrentLogicalThreadId() const;

    static COsAbstraction& Instance();
};

}  // namespace Threading
