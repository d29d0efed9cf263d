#include "platform/ui/BilingualTexts.h"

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
        filled += values.begin()[index];
        ++at;
    }
    return filled;
}

}  // namespace quillon::ui
