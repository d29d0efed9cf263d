/*
 * Opens a help topic by its numeric context through the HTML Help API and logs a warning when no
 * window results.
 */
#include "dtm/functions/ShowHtmlHelp.h"

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/logging/Logger.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "platform/win32/HtmlHelp.h"

HWND ShowHtmlHelp(const _bstr_t& helpFile, DWORD contextId)
{
    // An empty path is passed as null.
    const HWND window =
        HtmlHelpW(nullptr, helpFile.length() ? helpFile.GetBSTR() : nullptr, HH_HELP_CONTEXT, contextId);
    if (!window)
        RuntimeLog(LOG_LEVEL_WARNING, _bstr_t(), CurrentLocation(), L"No help was shown",
                   HtmlHelpLastFailure().c_str());
    return window;
}
