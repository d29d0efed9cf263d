/*
 * Looks up the code's key in the language table; without a text it returns false and leaves the
 * output untouched.
 */
#include "dtm/runtime/errors/LanguageErrorText.h"

#include "dtm/runtime/text/LanguageSupport.h"

bool FindLanguageErrorText(WORD code, _bstr_t& text)
{
    CLanguageSupport* table = GetLanguageSupport();
    const _bstr_t key = table->GetErrorTextKey(code);
    if (!table->HasText(key)) return false;
    text = table->GetText(key);
    return true;
}
