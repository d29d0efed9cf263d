// The methods other methods run as abort methods.
#pragma once

#include <cstdint>

namespace QuillonContent {

constexpr std::int32_t kUserAbortCal = 20001;
constexpr std::int32_t kReturnToNormal = 20013;
constexpr std::int32_t kLeaveFixedCurrentMode = 20022;

}  // namespace QuillonContent
