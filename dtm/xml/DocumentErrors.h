// How the FDT documents report failures: the log entry of an exception a handler keeps, and the
// location line a handler adds to an exception it passes on.
#pragma once

#include "dtm/runtime/errors/BaseException.h"
#include "platform/com/Bstr.h"
#include "platform/xml/XmlDocument.h"

class INamespaceManager;

// Inside a catch block: writes the exception being handled as one entry at level 1 with the
// texts of the standard handlers (a CBaseException or an adapter with its own location, every
// other kind with handlerLocation). Never throws.
void LogCaughtException(const _bstr_t& context, const _bstr_t& handlerLocation) noexcept;

// Runs the body; every failure leaves it as a CBaseException with the function's location line
// (a COM error as 549, a standard exception as 550, anything unknown as 516).
template <class Body>
auto RunWithLocation(const wchar_t* function, Body body) -> decltype(body())
{
    try {
        return body();
    } catch (...) {
        throw ConvertCurrentException(FormatLocation(function));
    }
}

// A document of the text, or of the file that source names, through the process-wide loader.
XmlDocument LoadDocument(const _bstr_t& source, bool fromFile, bool validate, INamespaceManager* namespaces);
