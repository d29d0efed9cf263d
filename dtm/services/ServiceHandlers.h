// How the operations of the DTM services end an exception that they do not pass on: the standard
// handlers log it and let the operation go on. (The location-adding handlers that pass an
// exception on are RunWithLocation of the FDT documents.)
#pragma once

#include <functional>
#include <source_location>

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "platform/com/ComPtr.h"

class IDTMStatus;

// The DTM's tag as the context of a log entry; empty without a status or when the tag cannot be
// had.
_bstr_t LogContextOf(IDTMStatus* status) noexcept;

// Runs the body. Whatever it throws is logged at level 1, with the status's tag as context and
// the texts of the standard handlers (a CBaseException or an adapter with its own location,
// every other kind at the given location line, by default one that names no function at the
// caller's line); false is returned then.
bool RunLogged(IDTMStatus* status, const std::function<void()>& body, LocationLine where = FixedLocation(L"")) noexcept;

// A failing frame call, at level 1: the operation's location, the description and the HRESULT
// as signed decimal text.
void LogFrameFailure(IDTMStatus* status, const LocationLine& operation, const wchar_t* description,
                     HRESULT hr) noexcept;

// Takes over the reference that a getter handed out.
template <class I>
ComPtr<I> Adopt(I* counted)
{
    ComPtr<I> owner;
    owner.Attach(counted);
    return owner;
}
