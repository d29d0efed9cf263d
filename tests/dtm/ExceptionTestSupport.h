// What a call raises, for tests of code that reports failures as CBaseException or as a COM
// error.
#pragma once

#include <functional>
#include <optional>

#include "dtm/runtime/errors/BaseException.h"
#include "platform/com/ComError.h"

namespace dtmtest {

// The CBaseException that the call raises; nullopt when it raises none.
inline std::optional<CBaseException> Raised(const std::function<void()>& call)
{
    try {
        call();
    } catch (const CBaseException& error) {
        return error;
    }
    return std::nullopt;
}

// The HRESULT of the _com_error that the call raises; S_OK when it raises none.
inline HRESULT ComErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const _com_error& error) {
        return error.Error();
    }
    return S_OK;
}

}  // namespace dtmtest
