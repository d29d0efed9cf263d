// The exception interface through which exceptions of other modules are recognised. The DTM
// library exports it so that other modules may derive from it; it never raises it itself.
#pragma once

#include "platform/com/Bstr.h"

class __attribute__((visibility("default"))) IBaseExceptionAdapter {
public:
    IBaseExceptionAdapter() = default;
    IBaseExceptionAdapter(const IBaseExceptionAdapter&) = default;
    virtual ~IBaseExceptionAdapter();
    IBaseExceptionAdapter& operator=(const IBaseExceptionAdapter&) { return *this; }

    virtual WORD GetErrorCode() const = 0;
    virtual _bstr_t GetLocation() const = 0;
    virtual _bstr_t GetText() const = 0;
};
