// A table of a program's own words in English and German, keyed, and the one way such a table
// is read: the words of a key in the chosen language with their places filled. The layer's own
// words (a message box's buttons, why a web link did not open) and a frame window's texts are
// such tables.
#pragma once

#include <initializer_list>
#include <span>
#include <string>

namespace quillon::ui {

template <class Key>
struct BilingualWords {
    Key key;
    const wchar_t* english;
    const wchar_t* german;
};

// The words with each %N (N from 1) replaced by the Nth value, each value once at its place and
// escaped as PrintableText shows it (one line, no control character); a place without a value
// stays as written, and a value's own "%" is never read as a place.
std::wstring FillPlaces(const std::wstring& words, std::initializer_list<std::wstring> values);

// The key's words in German or English, filled; empty for a key the table lacks.
template <class Key>
std::wstring BilingualText(std::span<const BilingualWords<Key>> table, const Key& key, bool german,
                           std::initializer_list<std::wstring> values = {})
{
    for (const BilingualWords<Key>& entry : table)
        if (entry.key == key) return FillPlaces(german ? entry.german : entry.english, values);
    return {};
}

}  // namespace quillon::ui
