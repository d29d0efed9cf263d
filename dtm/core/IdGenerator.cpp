#include "dtm/core/IdGenerator.h"

#include <cwctype>

#include "dtm/runtime/errors/BaseException.h"
#include "dtm/runtime/errors/FixedLocation.h"
#include "dtm/runtime/logging/Logger.h"
#include "dtm/runtime/logging/RuntimeLog.h"
#include "platform/com/Guid.h"

namespace {
std::atomic<DWORD> g_counter{1};
}  // namespace

DWORD CIdGenerator::GetId() { return NextId(g_counter); }

DWORD CIdGenerator::NextId(std::atomic<DWORD>& counter)
{
    DWORD current = counter.load();
    DWORD next = 0;
    do {
        next = current == 0xFFFFFFFFu ? 1u : current + 1u;
    } while (!counter.compare_exchange_weak(current, next));
    if (next == 1u) RuntimeLog(LOG_LEVEL_WARNING, L"", FixedLocation(L"CIdGenerator::GetId"), L"Id overflow -> 0", L"");
    return next;
}

_bstr_t CIdGenerator::GetGuidString()
{
    GUID guid{};
    if (FAILED(CoCreateGuid(&guid))) return _bstr_t();
    std::wstring text = GuidToRegistryString(guid);
    for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
    return _bstr_t(text);
}
