// A text control for HART packed-ASCII texts: only the characters of that set can be typed or
// pasted (space to underscore, and lower-case letters, which the field shows and sends as
// capitals). A refused character or paste is dropped silently.
#pragma once

#include "ui/controls/FdtTextControl.h"

class CFdtPackedAsciiControl : public CFdtTextControl {
public:
    using CFdtTextControl::CFdtTextControl;

    std::wstring GetTypeName() const override { return L"FdtPackedAsciiControl"; }
    // Codes 32 to 95, 97 to 122 and backspace; nothing of 128 or above.
    static bool IsAllowed(wchar_t character);

protected:
    bool AcceptChar(wchar_t character) override { return IsAllowed(character); }
    // Only a clipboard text whose every character is allowed; one announced without data passes.
    bool AcceptPaste() override;
    void PrepareEdit() override;
};
