// The texts that every DTM of the device type holds alike (parameter and method names, label,
// help and unit keys): one copy per process instead of one per DTM.
//
// The pool only grows, and only with the device type's own names and keys, so a pooled text
// lives as long as the process and may be referred to from anywhere.
#pragma once

#include <string>
#include <string_view>

namespace SharedText {

// The pooled copy of the text; safe to call from any thread.
const std::wstring& Intern(std::wstring_view text);

// The pooled empty text.
const std::wstring& Empty();

}  // namespace SharedText
