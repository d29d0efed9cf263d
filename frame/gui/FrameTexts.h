// The frame's own words in its window, in English and German: the window's title, its names of
// the standard functions, its status line and the notice of the control area. The frame speaks
// the language it tells its DTM, so that its lines and the DTM's read as one; what a line says is
// what the user sees and can do, never the name of a call.
#pragma once

#include <initializer_list>
#include <string>

#include "frame/FdtDocuments.h"

namespace frame {

// The frame's texts; %1, %2, %3 stand for the values given with them.
enum class FrameText {
    Title,        // the DTM's tag
    OneFunction,  // 1, the tag
    Functions,    // the number of functions, the tag
    NoFunction,
    Choose,
    Open,            // the function
    OpenIncomplete,  // the function
    Closed,          // the function
    CloseCancelled,  // the function
    CloseRefused,    // the function
    EndingMethod,    // the function, the device method the window's close ends
    MethodRuns,      // the function, the device method it runs
    FunctionNumber,  // the function's id, for one the list does not name
    Busy,
    UnreadableRequest,
    NoControls,       // the function
    NoControl,        // the function
    NotRegistered,    // the function, the control's name
    NotCreated,       // the function, the error's code, the cause
    NotAControl,      // the function, the error's code, the cause
    NotPlaced,        // the function, the error's code, the cause
    Printing,         // the function
    Printed,          // the function, the printer or file
    PrintCancelled,   // the function
    NoDocumentation,  // the function
    NotPrinted,       // the function, the reason
    PrintTitle,       // the function, the DTM's tag
};

class FrameTexts {
public:
    // "de" German, any other English.
    explicit FrameTexts(const std::string& language);

    bool German() const { return german_; }
    // The text, each %N replaced by the Nth value.
    std::wstring operator()(FrameText text, std::initializer_list<std::wstring> values = {}) const;
    // The name the window gives a function: the DTM's label, else the frame's name of the
    // standard application it stands for; one the frame has no name for by the words of its id
    // ("fdtSomethingNew": "Something new").
    std::wstring FunctionName(const UiFunction& function) const;

private:
    bool german_;
};

}  // namespace frame
