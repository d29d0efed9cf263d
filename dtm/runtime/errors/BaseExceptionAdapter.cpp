#include "dtm/runtime/errors/BaseExceptionAdapter.h"

// Defined here so that the virtual table and type information live in (and are exported by)
// this library, which lets other modules' handlers match it.
IBaseExceptionAdapter::~IBaseExceptionAdapter() = default;
