#include "frame/FrameError.h"

#include <cstdio>

#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"

namespace frame {

void ThrowIfFailed(HRESULT hr, const std::string& what)
{
    if (SUCCEEDED(hr)) return;
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    throw FrameError(what + ": " + WideToUtf8(HResultMessage(hr)) + " (" + code + ")");
}

}  // namespace frame
