#include "frame/FrameError.h"

#include <cstdio>

#include "frame/ConsoleReport.h"
#include "platform/base/PrintableText.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComError.h"

namespace frame {

void ThrowIfFailed(HRESULT hr, const std::string& what)
{
    if (SUCCEEDED(hr)) return;
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    // The failing call's own account of the cause (a path, a line, the system's reason), where
    // it left one, comes first, on one line and escaped, since it may carry a path or a file's text;
    // the code's general text follows.
    std::string cause;
    ComPtr<IErrorInfo> info;
    if (GetErrorInfo(0, &info) == S_OK && info) {
        BSTR description = nullptr;
        info->GetDescription(&description);
        // The layers below name their paths escaped already (ControlsEscaped); a DTM's text is made
        // safe here.
        cause = ControlsEscaped(OneLine(_bstr_t(description, false).utf8()));
    }
    const std::string general = WideToUtf8(HResultMessage(hr));
    throw FrameError(what + ": " + (cause.empty() ? general + " (" + code + ")" : cause + " (" + general + ", " + code + ")"));
}

}  // namespace frame
