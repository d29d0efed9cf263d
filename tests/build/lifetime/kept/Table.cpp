// A lookup table kept by hand, as the check must find it.
#include <map>

std::map<int, int>& Table()
{
    static auto* table = new std::map<int, int>;
    return *table;
}
