#include "DeviceModel/model/SharedText.h"

#include <functional>
#include <set>

#include "dtm/runtime/threading/CriticalSection.h"

namespace SharedText {
namespace {

struct Pool {
    Threading::CCriticalSection lock;
    std::set<std::wstring, std::less<>> texts;  // nodes never move: a text's address is kept
};

// Never destroyed: DTMs released during the process's exit may still read their names.
Pool& ThePool()
{
    static Pool* const pool = new Pool;
    return *pool;
}

}  // namespace

const std::wstring& Intern(std::wstring_view text)
{
    Pool& pool = ThePool();
    CAutoLock guard(pool.lock);
    auto found = pool.texts.find(text);
    if (found == pool.texts.end()) found = pool.texts.emplace(text).first;
    return *found;
}

const std::wstring& Empty()
{
    static const std::wstring& empty = Intern(std::wstring_view());
    return empty;
}

}  // namespace SharedText
