// The one exception type of the frame: a failure with a text for the user (UTF-8).
#pragma once

#include <stdexcept>
#include <string>

#include "platform/base/BaseTypes.h"

namespace frame {

class FrameError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raises a FrameError "what: <HRESULT text> (0x...)" when hr is a failure.
void ThrowIfFailed(HRESULT hr, const std::string& what);

}  // namespace frame
