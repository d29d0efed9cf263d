#include "platform/ui/BilingualTexts.h"

#include "platform/base/PrintableText.h"
#include "platform/base/Utf8.h"

namespace quillon::ui {

std::wstring FillPlaces(const std::wstring& words, std::initializer_list<std::wstring> values)
{
    std::wstring filled;
    for (std::size_t at = 0; at < words.size(); ++at) {
        const std::size_t index =
            at + 1 < words.size() ? static_cast<std::size_t>(words[at + 1] - L'1') : values.size();
        if (words[at] != L'%' || index >= values.size()) {
            filled += words[at];
            continue;
        }
        // A value is a path, a link or a text of a file, a DTM or another user: in either language
        // it reaches a window or the terminal only through the one escaping helper.
        filled += Utf8ToWide(PrintableText(values.begin()[index]));
        ++at;
    }
    return filled;
}

}  // namespace quillon::ui
