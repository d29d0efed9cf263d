/*
 * Parses a data exchange answer in one forward pass over its text and yields its command number,
 * status and data bytes. Read drives a single Cursor through declaration, root, response, status
 * and data, so the helpers must run in document order, each starting where the one before it
 * stopped. The first mismatch ends the whole read with nullopt, and the cursor never moves back.
 * Names and values are views into the answer while parsing; the results are copied out, so the
 * returned parts do not depend on the caller's text staying alive.
 */
#include "dtm/HART/HartAnswerReader.h"

#include <array>
#include <initializer_list>

namespace {

constexpr std::wstring_view kHartNamespace = L"x-schema:FDTHARTCommunicationSchema.xml";
constexpr std::wstring_view kDataTypesNamespace = L"x-schema:FDTDataTypesSchema.xml";

bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// The characters of the answer's element and attribute names, looked up: a name is read a
// character at a time.
constexpr std::array<bool, 128> kNameCharacters = [] {
    std::array<bool, 128> table{};
    for (wchar_t c = L'a'; c <= L'z'; ++c) table[c] = true;
    for (wchar_t c = L'A'; c <= L'Z'; ++c) table[c] = true;
    for (wchar_t c = L'0'; c <= L'9'; ++c) table[c] = true;
    for (const wchar_t c : {L':', L'_', L'-', L'.'}) table[c] = true;
    return table;
}();

// The range test must come before the lookup: wchar_t is signed on some platforms and the table
// has 128 entries. A character such as 233 ends the name instead of indexing past the table.
bool IsNameCharacter(wchar_t c) { return c >= 0 && c < 128 && kNameCharacters[static_cast<std::size_t>(c)]; }

bool IsHexDigit(wchar_t c) { return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F'); }

// A value that reads the same in any document: printable ASCII without markup or references.
bool IsPlainValue(std::wstring_view value)
{
    // A reference would have to be decoded, and an XML parser turns tabs and line breaks in an
    // attribute into spaces, so for these the raw text would differ from the value a document
    // gives.
    for (const wchar_t c : value)
        if (c < 0x20 || c > 0x7E || c == L'<' || c == L'&') return false;
    return true;
}

// "0" to "255" written without sign, space or leading zero.
std::optional<BYTE> ByteOf(std::wstring_view text)
{
    // Three digits at most keep the sum at 999 or below, so it cannot overflow. "0" passes, "07"
    // fails here on its leading zero, and "256" gets as far as the range test at the end.
    if (text.empty() || text.size() > 3 || (text.size() > 1 && text[0] == L'0')) return std::nullopt;
    unsigned value = 0;
    for (const wchar_t c : text) {
        if (c < L'0' || c > L'9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - L'0');
    }
    if (value > 255) return std::nullopt;
    return static_cast<BYTE>(value);
}

struct Attribute {
    std::wstring_view name;
    std::wstring_view value;
};

// An element's start tag as written: its name, its attributes and whether it closes itself.
struct StartTag {
    std::wstring_view name;
    std::array<Attribute, 3> attributes{};
    std::size_t count = 0;
    bool empty = false;

    // The values of exactly the named attributes, each once, in the order of the names.
    bool Holds(std::wstring_view expected, std::initializer_list<std::wstring_view> names,
               std::wstring_view* values) const
    {
        // Equal counts plus exactly one match per name leave no place for an extra or repeated
        // attribute. If a tag has xmlns twice and no xmlns:fdt, the counts agree but the second
        // name is found zero times. The values may be partly written when the result is false.
        if (name != expected || count != names.size()) return false;
        std::size_t i = 0;
        for (const std::wstring_view wanted : names) {
            std::size_t found = 0;
            for (std::size_t a = 0; a < count; ++a)
                if (attributes[a].name == wanted) {
                    values[i] = attributes[a].value;
                    ++found;
                }
            if (found != 1) return false;
            ++i;
        }
        return true;
    }
};

// A cursor over the answer's text; each step answers false at the first thing it does not expect.
class Cursor {
public:
    explicit Cursor(std::wstring_view text) : text_(text) {}

    void SkipSpace()
    {
        while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
    }
    bool Take(wchar_t c)
    {
        if (pos_ == text_.size() || text_[pos_] != c) return false;
        ++pos_;
        return true;
    }
    bool Take(std::wstring_view literal)
    {
        // Near the end of the text substr returns a shorter piece, which then compares unequal. A
        // failed Take leaves the position unchanged, so a caller can try another literal at the
        // same place.
        if (text_.substr(pos_, literal.size()) != literal) return false;
        pos_ += literal.size();
        return true;
    }
    bool Sees(std::wstring_view literal) const { return text_.substr(pos_, literal.size()) == literal; }
    bool AtEnd() const { return pos_ == text_.size(); }

    bool Start(StartTag& tag)
    {
        if (!Take(L'<')) return false;
        tag.name = Name();
        if (tag.name.empty()) return false;
        for (;;) {
            // Remembers whether any space was skipped: an attribute must be set apart from what
            // precedes it, while the closing characters may follow directly.
            const std::size_t before = pos_;
            SkipSpace();
            if (Take(L'/')) {
                tag.empty = true;
                return Take(L'>');
            }
            if (Take(L'>')) return true;
            // The count is tested before the next slot is used, so a fourth attribute refuses the
            // tag instead of writing past the array.
            if (pos_ == before || tag.count == tag.attributes.size()) return false;
            if (!AttributeOf(tag.attributes[tag.count++])) return false;
        }
    }
    // The end of an element that did not close itself; space before it is no content that counts.
    bool End(const StartTag& tag)
    {
        if (tag.empty) return true;
        SkipSpace();
        // The name must match the start tag exactly and be followed at once by the bracket, so
        // elements can only close in the reverse order of their opening.
        return Take(L'<') && Take(L'/') && Take(tag.name) && Take(L'>');
    }

private:
    std::wstring_view Name()
    {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && IsNameCharacter(text_[pos_])) ++pos_;
        return text_.substr(start, pos_ - start);
    }
    bool AttributeOf(Attribute& attribute)
    {
        attribute.name = Name();
        if (attribute.name.empty() || !Take(L'=') || pos_ >= text_.size()) return false;
        const wchar_t quote = text_[pos_];
        if (quote != L'"' && quote != L'\'') return false;
        // The position steps past the opening quote before the search; otherwise find would return
        // that same quote. The other kind of quote may appear inside the value.
        const std::size_t end = text_.find(quote, ++pos_);
        if (end == std::wstring_view::npos) return false;
        attribute.value = text_.substr(pos_, end - pos_);
        pos_ = end + 1;
        return IsPlainValue(attribute.value);
    }

    std::wstring_view text_;
    std::size_t pos_ = 0;
};

bool ReadDeclaration(Cursor& cursor)
{
    // A missing declaration is accepted, but one with anything more, such as an encoding, fails
    // both literals and ends the read.
    if (cursor.Sees(L"<?")) return cursor.Take(L"<?xml version=\"1.0\"?>") || cursor.Take(L"<?xml version='1.0'?>");
    return true;
}

// Status with its one child; the status parts of the answer.
bool ReadStatus(Cursor& cursor, CDataExchangeStatus& status)
{
    StartTag tag;
    std::wstring_view deviceStatus;
    if (!cursor.Start(tag) || tag.empty || !tag.Holds(L"Status", {L"deviceStatus"}, &deviceStatus)) return false;
    cursor.SkipSpace();
    StartTag child;
    std::wstring_view value;
    if (!cursor.Start(child)) return false;
    if (child.Holds(L"CommandResponse", {L"value"}, &value))
        status.kind = CDataExchangeStatus::CommandResponse;
    else if (child.Holds(L"CommunicationStatus", {L"value"}, &value))
        status.kind = CDataExchangeStatus::CommunicationStatus;
    else
        return false;
    const std::optional<BYTE> device = ByteOf(deviceStatus), code = ByteOf(value);
    // The child has to close before Status does, and the chain stops at the first failure. The
    // kind may already be set by then, which does no harm because Read discards the parts when
    // this returns false.
    if (!device || !code || !cursor.End(child) || !cursor.End(tag)) return false;
    status.deviceStatus = *device;
    status.code = *code;
    return true;
}

bool ReadData(Cursor& cursor, std::wstring& byteArray)
{
    cursor.SkipSpace();
    // No data element counts as success and leaves byteArray empty. Any other element at this
    // place is left unread and then fails the end tag check of the response.
    if (!cursor.Sees(L"<fdt:CommunicationData")) return true;
    StartTag tag;
    std::wstring_view bytes;
    if (!cursor.Start(tag) || !tag.Holds(L"fdt:CommunicationData", {L"byteArray"}, &bytes)) return false;
    for (const wchar_t c : bytes)
        if (!IsHexDigit(c)) return false;
    byteArray.assign(bytes);
    return cursor.End(tag);
}

}  // namespace

std::optional<HartAnswerParts> HartAnswerReader::Read(std::wstring_view answer)
{
    Cursor cursor(answer);
    HartAnswerParts parts;
    StartTag root, response;
    std::wstring_view namespaces[2], values[2];
    if (!ReadDeclaration(cursor)) return std::nullopt;
    cursor.SkipSpace();
    // Element names are compared with their prefix as written, so both namespace values are pinned
    // here; only then does the literal name fdt:CommunicationData mean the data-types element.
    if (!cursor.Start(root) || root.empty || !root.Holds(L"FDT", {L"xmlns", L"xmlns:fdt"}, namespaces) ||
        namespaces[0] != kHartNamespace || namespaces[1] != kDataTypesNamespace)
        return std::nullopt;
    cursor.SkipSpace();
    if (!cursor.Start(response) || response.empty ||
        !response.Holds(L"DataExchangeResponse", {L"commandNumber", L"communicationReference"}, values))
        return std::nullopt;
    const std::optional<BYTE> command = ByteOf(values[0]);
    if (!command) return std::nullopt;
    parts.commandNumber = *command;
    cursor.SkipSpace();
    if (!ReadStatus(cursor, parts.status) || !ReadData(cursor, parts.byteArray) || !cursor.End(response) ||
        !cursor.End(root))
        return std::nullopt;
    // Space such as a final line break may follow the root, but any further content refuses the
    // answer.
    cursor.SkipSpace();
    if (!cursor.AtEnd()) return std::nullopt;
    return parts;
}
