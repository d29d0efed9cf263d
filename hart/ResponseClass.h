// What HART itself makes of a response code, whatever command it answers: the device carried the
// command out (a success, or one of HART's warnings, whose answer carries the command's data as a
// success's does), or it did not (every other code). A command's own table of codes may give a
// code a meaning of its own; where the table lacks the code, this is the code's class.
#pragma once

#include <cstdint>

namespace quillon::hart {

constexpr std::uint8_t kSuccess = 0;
// The codes any command may answer with, whatever its table lists.
constexpr std::uint8_t kAccessRestricted = 16;
constexpr std::uint8_t kBusy = 32;
constexpr std::uint8_t kCommandNotImplemented = 64;

enum class ResponseClass { Success, Warning, Error };

// HART's warnings: 8 and 14 (what each means is the command's), 24 to 27, 30 and 31, and 96 to
// 111.
constexpr bool IsWarning(std::uint8_t code)
{
    return code == 8 || code == 14 || (code >= 24 && code <= 27) || code == 30 || code == 31 ||
           (code >= 96 && code <= 111);
}

constexpr ResponseClass ClassOf(std::uint8_t code)
{
    if (code == kSuccess) return ResponseClass::Success;
    return IsWarning(code) ? ResponseClass::Warning : ResponseClass::Error;
}

// HART's own words for a code whose meaning is the same for every command (2 to 7, 16, 32 and
// 64), in English; null for a code whose meaning is the command's own.
constexpr const char* SingleMeaningWords(std::uint8_t code)
{
    switch (code) {
    case 2: return "Invalid selection";
    case 3: return "Value too large";
    case 4: return "Value too small";
    case 5: return "Too few data bytes received";
    case 6: return "Device-specific command error";
    case 7: return "In write protect mode";
    case kAccessRestricted: return "Access restricted";
    case kBusy: return "Device busy";
    case kCommandNotImplemented: return "Command not implemented";
    default: return nullptr;
    }
}

// Whether a device that answers with the code has carried the command out.
constexpr bool IsCarriedOut(std::uint8_t code) { return ClassOf(code) != ResponseClass::Error; }

}  // namespace quillon::hart
