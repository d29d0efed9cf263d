// How the template-library layer finds the C++ object behind a window without thunks: each
// window keeps, in its GWLP_WINDOWOBJECTS slot, the objects bound to it, each under the window
// procedure through which it receives the window's messages (the procedure is the key, so a
// window subclassed by objects of two classes finds each of them). A window carries at most one
// object per key.
//
// Internal to platform/atl. Every call is made on the window's own thread.
#pragma once

#include "platform/win32/Messages.h"

namespace quillon::atl::detail {

using ProcedureKey = const void*;

void BindObject(HWND hwnd, ProcedureKey key, void* object);
void* BoundObject(HWND hwnd, ProcedureKey key);
void UnbindObject(HWND hwnd, ProcedureKey key);

// The object that the window being made on this thread binds to the procedure `key` on its
// first message (creation has no other way to carry it into the procedure: the creation
// parameter is the caller's). Creations may nest (a window made while another one is being
// made, before its first message reaches the procedure): the latest object of the key is taken.
void SetPendingObject(ProcedureKey key, void* object);
void* TakePendingObject(ProcedureKey key);
// The object is no longer waiting (its creation has ended, bound or not).
void ClearPendingObject(void* object);

// A handler that throws must not unwind through the message loop: the exception is reported on
// the error stream and the message answered 0.
void ReportHandlerException() noexcept;

}  // namespace quillon::atl::detail
