/*
 * Hands out one stable copy per distinct text from a process-wide set, with search and insert
 * under one lock so that two threads cannot add the same text twice.
 */
#include "DeviceModel/model/SharedText.h"

#include <functional>
#include <set>

#include "dtm/runtime/threading/CriticalSection.h"
#include "platform/base/ProcessLifetime.h"

namespace SharedText {
namespace {

struct Pool {
    Threading::CCriticalSection lock;
    std::set<std::wstring, std::less<>> texts;  // nodes never move: a text's address is kept
};

Pool& ThePool()
{
    static auto& pool = quillon::ProcessLifetime<Pool>("DTMs released during the exit may still read their names");
    return pool;
}

}  // namespace

const std::wstring& Intern(std::wstring_view text)
{
    Pool& pool = ThePool();
    CAutoLock guard(pool.lock);
    // The transparent comparator lets the view be searched directly; a string is built only for a
    // new text.
    auto found = pool.texts.find(text);
    if (found == pool.texts.end()) found = pool.texts.emplace(text).first;
    return *found;
}

const std::wstring& Empty()
{
    // Interned on the first call only, so later calls skip the pool's lock.
    static const std::wstring& empty = Intern(std::wstring_view());
    return empty;
}

}  // namespace SharedText
