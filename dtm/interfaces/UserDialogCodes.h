// The codes of the DTM's user dialog, each declared here once: the kind of a message, the buttons
// a question shows, its default button and the answer it ends with. Each is a type of its own,
// so that an answer cannot stand where a default button is meant: the two number the same
// buttons differently (an answer is one higher, 0 being "no button"). The numbers cross COM
// (IUserInteraction) and the FDT user-message document unchanged.
#pragma once

#include <cstdint>

enum class MessageType : std::int32_t {
    Exclamation = 0,
    Information = 1,
    Question = 2,
    Stop = 3,
};

enum class MessageButtons : std::int32_t {
    AbortRetryIgnore = 0,
    Ok = 1,
    OkCancel = 2,
    RetryCancel = 3,
    YesNo = 4,
    YesNoCancel = 5,
};

// The button a question offers first. Its codes end at No (6): a question naming any other
// default is no valid user message and never reaches the frame.
enum class DefaultButton : std::int32_t {
    Abort = 0,
    Retry = 1,
    Ignore = 2,
    Ok = 3,
    Cancel = 4,
    Yes = 5,
    No = 6,
};

// The button the user pressed; NoButton when the dialog ended without one (or could not be shown).
enum class MessageAnswer : std::int32_t {
    NoButton = 0,
    Abort = 1,
    Retry = 2,
    Ignore = 3,
    Ok = 4,
    Cancel = 5,
    Yes = 6,
    No = 7,
};

// The number a code crosses COM and the documents as.
template <class Code>
constexpr std::int32_t DialogCode(Code code)
{
    return static_cast<std::int32_t>(code);
}

// Whether a number that came across COM names a default button.
constexpr bool IsDefaultButton(std::int32_t code)
{
    return code >= DialogCode(DefaultButton::Abort) && code <= DialogCode(DefaultButton::No);
}
