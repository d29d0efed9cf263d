#include "ui/controls/FdtNumericControl.h"

#include <algorithm>
#include <cwctype>

#include "ui/controls/EditFormat.h"
#include "ui/edit/Conversions.h"
#include "ui/edit/ValidatorNumericRange.h"
#include "ui/edit/ValidatorNumericRange_double.h"
#include "ui/shell/ITextResource.h"
#include "ui/shell/IUIController.h"
#include "ui/shell/TextProvider.h"
#include "ui/shell/UIUtilities.h"

namespace {

constexpr wchar_t kMinus = L'-';
constexpr wchar_t kComma = L',';
constexpr wchar_t kPoint = L'.';
constexpr wchar_t kFormatErrorKey[] = L"VALIDATION_ERROR_NOTMATCH_EDITFORMAT";
// Shown when no text provider answers for the key.
constexpr wchar_t kFormatErrorFallback[] = L"The value does not match the input format.";
constexpr wchar_t kRefusedKey[] = L"VALIDATION_ERROR_CHARACTER_REFUSED";
constexpr wchar_t kRefusedFallback[] = L"'{character}' was not typed: it does not fit the input format of this field.";

struct ValueTypeRow {
    const wchar_t* name;
    int kind;
    const wchar_t* pattern;
    unsigned maximumLength;
    // What the type holds, as the DTM stores it; empty: what a double holds.
    const wchar_t* minimum;
    const wchar_t* maximum;
};

constexpr wchar_t kUnsignedPattern[] = L"^{\\d+}$";
constexpr wchar_t kSignedPattern[] = L"^(-)?{\\d+}$";

const ValueTypeRow kValueTypes[] = {
    {L"EUInt8", NumericValueKind::Unsigned, kUnsignedPattern, 3, L"0", L"255"},
    {L"EUInt16", NumericValueKind::Unsigned, kUnsignedPattern, 5, L"0", L"65535"},
    {L"EUInt24", NumericValueKind::Unsigned, kUnsignedPattern, 8, L"0", L"16777215"},
    {L"EUInt32", NumericValueKind::Unsigned, kUnsignedPattern, 10, L"0", L"4294967295"},
    {L"EInt8", NumericValueKind::Signed, kSignedPattern, 4, L"-128", L"127"},
    {L"EInt16", NumericValueKind::Signed, kSignedPattern, 6, L"-32768", L"32767"},
    {L"EInt24", NumericValueKind::Signed, kSignedPattern, 8, L"-8388608", L"8388607"},
    {L"EInt32", NumericValueKind::Signed, kSignedPattern, 11, L"-2147483648", L"2147483647"},
    {L"EFloat", NumericValueKind::Floating, L"(-)?{\\d+}(\\.{\\d+})?([eE](-)?(\\d)?)?", 40, L"-3.40282e+38",
     L"3.40282e+38"},
    {L"EDouble", NumericValueKind::Floating, L"(-)?{\\d+}(\\.{\\d+})?([eE](-)?(\\d)?(\\d)?\\d)?", 310, L"", L""},
};

bool Within(const std::wstring& digits, unsigned width) { return width == 0 || digits.size() <= width; }

// A hexadecimal number the DTM can take: at most 8 digits after leading zeros.
bool FitsInto32Bits(const std::wstring& digits)
{
    const std::size_t first = digits.find_first_not_of(L'0');
    return first == std::wstring::npos || digits.size() - first <= 8;
}

bool IsExponentMark(wchar_t character) { return character == L'e' || character == L'E'; }

}  // namespace

CFdtNumericControl::CFdtNumericControl(int controlId, IApplicationView* ownerView, IUIController* controller,
                                       bool iconTooltipEnabled, bool showInstanceDatasetIcon)
    : CFdtTextControl(controlId, ownerView, controller, iconTooltipEnabled, showInstanceDatasetIcon)
{
    SetPattern(L"\\.*");
}

void CFdtNumericControl::SetPattern(const std::wstring& pattern)
{
    m_patternText = pattern;
    m_pattern.Parse(pattern);
}

void CFdtNumericControl::SetValueType(const std::wstring& name)
{
    for (const ValueTypeRow& row : kValueTypes) {
        if (name != row.name) continue;
        m_valueKind = row.kind;
        SetPattern(row.pattern);
        m_maximumLength = row.maximumLength;
        m_typeMinimum = row.minimum;
        m_typeMaximum = row.maximum;
        return;
    }
}

void CFdtNumericControl::SetEditFormat(const std::wstring& format)
{
    const auto parsed = ParseEditFormat(format);
    if (!parsed) return;
    m_editFormatKind = parsed->kind;
    switch (parsed->kind) {
    case EditFormatKind::Floating:
        SetPattern(L"^(-)?{\\d*}(\\.{\\d*})?([eE](-)?(\\d)?(\\d)?)?$");
        if (parsed->width) m_integerPartWidth = *parsed->width;
        if (parsed->precision) m_fractionWidth = *parsed->precision;
        break;
    case EditFormatKind::Decimal:
        SetPattern(L"^(-)?{\\d+}$");
        if (parsed->width) m_integerWidth = *parsed->width;
        break;
    default:
        SetPattern(L"^{[0-9A-Fa-f]+}$");
        if (parsed->width) m_integerWidth = *parsed->width;
        break;
    }
}

bool CFdtNumericControl::PassesFormatTest(const std::wstring& text) const
{
    CAtlREMatchContext context;
    if (!m_pattern.Match(text, context)) return false;
    switch (m_editFormatKind) {
    case EditFormatKind::None: return text.size() <= m_maximumLength;
    case EditFormatKind::Floating:
        return Within(context.GetMatch(0), m_integerPartWidth) && Within(context.GetMatch(1), m_fractionWidth);
    case EditFormatKind::Hexadecimal:
        return Within(context.GetMatch(0), m_integerWidth) && FitsInto32Bits(context.GetMatch(0));
    default: return Within(context.GetMatch(0), m_integerWidth);
    }
}

std::wstring CFdtNumericControl::Candidate(wchar_t character, std::wstring& rest) const
{
    DWORD start = 0;
    DWORD end = 0;
    GetSelection(start, end);
    rest = GetEditText();
    start = std::min<DWORD>(start, static_cast<DWORD>(rest.size()));
    end = std::min<DWORD>(std::max(start, end), static_cast<DWORD>(rest.size()));
    rest.erase(start, end - start);
    std::wstring candidate = rest;
    candidate.insert(candidate.begin() + start, character);
    return candidate;
}

bool CFdtNumericControl::TakesDecimals() const
{
    return m_editFormatKind == EditFormatKind::Floating ||
           (m_editFormatKind == EditFormatKind::None && m_valueKind == NumericValueKind::Floating);
}

// The field writes its decimals with a full stop, as the DTM reads them: the comma a person types
// for the decimal point becomes it, so that the number shown is the number sent.
wchar_t CFdtNumericControl::CharacterTaken(wchar_t typed) const
{
    return typed == kComma && TakesDecimals() ? kPoint : typed;
}

// A refused character is said on the field (a person who typed it sees why nothing came), and
// the text stays as it was.
bool CFdtNumericControl::AcceptChar(wchar_t character)
{
    if (FitsTheForm(character)) return true;
    ITextResource* texts = m_controller ? m_controller->GetTextProvider() : nullptr;
    ShowKeyNotice(
        StrReplace(TextOrOwn(texts, kRefusedKey, kRefusedFallback), L"{character}", std::wstring(1, character)));
    return false;
}

bool CFdtNumericControl::FitsTheForm(wchar_t character) const
{
    if (character < 32) return true;
    std::wstring rest;
    const std::wstring candidate = Candidate(character, rest);
    const bool signedKind = m_valueKind == NumericValueKind::Floating || m_valueKind == NumericValueKind::Signed;
    if (character == kMinus && rest.empty() && signedKind) return true;
    if (m_valueKind == NumericValueKind::Floating) {
        const bool hasExponent = std::any_of(rest.begin(), rest.end(), IsExponentMark);
        if (IsExponentMark(character) && !hasExponent) return true;
        if (character == kMinus && !rest.empty() && IsExponentMark(rest.back())) return true;
    }
    if (PassesFormatTest(candidate)) return true;
    // A floating number is typed through forms that are no number yet ("3."): they pass when a
    // further digit makes them one. Committed as they are, Validate reports them.
    return m_editFormatKind == EditFormatKind::None && m_valueKind == NumericValueKind::Floating &&
           PassesFormatTest(candidate + L"0");
}

void CFdtNumericControl::Update(XmlNode controlData)
{
    try {
        if (controlData) {
            if (const auto value = ReadAttribute(controlData, L"./@value"))
                SetXmlAttributeValue(controlData, L"", L"value", StrTrim(*value));
            const std::wstring valueType = GetXmlNodeValue(controlData, L"./@valueType", L"");
            if (!valueType.empty()) SetValueType(valueType);
            const std::wstring editFormat = GetXmlNodeValue(controlData, L"./@editFormat", L"");
            if (!editFormat.empty()) SetEditFormat(editFormat);
        }
    } catch (...) {
        // The text control's update still shows what it can.
    }
    CFdtTextControl::Update(controlData);
}

// A field is typed through forms that are no number yet ("", "-", "1e"), and a number may be
// beyond what its type holds: committed so, the DTM would keep its old value, or refuse it, and a
// method's page would go on with the old one. Such a text is refused on the field with the reason.
std::unique_ptr<IValidator> CFdtNumericControl::NumberCheck() const
{
    ITextResource* texts = m_controller ? m_controller->GetTextProvider() : nullptr;
    if (TakesDecimals()) return std::make_unique<CValidatorNumericRange_double>(texts, m_typeMinimum, m_typeMaximum);
    const bool whole = m_editFormatKind == EditFormatKind::Decimal || m_valueKind == NumericValueKind::Signed ||
                       m_valueKind == NumericValueKind::Unsigned;
    if (m_editFormatKind == EditFormatKind::Hexadecimal || !whole) return nullptr;
    return std::make_unique<CValidatorNumericRange>(texts, m_typeMinimum, m_typeMaximum, L"");
}

bool CFdtNumericControl::Validate()
{
    if (!CFdtTextControl::Validate()) return false;
    const std::wstring text = GetEditText();
    ITextResource* texts = m_controller ? m_controller->GetTextProvider() : nullptr;
    if (!PassesFormatTest(text)) {
        m_formatErrorText = TextOrOwn(texts, kFormatErrorKey, kFormatErrorFallback);
        return false;
    }
    if (const std::unique_ptr<IValidator> check = NumberCheck(); check && !check->Validate(_variant_t(text.c_str()))) {
        m_formatErrorText = check->GetMessage();
        if (m_formatErrorText.empty()) m_formatErrorText = TextOrOwn(texts, kFormatErrorKey, kFormatErrorFallback);
        return false;
    }
    m_formatErrorText.clear();
    return true;
}

std::wstring CFdtNumericControl::GetValidationText() const
{
    const std::wstring validatorText = CFdtTextControl::GetValidationText();
    return validatorText.empty() ? m_formatErrorText : validatorText;
}

bool CFdtNumericControl::TextToSend(const std::wstring& text, std::wstring& sent) const
{
    if (m_editFormatKind != EditFormatKind::Hexadecimal) return CFdtTextControl::TextToSend(text, sent);
    try {
        sent = UIntToString(StringToULong(text, 16));
        return true;
    } catch (...) {
        return false;
    }
}
