/*
 * Replaces the held text: loading leaves it unmodified, a differing update marks it.
 */
#include "dtm/runtime/text/StringObject.h"

void CStringObject::ReadFromXML(const _bstr_t& text)
{
    value_ = text;
    dirty_ = false;
}

void CStringObject::Update(const _bstr_t& text)
{
    if (text == value_) return;
    value_ = text;
    dirty_ = true;
}
