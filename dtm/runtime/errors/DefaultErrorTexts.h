// The built-in English texts of the error codes 512 to 585.
#pragma once

#include <map>

#include "platform/com/Bstr.h"

class CDefaultErrorTexts {
public:
    virtual ~CDefaultErrorTexts() = default;
    virtual void AddText(WORD code, const _bstr_t& text) = 0;  // stores or replaces
    virtual _bstr_t GetText(WORD code) const = 0;              // "_not_found_" for a code without text
};

class CDefaultErrorTextsImpl : public CDefaultErrorTexts {
public:
    CDefaultErrorTextsImpl();  // filled with the built-in texts
    void AddText(WORD code, const _bstr_t& text) override;
    _bstr_t GetText(WORD code) const override;

private:
    std::map<WORD, _bstr_t> texts_;
};

// The process-wide table; filled once, read without a lock.
CDefaultErrorTexts& GetDefaultErrorTexts();
