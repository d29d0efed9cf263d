#include "dtm/runtime/LanguageErrorText.h"

// No language table is loaded in this build: every description falls back to the built-in
// default texts.
bool FindLanguageErrorText(WORD, _bstr_t&) { return false; }
