// Objects that live from their first use until the process ends and are never destroyed. The
// process's static objects go in an order no one controls while threads (the library's, the
// frame's, the toolkit's) may still run; an object that something may still reach then is made
// once and kept. Each use says what may still reach it:
//
//   static auto& table = quillon::ProcessLifetime<HandleTable>("threads may still close handles at exit");
#pragma once

#include <cstddef>
#include <utility>

namespace quillon {

template <class T, std::size_t N, class... Arguments>
T& ProcessLifetime(const char (&reason)[N], Arguments&&... arguments)
{
    static_assert(N > 1, "say what may still reach the object when the process ends");
    static_cast<void>(reason);
    return *new T(std::forward<Arguments>(arguments)...);
}

}  // namespace quillon
