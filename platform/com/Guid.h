// GUID text forms and creation.
#pragma once

#include <string>
#include <string_view>

#include "platform/base/BaseTypes.h"

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
std::wstring GuidToString(REFGUID guid);
// The registry form: the same 36 characters without braces.
std::wstring GuidToRegistryString(REFGUID guid);
// Reads the braced or the bare 36-character form (either case); false on anything else.
bool GuidFromString(std::wstring_view text, GUID& guid);

// Windows-shaped entry points over the helpers above.
int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int cchMax);
HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text);  // free with CoTaskMemFree
HRESULT StringFromIID(REFIID iid, LPOLESTR* text);        // free with CoTaskMemFree
HRESULT IIDFromString(LPCOLESTR text, IID* iid);          // braced form only
// Braced GUID text, or a ProgID looked up in the class registry.
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);
HRESULT CoCreateGuid(GUID* guid);  // random (version 4)

void* CoTaskMemAlloc(std::size_t size);
void CoTaskMemFree(void* p);
