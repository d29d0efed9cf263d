// A text control for numbers. Each typed character is checked against the parameter's value
// type and edit format, and one that would make the text ill-formed is dropped, the field's state
// icon saying which character was not typed and why; a comma typed in a field of decimals is its
// decimal point, as a person used to the comma means it. A text that is not yet a whole number of
// the field's form (empty, "-", "1e"), one beyond what the value type holds, or one that does not
// fit the format (pasted, say) shows as invalid with its message and is sent marked invalid. A
// hexadecimal field sends its number as decimal text ("FF" goes as 255).
#pragma once

#include <memory>

#include "platform/atl/AtlRegExp.h"
#include "ui/controls/FdtTextControl.h"

namespace NumericValueKind {
constexpr int None = 0;
constexpr int Floating = 10;
constexpr int Signed = 12;
constexpr int Unsigned = 13;
}  // namespace NumericValueKind

class CFdtNumericControl : public CFdtTextControl {
public:
    CFdtNumericControl(int controlId, IApplicationView* ownerView, IUIController* controller,
                       bool iconTooltipEnabled = false, bool showInstanceDatasetIcon = false);

    std::wstring GetTypeName() const override { return L"FdtNumericControl"; }
    // Value type and edit format from the node first, then the text control's update.
    void Update(XmlNode controlData) override;
    // The validator's check, then the format test.
    bool Validate() override;
    std::wstring GetValidationText() const override;

    // "EUInt8" ... "EDouble"; any other name changes nothing.
    void SetValueType(const std::wstring& name);
    // "%8.3f", "%d", "%4X" and the like; any other text changes nothing.
    void SetEditFormat(const std::wstring& format);
    // Whether the text fits the edit format (or, without one, the value type).
    bool PassesFormatTest(const std::wstring& text) const;

    int GetEditFormatKind() const { return m_editFormatKind; }
    int GetValueKind() const { return m_valueKind; }
    unsigned GetMaximumLength() const { return m_maximumLength; }
    const std::wstring& GetInputPattern() const { return m_patternText; }
    unsigned GetIntegerWidth() const { return m_integerWidth; }
    unsigned GetIntegerPartWidth() const { return m_integerPartWidth; }
    unsigned GetFractionWidth() const { return m_fractionWidth; }

protected:
    wchar_t CharacterTaken(wchar_t typed) const override;
    bool AcceptChar(wchar_t character) override;
    bool CommitsWhileBlocked() const override { return true; }
    // A hexadecimal text goes as the decimal text of its unsigned number.
    bool TextToSend(const std::wstring& text, std::wstring& sent) const override;

private:
    void SetPattern(const std::wstring& pattern);
    bool TakesDecimals() const;
    // The check of a whole number the value type holds; none where the field has no number form.
    std::unique_ptr<IValidator> NumberCheck() const;
    // Whether the character keeps the text a number of the field's form (or on the way to one).
    bool FitsTheForm(wchar_t character) const;
    // The edit's text with the selection replaced by the character.
    std::wstring Candidate(wchar_t character, std::wstring& rest) const;

    int m_editFormatKind = 0;
    int m_valueKind = NumericValueKind::None;
    // The smallest and largest value of the value type, as text; empty for a floating type.
    std::wstring m_typeMinimum;
    std::wstring m_typeMaximum;
    unsigned m_maximumLength = 0;
    std::wstring m_patternText;
    CAtlRegExp m_pattern;
    unsigned m_integerWidth = 0;
    unsigned m_integerPartWidth = 0;
    unsigned m_fractionWidth = 0;
    // Why the text is not a number of the field's form, or beyond its type; empty otherwise.
    std::wstring m_formatErrorText;
};
