/*
 * Tests raw values against a range's bounds and keeps the ranges in an owned chain that grows at
 * its tail.
 */
#include "DeviceModel/parameters/NumericOptions.h"

#include <cmath>

namespace {
constexpr double kTolerance = 0.00001;
}

CNumericRange::CNumericRange(CNumericRange* next, double minimum, double maximum)
    : next_(next), minimum_(minimum), maximum_(maximum)
{
}

CNumericRange::~CNumericRange()
{
    // Unlink iteratively so that a long chain cannot exhaust the stack.
    std::unique_ptr<CNumericRange> rest = std::move(next_);
    while (rest) {
        // The move empties next_ before the old link is destroyed, so that link's destructor has
        // nothing left to walk.
        rest = std::move(rest->next_);
    }
}

bool CNumericRange::Contains(double value) const
{
    // NaN fails both tests. With a maximum of 10, 10.000005 passes and 10.1 does not.
    return (value >= minimum_ || std::fabs(minimum_ - value) <= kTolerance) &&
           (value <= maximum_ || std::fabs(value - maximum_) <= kTolerance);
}

void CNumericOptions::AppendRange(CNumericRange* range)
{
    if (!firstRange_) {
        firstRange_.reset(range);
        return;
    }
    CNumericRange* last = firstRange_.get();
    while (last->GetNext() != nullptr) {
        last = last->GetNext();
    }
    last->SetNext(range);
}
