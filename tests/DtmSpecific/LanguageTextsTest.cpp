// Every text key the device content shows has its text in the shipped language file, in
// English and German.
#include <gtest/gtest.h>

#include <set>

#include "DeviceModel/initializers/StandardHartParameterInitializer.h"
#include "DeviceModel/parameters/BitEnumParameter.h"
#include "DeviceModel/parameters/EnumParameter.h"
#include "DeviceModel/parameters/VirtualMemory.h"
#include "DtmSpecific/initializers/CommandTables.h"
#include "DtmSpecific/initializers/MenuInitializer.h"
#include "DtmSpecific/initializers/MethodInitializer.h"
#include "DtmSpecific/initializers/ParameterTables.h"
#include "dtm/runtime/text/LanguageSupportImpl.h"

namespace {

using namespace QuillonContent;

// Collects one key. The set folds a key that several rows share into a single lookup.
void Add(std::set<std::wstring>& keys, const wchar_t* key)
{
    // Null and empty both mean that a row has no text to show, so neither becomes a key that the
    // language file would have to hold.
    if (key && *key) keys.insert(key);
}

void AddEntries(std::set<std::wstring>& keys, const EntryList& entries)
{
    for (const auto& entry : entries) {
        Add(keys, entry.label.c_str());
        Add(keys, entry.help.c_str());
    }
}

// Collects the label of a menu and, by recursion, those of the menus below it. Labels and help of
// parameters and methods come from their own tables in ContentKeys.
void AddMenu(std::set<std::wstring>& keys, const MenuNode& node)
{
    if (node.kind != MenuNode::Menu) return;
    const std::wstring label = node.label;
    // Drops the first and the last character: "{status}" has 8, so substr(1, 6) leaves "status".
    // The label must not be empty, because substr(1, ...) throws on an empty string.
    keys.insert(label.substr(1, label.size() - 2));  // "{key}"
    for (const auto& child : node.children) AddMenu(keys, child);
}

// A template because bit enumerations and plain enumerations are walked by the same three calls.
// The walk goes by index and ends when GetPossibleValue returns false; label and help are then
// asked for by value, not by index.
template <class Enumeration>
void AddValues(std::set<std::wstring>& keys, const Enumeration& enumeration)
{
    std::uint32_t value = 0;
    for (std::int32_t i = 0; enumeration.GetPossibleValue(i, value); ++i) {
        Add(keys, enumeration.GetValueLabel(value).c_str());
        Add(keys, enumeration.GetValueHelp(value).c_str());
    }
}

// The standard HART parameters every device has, as the device model builds them.
void AddStandardParameters(std::set<std::wstring>& keys)
{
    CVirtualMemory store(nullptr, nullptr, L"OfflineParameters", false);
    CStandardHartParameterInitializer(&store, nullptr, nullptr).Initialize();
    for (const std::int32_t id : store.GetParameterIds()) {
        const CPrimitiveParameter* parameter = store.GetPrimitiveParameter(id);
        if (!parameter) continue;
        Add(keys, parameter->GetLabel().c_str());
        Add(keys, parameter->GetHelp().c_str());
        Add(keys, parameter->GetUnitText().c_str());
        // A parameter that fails both casts, such as a number or a text, adds only its label, help
        // and unit.
        if (const auto* bits = dynamic_cast<const CBitEnumParameter*>(parameter)) AddValues(keys, *bits);
        else if (const auto* enumeration = dynamic_cast<const CEnumParameter*>(parameter))
            AddValues(keys, *enumeration);
    }
}

// Gathers the keys from the content tables, the standard parameters, the response codes of the
// commands, the methods and the menu trees. A new kind of table has to be added here, or its keys
// go unchecked.
std::set<std::wstring> ContentKeys()
{
    std::set<std::wstring> keys;
    for (const auto& row : NumericRows()) {
        Add(keys, row.label);
        Add(keys, row.help);
        Add(keys, row.unit);
    }
    for (const auto& row : EnumRows()) {
        Add(keys, row.label);
        Add(keys, row.help);
        // The code tables are never shown; their entries need no text.
        if (row.handling != kNone) AddEntries(keys, *row.entries);
    }
    for (const auto& row : TextRows()) {
        Add(keys, row.label);
        Add(keys, row.help);
    }
    for (const auto& row : IndexRows()) {
        Add(keys, row.label);
        Add(keys, row.help);
    }
    for (const auto& record : Records())
        for (const auto& member : record.members) {
            Add(keys, member.label);
            Add(keys, member.help);
        }
    AddStandardParameters(keys);
    keys.insert(L"pv");
    for (const auto& row : CommandRows())
        for (const auto& code : row.codes) Add(keys, code.description);
    for (const auto& row : MethodRows()) {
        Add(keys, row.label);
        Add(keys, row.help);
    }
    for (const auto& tree : MenuTrees())
        for (const auto& menu : tree.menus) AddMenu(keys, menu);
    return keys;
}

}  // namespace

TEST(ContentTexts, EveryKeyHasItsTextInEnglishAndGerman)
{
    const std::set<std::wstring> keys = ContentKeys();
    // 1033 is the Windows language id of English (United States), 1031 that of German (Germany).
    for (const wchar_t* lcid : {L"1033", L"1031"}) {
        CLanguageSupportImpl table;
        table.SetLanguageFromFile(QUILLON_SOURCE_DIR "/NLS/Language.xml", lcid, false);
        // Collects the missing keys of one language, so that a single failure lists them all
        // instead of stopping at the first.
        std::wstring missing;
        for (const auto& key : keys)
            if (!table.HasText(key.c_str())) missing += key + L"\n";
        // The message stream takes narrow characters, so the wide texts go through _bstr_t to
        // UTF-8.
        EXPECT_TRUE(missing.empty()) << _bstr_t(lcid).utf8() << " lacks:\n" << _bstr_t(missing.c_str()).utf8();
    }
}
