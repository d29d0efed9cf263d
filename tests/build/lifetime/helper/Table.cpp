// A lookup table kept through the helper, as the check lets it pass.
#include <map>

#include "platform/base/ProcessLifetime.h"

std::map<int, int>& Table()
{
    static auto& table = quillon::ProcessLifetime<std::map<int, int>>("callers may still look up at exit");
    return table;
}
