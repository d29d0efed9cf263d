/*
 * Turns fixed-length texts into stored bytes and back in four encodings: one byte per character,
 * four 6-bit codes in three bytes, one bit per character, and two hexadecimal digits per byte.
 * SetFromEngineeringValue normalises the text where the encoding needs it and calls WriteChecked,
 * which hands an accepted text to the value wrapper; the wrapper encodes it, and WriteBytes stores
 * it only if the bytes differ. Reading runs the other way, from ReadBytes through the wrapper's
 * GetText. The concrete constructors must install their wrapper, since sizes, reads and writes all
 * go through it.
 */
#include "DeviceModel/parameters/StringParameters.h"

#include <algorithm>
#include <stdexcept>

#include "DeviceModel/parameters/ParameterTexts.h"
#include "dtm/runtime/text/Conversions.h"
#include "platform/base/Latin1.h"

namespace {

// For functions that have no error text to fill and so report by exception.
[[noreturn]] void Fail(const ParameterText& text)
{
    throw std::runtime_error(text.Message());
}

// Subtracts 32 from a to z only, so 'a' (97) becomes 'A' (65) whatever the locale. Other letters,
// such as umlauts, pass unchanged and are left to the caller's character test.
std::wstring Upper(std::wstring text)
{
    for (wchar_t& c : text) {
        if (c >= L'a' && c <= L'z') {
            c = static_cast<wchar_t>(c - (L'a' - L'A'));
        }
    }
    return text;
}

// Blanks up to the next multiple of 4 characters.
std::wstring PadToQuad(std::wstring text)
{
    // The outer remainder turns a gap of 4 into 0: 5 characters get 3 blanks, while 8 characters
    // give (4 - 0) % 4 = 0 and stay as they are.
    text.append((4 - text.size() % 4) % 4, L' ');
    return text;
}

// A character the field gives back as it was taken: its end and fill bytes would cut or drop it.
bool IsAsciiCharacter(wchar_t c) { return IsLatin1TextCharacter(c); }

// These are the 64 characters that six bits can tell apart. Lower case lies outside, so a text has
// to be upper-cased before this test.
bool IsPackedAsciiCharacter(wchar_t c)
{
    return c >= 32 && c <= 95;
}

bool IsBit(wchar_t c)
{
    return c == L'0' || c == L'1';
}

bool IsUpperHexDigit(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F');
}

}  // namespace

// The size also goes to the base as an argument: the base constructor reserves the bytes, and a
// virtual GetSize call from there would not reach this class yet.
CByteStringValueWrapper::CByteStringValueWrapper(std::int32_t valueType, std::int32_t parameterId,
                                                 IVirtualMemory* store, std::uint32_t size)
    : CValueWrapper(valueType, parameterId, store, size), size_(size)
{
}

std::vector<std::uint8_t> CByteStringValueWrapper::ReadBytes() const
{
    std::vector<std::uint8_t> bytes(size_);
    // The data pointer of an empty vector may be null and must not reach the memset in
    // ReadCurrent.
    if (size_ != 0) {
        ReadCurrent(bytes.data());
    }
    return bytes;
}

void CByteStringValueWrapper::WriteBytes(const std::vector<std::uint8_t>& bytes)
{
    // WriteCurrent takes GetSize() bytes from the pointer, so a run of another length must not get
    // through. Returning on equal bytes spares the store a change report when the same text is set
    // again.
    if (bytes.size() != size_ || bytes == ReadBytes()) {
        return;
    }
    WriteCurrent(bytes.data());
}

CStringParameter::CStringParameter(std::wstring name, IVirtualMemory* store, std::uint32_t maxLength, std::int32_t id)
    : CPrimitiveParameter(std::move(name), store, id), maxLength_(maxLength)
{
}

void CStringParameter::ApplyDefaultValue()
{
    // An empty default counts as none and leaves the stored bytes as they are.
    if (!defaultValue_.empty()) {
        std::wstring errorText;
        SetFromEngineeringValue(defaultValue_, errorText);
    }
}

// The length is tested first, so a text that fails both tests reports its length. The caller
// judges the length because some kinds have an upper limit and others an exact count. On success
// errorText is left alone.
bool CStringParameter::WriteChecked(const std::wstring& text, bool lengthAccepted, CharacterTest allowed,
                                    const ParameterText& characterText, std::wstring& errorText)
{
    if (!lengthAccepted) {
        errorText = ParameterTexts::kLengthExceeded.Format({maxLength_});
        return false;
    }
    if (!std::all_of(text.begin(), text.end(), allowed)) {
        errorText = characterText.Text();
        return false;
    }
    GetValueWrapper()->SetText(text);
    return true;
}

// Touches only the member, not the store; ApplyDefaultValue writes the text later.
void CStringParameter::KeepChecked(const std::wstring& text, bool lengthAccepted, CharacterTest allowed,
                                   const char* message)
{
    if (!lengthAccepted || !std::all_of(text.begin(), text.end(), allowed)) {
        throw std::invalid_argument(message);
    }
    defaultValue_ = text;
}

// ASCII

std::wstring CStringAsciiParameter::CStringAsciiValueWrapper::GetText() const { return Latin1Text(ReadBytes()); }

void CStringAsciiParameter::CStringAsciiValueWrapper::SetText(const std::wstring& text)
{
    // Starting from zeros clears the tail of a longer earlier text: "AB" in four bytes is stored
    // as 41 42 00 00. A text that fills the length gets no zero byte after it.
    std::vector<std::uint8_t> bytes(GetSize(), 0);
    const std::size_t count = std::min<std::size_t>(text.size(), bytes.size());
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<std::uint8_t>(text[i] & 0xFF);
    }
    WriteBytes(bytes);
}

CStringAsciiParameter::CStringAsciiParameter(std::wstring name, IVirtualMemory* store, std::uint32_t maxLength,
                                             std::int32_t id)
    : CStringParameter(std::move(name), store, maxLength, id)
{
    SetValueType(EAscii);
    SetValueWrapper(std::make_unique<CStringAsciiValueWrapper>(EAscii, id, store, maxLength));
}

bool CStringAsciiParameter::SetFromEngineeringValue(const std::wstring& text, std::wstring& errorText)
{
    return WriteChecked(text, text.size() <= GetMaxLength(), IsAsciiCharacter, ParameterTexts::kInvalidAscii,
                        errorText);
}

// Packed ASCII

std::vector<std::uint8_t> CStringPackedAsciiParameter::Pack(const std::wstring& text)
{
    if (text.size() % 4 != 0) {
        Fail(ParameterTexts::kPackedAsciiLength);
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        std::uint32_t c[4];
        for (std::size_t k = 0; k < 4; ++k) {
            // Dropping bit 0x40 turns 'A' (0x41) into 1 and leaves '?' (0x3F) as it is. A
            // lower-case 'a' would end up with the code of '!', which is why texts are upper-cased
            // before they come here.
            c[k] = static_cast<std::uint32_t>(text[i + k]) & 0x3F;
        }
        // The codes are laid end to end, high bits first: "ABCD" has the codes 1, 2, 3, 4 and
        // gives 0x04, 0x20, 0xC4.
        bytes.push_back(static_cast<std::uint8_t>(c[0] << 2 | c[1] >> 4));
        bytes.push_back(static_cast<std::uint8_t>((c[1] & 0x0F) << 4 | c[2] >> 2));
        bytes.push_back(static_cast<std::uint8_t>((c[2] & 0x03) << 6 | c[3]));
    }
    return bytes;
}

std::wstring CStringPackedAsciiParameter::Unpack(const std::vector<std::uint8_t>& bytes)
{
    // Only whole groups may pass, as the loop reads bytes i + 1 and i + 2 without a further check.
    if (bytes.size() % 3 != 0) {
        Fail(ParameterTexts::kPackedAsciiArrayLength);
    }
    std::wstring text;
    text.reserve(bytes.size() / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::uint32_t b0 = bytes[i];
        const std::uint32_t b1 = bytes[i + 1];
        const std::uint32_t b2 = bytes[i + 2];
        const std::uint32_t codes[4] = {b0 >> 2, (b0 & 0x03) << 4 | b1 >> 4, (b1 & 0x0F) << 2 | b2 >> 6, b2 & 0x3F};
        for (std::uint32_t code : codes) {
            // Bit 0x20 tells the two halves apart: codes 32 to 63 are their own characters, while
            // 0 to 31 get bit 0x40 back, so 1 becomes 0x41, 'A'.
            text += static_cast<wchar_t>((code & 0x20) != 0 ? code : code | 0x40);
        }
    }
    return text;
}

std::wstring CStringPackedAsciiParameter::CStringPackedAsciiValueWrapper::GetText() const
{
    std::vector<std::uint8_t> bytes = ReadBytes();
    // Zero bytes would unpack to "@@@@". Filled with 0xFF, each code is 0x3F, the question mark.
    // Only the local copy changes, not the store.
    if (std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; })) {
        std::fill(bytes.begin(), bytes.end(), std::uint8_t{0xFF});
    }
    std::wstring text = Unpack(bytes);
    std::size_t end = text.size();
    // Stops at one character, so a value of nothing but blanks reads as a single blank.
    while (end > 1 && (text[end - 1] == L' ' || text[end - 1] == L'\t' || text[end - 1] == L'\r' ||
                       text[end - 1] == L'\n')) {
        --end;
    }
    return text.substr(0, end);
}

void CStringPackedAsciiParameter::CStringPackedAsciiValueWrapper::SetText(const std::wstring& text)
{
    const std::size_t length = GetSize() / 3 * 4;
    if (text.size() > length) {
        // More characters than bytes: they would spill into the next parameter's value.
        throw std::runtime_error(
            WideToUtf8(ParameterTexts::kLengthExceeded.Format({static_cast<std::uint32_t>(length)})));
    }
    // Padding to the full length satisfies Pack, gives WriteBytes exactly the size it insists on,
    // and overwrites what a longer text left behind.
    std::wstring padded = text;
    padded.append(length - text.size(), L' ');
    WriteBytes(Pack(padded));
}

CStringPackedAsciiParameter::CStringPackedAsciiParameter(std::wstring name, IVirtualMemory* store,
                                                         std::uint32_t maxLength, std::int32_t id)
    : CStringParameter(std::move(name), store, maxLength, id)
{
    // Tested before the wrapper is made, because the wrapper's constructor appends its bytes to
    // the store's buffer. A length of 8 then takes 8 / 4 * 3 = 6 bytes.
    if (maxLength % 4 != 0) {
        throw std::range_error(ParameterTexts::kPackedAsciiLength.Message());
    }
    SetValueType(EPackedAscii);
    SetValueWrapper(std::make_unique<CStringPackedAsciiValueWrapper>(EPackedAscii, id, store, maxLength / 4 * 3));
}

bool CStringPackedAsciiParameter::SetFromEngineeringValue(const std::wstring& text, std::wstring& errorText)
{
    // Padding cannot push a fitting text over the limit, which is itself a multiple of 4: with a
    // limit of 8, 5 characters become 8 and pass, 9 become 12 and fail.
    const std::wstring normalised = Upper(PadToQuad(text));
    return WriteChecked(normalised, normalised.size() <= GetMaxLength(), IsPackedAsciiCharacter,
                        ParameterTexts::kInvalidPackedAscii, errorText);
}

void CStringPackedAsciiParameter::SetDefaultValue(const std::wstring& text)
{
    // The text is tested as given, so lower case is refused here. A length that is no multiple of
    // 4 may pass, since applying the default pads it.
    KeepChecked(text, text.size() <= GetMaxLength(), IsPackedAsciiCharacter, "Not a valid packed ascii string");
}

// Bit string

std::wstring CStringBitStringParameter::CStringBitStringValueWrapper::GetText() const
{
    std::wstring text;
    for (std::uint8_t byte : ReadBytes()) {
        for (int bit = 7; bit >= 0; --bit) {
            text += (byte >> bit & 1) != 0 ? L'1' : L'0';
        }
    }
    return text;
}

void CStringBitStringParameter::CStringBitStringValueWrapper::SetText(const std::wstring& text)
{
    // Tested here as well, because the wrapper can be called without the parameter's own checks.
    if (text.size() != GetSize() * 8) {
        Fail(ParameterTexts::kLengthMismatch);
    }
    if (!std::all_of(text.begin(), text.end(), IsBit)) {
        Fail(ParameterTexts::kInvalidBitString);
    }
    std::vector<std::uint8_t> bytes(GetSize(), 0);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Each character moves the earlier bits of its byte up by one, so the first of eight ends
        // in bit 7: "10100000" gives 0xA0.
        bytes[i / 8] = static_cast<std::uint8_t>(bytes[i / 8] << 1 | (text[i] - L'0'));
    }
    WriteBytes(bytes);
}

CStringBitStringParameter::CStringBitStringParameter(std::wstring name, IVirtualMemory* store,
                                                     std::uint32_t maxLength, std::int32_t id)
    : CStringParameter(std::move(name), store, maxLength, id)
{
    if (maxLength % 8 != 0) {
        throw std::range_error(ParameterTexts::kLengthMismatch.Message());
    }
    SetValueType(EBitString);
    SetValueWrapper(std::make_unique<CStringBitStringValueWrapper>(EBitString, id, store, maxLength / 8));
    // Needs no check, as zeros of this length are valid, and it agrees with the zero bytes the
    // wrapper starts with.
    KeepDefaultValue(std::wstring(maxLength, L'0'));
}

bool CStringBitStringParameter::SetFromEngineeringValue(const std::wstring& text, std::wstring& errorText)
{
    return WriteChecked(text, text.size() == GetMaxLength(), IsBit, ParameterTexts::kInvalidBitString, errorText);
}

void CStringBitStringParameter::SetDefaultValue(const std::wstring& text)
{
    KeepChecked(text, text.size() == GetMaxLength(), IsBit, "not a valid string for ff bit string");
}

// Octet string

std::wstring COctetStringParameter::CStringFFOctetValueWrapper::GetText() const
{
    const std::vector<std::uint8_t> bytes = ReadBytes();
    if (bytes.empty()) {
        return {};
    }
    return CConversions::to_hex_string(bytes.data(), static_cast<ULONG>(bytes.size())).str();
}

void COctetStringParameter::CStringFFOctetValueWrapper::SetText(const std::wstring& text)
{
    // Widened before doubling, so that a 64-bit size_t keeps the product from wrapping at 32 bits.
    if (text.size() != std::size_t{GetSize()} * 2) {
        throw std::runtime_error("Length of strings does not match.");
    }
    if (text.empty()) {
        return;
    }
    ULONG length = 0;
    const auto decoded = CConversions::to_byte_array(_bstr_t(text), length, false);
    WriteBytes(std::vector<std::uint8_t>(decoded.get(), decoded.get() + length));
}

COctetStringParameter::COctetStringParameter(std::wstring name, IVirtualMemory* store, std::uint32_t maxLength,
                                             std::int32_t id)
    : CStringParameter(std::move(name), store, maxLength, id)
{
    SetValueType(EOctetString);
    SetValueWrapper(std::make_unique<CStringFFOctetValueWrapper>(EOctetString, id, store, maxLength));
    KeepDefaultValue(std::wstring(std::size_t{maxLength} * 2, L'0'));
}

bool COctetStringParameter::SetFromEngineeringValue(const std::wstring& text, std::wstring& errorText)
{
    // The character test knows only upper-case digits, so "0a" is accepted as "0A". Defaults do
    // not get this conversion.
    const std::wstring upper = Upper(text);
    return WriteChecked(upper, upper.size() == std::size_t{GetMaxLength()} * 2, IsUpperHexDigit,
                        ParameterTexts::kInvalidOctetString, errorText);
}

void COctetStringParameter::SetDefaultValue(const std::wstring& text)
{
    KeepChecked(text, text.size() == std::size_t{GetMaxLength()} * 2, IsUpperHexDigit, "not a valid ff octet string");
}
