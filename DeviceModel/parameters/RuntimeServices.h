// The device model's one road to the process-wide language table and logger.
#pragma once

#include <string>

// The text of the key in the DTM's current language; a key without a text gives the table's
// marker followed by the key. Never throws for a missing key.
std::wstring TranslateText(const std::wstring& key);

// Whether the language table holds a text for the key.
bool HasTranslation(const std::wstring& key);

// One entry of the process-wide logger (levels: 1 error, 2 warning, 3 information, 4 trace).
void WriteLog(int level, const std::wstring& context, const std::wstring& location, const std::wstring& description,
              const std::wstring& text);
