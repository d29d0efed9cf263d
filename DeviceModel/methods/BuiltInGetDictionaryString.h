// The text of a language key, for a method that needs it in a byte buffer.
#pragma once

#include <string>

#include "DeviceModel/methods/BuiltInBasicBase.h"

class CBuiltInGetDictionaryString : public CBuiltInBasicBase {
public:
    explicit CBuiltInGetDictionaryString(std::wstring key) : m_key(std::move(key)) {}

    // The text as UTF-8 in at most length - 1 bytes, cut only between characters, followed by
    // zeros up to the buffer's length; whether the language table holds the key. Nothing is
    // written for a null buffer or a length below 1.
    bool Fill(char* buffer, std::int32_t length) const;

private:
    std::wstring m_key;
};
