// The device model's one road to the process-wide language table.
#pragma once

#include <string>

// The text of the key in the DTM's current language; a key without a text gives the table's
// marker followed by the key. Never throws for a missing key.
std::wstring TranslateText(const std::wstring& key);

// Whether the language table holds a text for the key.
bool HasTranslation(const std::wstring& key);
