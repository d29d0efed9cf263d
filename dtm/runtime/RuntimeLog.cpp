#include "dtm/runtime/RuntimeLog.h"

// No file logger is connected in this build: runtime entries are dropped.
void RuntimeLog(long, const _bstr_t&, const _bstr_t&, const _bstr_t&, const _bstr_t&) noexcept {}
