// The one place where error descriptions meet the language text table: the text of the key
// "ERROR_TEXT_" followed by the code, in the current language, when the table holds one.
#pragma once

#include "platform/com/Bstr.h"

bool FindLanguageErrorText(WORD code, _bstr_t& text);
