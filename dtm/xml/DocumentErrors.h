// How the FDT documents report failures: the log entry of an exception a handler keeps, and the
// location line a handler adds to an exception it passes on.
#pragma once

#include <utility>

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/LocationLine.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "platform/com/Bstr.h"
#include "platform/xml/XmlDocument.h"

class INamespaceManager;

// Runs the body; every failure leaves it as a CBaseException with the location line (a COM
// error as 549, a standard exception as 550, anything unknown as 516): the calling function's,
// or the fixed one given first.
template <class Body>
auto RunWithLocation(const LocationLine& where, Body body) -> decltype(body())
{
    try {
        return body();
    } catch (...) {
        throw ConvertCurrentException(where);
    }
}

template <class Body>
auto RunWithLocation(Body body, LocationLine where = {}) -> decltype(body())
{
    return RunWithLocation(where, std::move(body));
}

// A document of the text, or of the file that source names, through the process-wide loader.
XmlDocument LoadDocument(const _bstr_t& source, bool fromFile, bool validate, INamespaceManager* namespaces);
