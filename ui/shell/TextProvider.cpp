/*
 * Answers requests for texts by key or by number, asking the bound DTM service first. AskService
 * makes the call, LookupText turns a missing answer into a marked one, and GetTextById replaces
 * that with the built-in English table. A caller of GetTextByName gets the marked key itself,
 * which TextOrOwn recognises and swaps for the control's own words. Until BindBaseServices is
 * called, each lookup takes its fallback.
 */
#include "ui/shell/TextProvider.h"

namespace {

constexpr wchar_t kMissingMarker[] = L"##";
constexpr wchar_t kNumberedKey[] = L"UI_TEXT_";

std::wstring NumberedKey(unsigned long id) { return kNumberedKey + std::to_wstring(id); }

}  // namespace

const std::map<unsigned long, std::wstring>& DefaultTextTable()
{
    // The numbers 2 and 12 have no entry, so GetDefaultText answers them with the marker.
    // Placeholders such as {min} are handed out as they stand; the caller has to fill them.
    static const std::map<unsigned long, std::wstring> table{
        {0, L"Connected"},
        {1, L"Disconnected"},
        {3, L"ValidModified"},
        {4, L"InvalidModified"},
        {5, L"AllDataLoaded"},
        {6, L"Default"},
        {7, L"Communication with device is in progress"},
        {8, L"Data set"},
        {9, L"Data set locked"},
        {10, L"Device"},
        {11, L"Device locked"},
        {13, L"Failure"},
        {14, L"Functional check"},
        {15, L"Off specification"},
        {16, L"Maintenance required"},
        {17, L"OK"},
        {18, L"Diagnosis deactivated"},
        {19, L"Unknown validation error"},
        {20, L"Numeric value must be within {min} and {max}"},
        {21, L"String length must be within {min} and {max}"},
        {22, L"Input is not a valid whole number"},
        {23, L"Input is not a valid floating number"},
        {24, L"Input value must be divisible by {step}"},
        {25, L"Data modified in device"},
        {26, L"Direct mode"},
        {27, L"This button is currently disabled!"},
        {28, L"Value is not available!"},
        {29, L"This value is read from device periodically!"},
        {30, L"This value is modified!"},
        {31, L"Collapse"},
        {32, L"Expand"},
        {33, L"Device/Data set"},
        {34, L"Device/Data set locked"},
        {35, L"Invalid modified"},
        {36, L"Data set value"},
        {37, L"Insecure value"},
        {38, L"Cyclic refresh"},
        {39, L"Modified"},
        {40, L"Instance data set not equal device data set"},
        {41, L"Connecting"},
        {42, L"Disconnecting"},
        {43, L"Stand by"},
        {44, L"Disturbed"},
        {45, L"Observer"},
        {46, L"Operator"},
        {47, L"Maintenance personnel"},
        {48, L"Planning Engineer"},
        {49, L"Administrator"},
        {50, L"OEM Service"},
    };
    return table;
}

std::wstring TextOrOwn(ITextResource* texts, const wchar_t* key, const wchar_t* own)
{
    const std::wstring text = texts ? texts->GetTextByName(key) : std::wstring();
    // An empty text counts as missing too, which also covers the case without a provider.
    return text.empty() || text.starts_with(kMissingMarker) ? std::wstring(own) : text;
}

// Builds the static table now, so that later lookups find it ready.
CTextProvider::CTextProvider() { DefaultTextTable(); }

void CTextProvider::BindBaseServices(IDTMBaseServices* services) { m_baseServices = services; }

std::wstring CTextProvider::AskService(const std::wstring& key, const std::wstring& fallback)
{
    if (!m_baseServices) return fallback;
    BSTR text = nullptr;
    if (FAILED(m_baseServices->GetText(_bstr_t(key), &text))) {
        SysFreeString(text);
        return fallback;
    }
    // The false makes _bstr_t take over the BSTR without copying it, so its destructor frees the
    // string after str() has copied the characters.
    return _bstr_t(text, false).str();
}

std::wstring CTextProvider::LookupText(const std::wstring& key, bool& found)
{
    // For the key UI_TEXT_27 this is "##UI_TEXT_27". It serves as the fallback and as the
    // comparison, so a failed call and a service that itself answers with that marked key both
    // count as not found.
    const std::wstring missing = kMissingMarker + key;
    const std::wstring text = AskService(key, missing);
    found = text != missing;
    return text;
}

std::wstring CTextProvider::GetTextByName(const std::wstring& key)
{
    bool found = false;
    return LookupText(key, found);
}

std::wstring CTextProvider::GetTextById(unsigned long id)
{
    bool found = false;
    std::wstring text = LookupText(NumberedKey(id), found);
    return found ? text : GetDefaultText(id);
}

std::wstring CTextProvider::GetDefaultText(unsigned long id)
{
    const auto& table = DefaultTextTable();
    const auto it = table.find(id);
    // An unknown number stays visible on screen: 12 gives "##UI_TEXT_12".
    return it != table.end() ? it->second : kMissingMarker + NumberedKey(id);
}

std::wstring CTextProvider::TranslateName(const std::wstring& key)
{
    const std::wstring text = AskService(key, key);
    // Compares the start alone, so a marked answer of whatever wording gives the plain key back.
    return text.starts_with(kMissingMarker) ? key : text;
}
